// Bundles a test page of app components for Chromium without the CLI: the page's sources are
// compiled by TypeScript with Angular's JIT transform (the runtime compiler reads the signal
// inputs and outputs from the metadata it leaves), then bundled with the global styles, the
// engine's WebAssembly and the English texts of the given namespaces.
import { constructorParametersDownlevelTransform } from '@angular/compiler-cli/private/tooling';
import { build } from 'esbuild';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as sass from 'sass';
import ts from 'typescript';

const APP = join(import.meta.dirname, '..');

function jitSources(entry) {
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
        return js === undefined ? undefined : { contents: js, loader: 'js' };
      });
    },
  };
}

/**
 * Writes page.js, styles.css, kit.css (the kit's compiled styles with the icon font),
 * zel-engine.wasm, `<namespace>-en.json` per namespace and an index.html holding `<tag>` into `dir`.
 */
export async function buildJitPage({ entry, dir, tag, namespaces = ['shared'], minify = false }) {
  await build({
    entryPoints: [entry],
    plugins: [jitSources(entry)],
    outfile: join(dir, 'page.js'),
    bundle: true,
    format: 'esm',
    platform: 'browser',
    target: 'es2022',
    minify,
    define: { ngDevMode: 'false', global: 'globalThis' },
    alias: { '@zel/engine': join(APP, 'engine', 'ts', 'src', 'index.ts') },
    tsconfigRaw: { compilerOptions: { experimentalDecorators: true, useDefineForClassFields: false } },
    loader: { '.css': 'empty' },
    logLevel: 'error',
  });
  await build({
    entryPoints: [join(APP, 'styles.css')],
    outfile: join(dir, 'styles.css'),
    bundle: true,
    loader: { '.woff2': 'file' },
    assetNames: 'media/[name]',
    logLevel: 'warning',
  });
  const kit = sass.compile(join(APP, 'ui-kit', 'styles', 'kit.scss'), {
    loadPaths: [join(APP, 'ui-kit', 'styles'), join(APP, 'node_modules')],
    quietDeps: true,
    silenceDeprecations: ['import'],
  });
  mkdirSync(join(dir, 'fonts'), { recursive: true });
  copyFileSync(
    join(APP, 'node_modules', 'material-symbols', 'material-symbols-rounded.woff2'),
    join(dir, 'fonts', 'material-symbols-rounded.woff2'),
  );
  writeFileSync(
    join(dir, 'kit.css'),
    kit.css.replace(
      /url\(['"]?[^'")]*material-symbols-rounded\.woff2['"]?\)/g,
      "url('/fonts/material-symbols-rounded.woff2')",
    ),
  );
  copyFileSync(join(APP, 'engine', 'dist', 'zel-engine.wasm'), join(dir, 'zel-engine.wasm'));
  for (const ns of namespaces) copyFileSync(join(APP, '..', 'i18n', ns, 'en.json'), join(dir, `${ns}-en.json`));
  writeFileSync(
    join(dir, 'index.html'),
    `<!doctype html><html><head><meta charset="utf-8"><link rel="stylesheet" href="/styles.css"><link rel="stylesheet" href="/kit.css"></head><body><${tag}></${tag}><script type="module" src="/page.js"></script></body></html>`,
  );
}
