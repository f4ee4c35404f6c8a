// Bundles a page of our own for the browser tests and the benchmarks: one ES module for
// Chromium with the engine's TypeScript face, Angular in production mode and the decorator
// settings the framework's run-time compiler expects; the global styles and the engine's
// WebAssembly beside it on request.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { build } from 'esbuild';

const APP = fileURLToPath(new URL('..', import.meta.url));
const ENGINE_ENTRY = join(APP, 'engine', 'ts', 'src', 'index.ts');

/**
 * A component's external template and style sheets written into its source, as the CLI's build
 * does: pages bundled here have no server path from which the framework could fetch them.
 */
function inlineResources(text, file) {
  if (!text.includes('templateUrl') && !text.includes('styleUrl')) return text;
  const read = (path) => {
    const resource = resolve(dirname(file), path);
    resourcesRead.add(resource);
    return JSON.stringify(readFileSync(resource, 'utf8'));
  };
  return text
    .replace(/templateUrl:\s*(['"])([^'"]+)\1/g, (_, _q, path) => `template: ${read(path)}`)
    .replace(/styleUrl:\s*(['"])([^'"]+)\1/g, (_, _q, path) => `styles: [${read(path)}]`)
    .replace(/styleUrls:\s*\[([^\]]*)\]/g, (_, list) => {
      const paths = [...list.matchAll(/(['"])([^'"]+)\1/g)].map((match) => match[2]);
      return `styles: [${paths.map(read).join(', ')}]`;
    });
}

/** The templates and style sheets written into the sources of the current bundle. */
let resourcesRead = new Set();

/** Sources with external templates or styles, loaded with them written in. */
const inlineSources = {
  name: 'inline-resources',
  setup(b) {
    b.onLoad({ filter: /\.ts$/ }, (args) => {
      const text = readFileSync(args.path, 'utf8');
      const inlined = inlineResources(text, args.path);
      return inlined === text ? undefined : { contents: inlined, loader: 'ts' };
    });
  },
};

/**
 * The page's own sources compiled by TypeScript with Angular's JIT transform, which turns the
 * signal inputs and outputs of the components into metadata the run-time compiler reads.
 */
async function jitSources(entry) {
  const { default: ts } = await import('typescript');
  const { constructorParametersDownlevelTransform } = await import('@angular/compiler-cli/private/tooling');
  const program = ts.createProgram([entry], {
    target: ts.ScriptTarget.ES2022,
    module: ts.ModuleKind.ESNext,
    moduleResolution: ts.ModuleResolutionKind.Bundler,
    experimentalDecorators: true,
    useDefineForClassFields: false,
    skipLibCheck: true,
    baseUrl: APP,
    paths: { '@zel/engine': ['engine/ts/src/index.ts'] },
  });
  const emitted = new Map();
  program.emit(
    undefined,
    (name, text) => {
      if (name.endsWith('.js')) emitted.set(name.slice(0, -3), text);
    },
    undefined,
    false,
    { before: [constructorParametersDownlevelTransform(program)] },
  );
  return {
    name: 'jit-sources',
    setup(b) {
      b.onLoad({ filter: /\.ts$/ }, (args) => {
        const js = emitted.get(args.path.slice(0, -3));
        return js === undefined ? undefined : { contents: inlineResources(js, args.path), loader: 'js' };
      });
    },
  };
}

/** The absolute paths of the files a build read, from its metafile. */
const inputsOf = (result) => Object.keys(result.metafile.inputs).map((path) => resolve(path));

/**
 * Bundles `entry` into `outfile` (one file: the run-time compiler must be set up before any
 * component module runs). `jit` compiles through the JIT transform (needed by components with
 * signal inputs); `minify` as a production build would; imported style sheets are dropped, and
 * components' external templates and styles are written into them. Gives the files it read
 * (templates and styles written in are read beside their components).
 */
export async function bundleTestPage({ entry, outfile, jit = false, minify = false }) {
  resourcesRead = new Set();
  const result = await build({
    metafile: true,
    entryPoints: [entry],
    plugins: [jit ? await jitSources(entry) : inlineSources],
    outfile,
    bundle: true,
    format: 'esm',
    platform: 'browser',
    target: 'es2022',
    minify,
    define: { ngDevMode: 'false', global: 'globalThis' },
    alias: { '@zel/engine': ENGINE_ENTRY },
    tsconfigRaw: { compilerOptions: { experimentalDecorators: true, useDefineForClassFields: false } },
    loader: { '.css': 'empty' },
    logLevel: 'warning',
  });
  return [...inputsOf(result), ...resourcesRead];
}

/** The app's global styles (fonts, design tokens of both themes) as `dir`/styles.css with its fonts; gives the files it read. */
export async function bundleGlobalStyles(dir) {
  const result = await build({
    metafile: true,
    entryPoints: [join(APP, 'styles.css')],
    outfile: join(dir, 'styles.css'),
    bundle: true,
    loader: { '.woff2': 'file' },
    assetNames: 'media/[name]',
    logLevel: 'warning',
  });
  return inputsOf(result);
}

/** The engine's WebAssembly as `dir`/zel-engine.wasm, where the pages load it from; gives its source. */
export function copyEngineWasm(dir) {
  const wasm = join(APP, 'engine', 'dist', 'zel-engine.wasm');
  copyFileSync(wasm, join(dir, 'zel-engine.wasm'));
  return [wasm];
}

/** The kit's compiled styles as `dir`/kit.css, its icon font beside them under fonts/; gives the files it read. */
export async function bundleKitStyles(dir) {
  const sass = await import('sass');
  const kit = sass.compile(join(APP, 'ui-kit', 'styles', 'kit.scss'), {
    loadPaths: [join(APP, 'ui-kit', 'styles'), join(APP, 'node_modules')],
    quietDeps: true,
    silenceDeprecations: ['import'],
  });
  mkdirSync(join(dir, 'fonts'), { recursive: true });
  const font = join(APP, 'node_modules', 'material-symbols', 'material-symbols-rounded.woff2');
  copyFileSync(font, join(dir, 'fonts', 'material-symbols-rounded.woff2'));
  writeFileSync(
    join(dir, 'kit.css'),
    kit.css.replace(
      /url\(['"]?[^'")]*material-symbols-rounded\.woff2['"]?\)/g,
      "url('/fonts/material-symbols-rounded.woff2')",
    ),
  );
  return [...kit.loadedUrls.map((url) => fileURLToPath(url)), font];
}

/**
 * A page of app components compiled through the JIT transform: page.js, styles.css, kit.css,
 * zel-engine.wasm, `<namespace>-en.json` per namespace and an index.html holding `<tag>`. Gives
 * the files it read.
 */
export async function buildComponentPage({ entry, dir, tag, namespaces = ['shared'], minify = false }) {
  const inputs = [
    ...(await bundleTestPage({ entry, outfile: join(dir, 'page.js'), jit: true, minify })),
    ...(await bundleGlobalStyles(dir)),
    ...(await bundleKitStyles(dir)),
    ...copyEngineWasm(dir),
  ];
  for (const ns of namespaces) {
    const texts = join(APP, '..', 'i18n', ns, 'en.json');
    copyFileSync(texts, join(dir, `${ns}-en.json`));
    inputs.push(texts);
  }
  writeFileSync(
    join(dir, 'index.html'),
    `<!doctype html><html><head><meta charset="utf-8"><link rel="stylesheet" href="/styles.css"><link rel="stylesheet" href="/kit.css"></head><body><${tag}></${tag}><script type="module" src="/page.js"></script></body></html>`,
  );
  return inputs;
}
