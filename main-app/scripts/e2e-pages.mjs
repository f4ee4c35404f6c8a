// The pages of our own that the browser tests open (a component or two over the engine, without
// the app around them), built once into build/e2e-pages/<name>/ and shared by every test file
// that needs them. Each page records the files it was made from (the bundler's inputs, the
// templates and styles written in, the engine's WebAssembly, the texts) and is built again only
// when one of them changed (or when its build was not finished).
// Usage: node scripts/e2e-pages.mjs [name ...]   (every page without names)
import { spawn } from 'node:child_process';
import { availableParallelism } from 'node:os';
import { copyFileSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { bundleGlobalStyles, bundleTestPage, buildComponentPage, copyEngineWasm } from './test-page.mjs';

const APP = fileURLToPath(new URL('..', import.meta.url));
const ROOT = join(APP, '..');
const I18N = join(ROOT, 'i18n');

/** Where the pages land: build/e2e-pages/<name>/ (ZEL_E2E_PAGES moves the whole folder). */
export const E2E_PAGES = process.env['ZEL_E2E_PAGES'] ?? join(ROOT, 'build', 'e2e-pages');

/** Copies each namespace's English texts into `dir`; gives the files copied. */
const texts = (dir, ...namespaces) =>
  namespaces.map((ns) => {
    const source = join(I18N, ns, 'en.json');
    copyFileSync(source, join(dir, `${ns}-en.json`));
    return source;
  });
const page = (head, body, script = '/page.js') =>
  `<!doctype html><html><head><meta charset="utf-8">${head}</head><body>${body}<script type="module" src="${script}"></script></body></html>`;

/** Each page: what goes into its folder. Each gives the files it was made from. */
const PAGES = {
  /** Knock-out trees and a poule bracket; the document scrolls, so every section can be brought into view. */
  async trees(dir) {
    const inputs = [
      ...(await bundleTestPage({
        entry: join(APP, 'e2e', 'pages', 'trees-page.ts'),
        outfile: join(dir, 'page.js'),
        jit: true,
      })),
      ...(await bundleGlobalStyles(dir)),
      ...copyEngineWasm(dir),
      ...texts(dir, 'shared'),
    ];
    writeFileSync(
      join(dir, 'index.html'),
      page(
        '<link rel="stylesheet" href="/styles.css"><style>html, body { height: auto; overflow: visible; }</style>',
        '<zel-trees-page></zel-trees-page>',
      ),
    );
    return inputs;
  },
  /** The create-elimination page over a played swiss stage. */
  async stages(dir) {
    const inputs = [
      ...(await bundleTestPage({
        entry: join(APP, 'e2e', 'pages', 'stages-page.ts'),
        outfile: join(dir, 'page.js'),
        jit: true,
      })),
      ...(await bundleGlobalStyles(dir)),
      ...copyEngineWasm(dir),
      ...texts(dir, 'shared', 'tournament-setup'),
    ];
    writeFileSync(
      join(dir, 'index.html'),
      page('<link rel="stylesheet" href="/styles.css">', '<zel-stages-page></zel-stages-page>'),
    );
    return inputs;
  },
  /** The debug dialogs; Material's prebuilt light theme is enough for them. */
  async debug(dir) {
    const theme = join(APP, 'node_modules', '@angular', 'material', 'prebuilt-themes', 'azure-blue.css');
    const inputs = [
      ...(await bundleTestPage({ entry: join(APP, 'e2e', 'pages', 'debug-page.ts'), outfile: join(dir, 'page.js') })),
      ...copyEngineWasm(dir),
      ...texts(dir, 'shared'),
      theme,
    ];
    copyFileSync(theme, join(dir, 'theme.css'));
    writeFileSync(join(dir, 'index.html'), page('<link rel="stylesheet" href="/theme.css">', ''));
    return inputs;
  },
  /** The entry import dialog; the test answers /input.json (the player databases) itself. */
  import(dir) {
    return buildComponentPage({
      entry: join(APP, 'e2e', 'pages', 'import-page.ts'),
      dir,
      tag: 'zel-import-page',
      namespaces: ['shared', 'check-in'],
    });
  },
  /** The display editor's grid beside the displays' own screen view, over a seeded screen. */
  async 'editor-layout'(dir) {
    const inputs = [
      ...(await bundleTestPage({
        entry: join(APP, 'e2e', 'pages', 'editor-layout-page.ts'),
        outfile: join(dir, 'page.js'),
        jit: true,
      })),
      ...(await bundleGlobalStyles(dir)),
    ];
    writeFileSync(
      join(dir, 'index.html'),
      page(
        '<link rel="stylesheet" href="/styles.css"><style>html, body { height: auto; overflow: visible; margin: 0; }</style>',
        '<zel-editor-layout-page></zel-editor-layout-page>',
      ),
    );
    return inputs;
  },
  /** The print path: Generate PDF over the active matches of a seeded tournament. */
  async print(dir) {
    const namespaces = ['shared', 'tournament'].map((ns) => join(I18N, ns, 'en.json'));
    const inputs = [
      ...(await bundleTestPage({ entry: join(APP, 'e2e', 'print-page.ts'), outfile: join(dir, 'print.js') })),
      ...copyEngineWasm(dir),
      ...namespaces,
    ];
    const printTexts = Object.assign({}, ...namespaces.map((file) => JSON.parse(readFileSync(file, 'utf8'))));
    writeFileSync(
      join(dir, 'index.html'),
      page(
        '<link rel="icon" href="data:,">',
        `<script>window.printInput = ${JSON.stringify({ texts: printTexts })};</script>`,
        'print.js',
      ),
    );
    return inputs;
  },
};

export const PAGE_NAMES = Object.keys(PAGES);

/** The folder of a built page. */
export const pageDir = (name) => join(E2E_PAGES, name);

/** Besides its own inputs, every page is made by these scripts and the installed packages. */
const RECIPE = [fileURLToPath(import.meta.url), join(APP, 'scripts', 'test-page.mjs'), join(APP, 'package-lock.json')];

const stampFile = (name) => join(pageDir(name), '.built');
const modified = (file) => {
  try {
    return statSync(file).mtimeMs;
  } catch {
    return -1;
  }
};

/** Builds one page into its folder (from scratch) and records the files it was made from, with their times. */
export async function buildPage(name) {
  const build = PAGES[name];
  if (!build) throw new Error(`No browser test page "${name}" (pages: ${PAGE_NAMES.join(', ')})`);
  const dir = pageDir(name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  const inputs = [...new Set([...(await build(dir)), ...RECIPE])];
  writeFileSync(stampFile(name), JSON.stringify(Object.fromEntries(inputs.map((file) => [file, modified(file)]))));
}

/** Whether the page's folder is missing, unfinished, or older than one of the files it was made from. */
function isStale(name) {
  let inputs;
  try {
    inputs = JSON.parse(readFileSync(stampFile(name), 'utf8'));
  } catch {
    return true;
  }
  return Object.entries(inputs).some(([file, time]) => modified(file) !== time);
}

/** The pages among `names` that need building. */
export const stalePages = (names = PAGE_NAMES) => names.filter(isStale);

/**
 * Builds the stale pages among `names`, each in a process of its own, as many at once as
 * `cores` (a page's TypeScript pass keeps one core busy). Fails naming the page that failed.
 */
export async function buildStalePages(names = PAGE_NAMES, cores = availableParallelism()) {
  const queue = stalePages(names);
  const built = [...queue];
  const script = fileURLToPath(import.meta.url);
  const one = (name) =>
    new Promise((resolve, reject) => {
      const child = spawn(process.execPath, [script, '--one', name], { stdio: ['ignore', 'inherit', 'pipe'] });
      let errors = '';
      child.stderr.on('data', (chunk) => (errors += chunk));
      child.on('error', reject);
      child.on('exit', (code) =>
        code === 0 ? resolve() : reject(new Error(`Building the browser test page "${name}" failed:\n${errors}`)),
      );
    });
  const worker = async () => {
    for (let name = queue.shift(); name; name = queue.shift()) await one(name);
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(cores, queue.length)) }, worker));
  return built;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  if (args[0] === '--one') {
    await buildPage(args[1]);
  } else {
    const started = Date.now();
    const built = await buildStalePages(
      args.length ? args : PAGE_NAMES,
      Number(process.env['ZEL_TEST_CORES']) || undefined,
    );
    console.log(
      built.length
        ? `Built the browser test pages ${built.join(', ')} in ${Math.round((Date.now() - started) / 1000)} s`
        : 'The browser test pages are up to date',
    );
  }
}
