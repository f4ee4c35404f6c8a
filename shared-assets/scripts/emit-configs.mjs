// Writes the JSON files of every configuration folder from its typed sources:
// `app-config` -> zel-app-config.json and `display-config` -> zel-display-config.json,
// each the source's default export indented by 2 spaces. Node runs no
// TypeScript, so each source is bundled first (images it imports arrive as
// base64). Any failure prints the error and ends with exit code 1.
// Usage, from the source tree's root: node shared-assets/scripts/emit-configs.mjs [root]
import { mkdtempSync, readdirSync, rmSync, statSync, writeFileSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

// esbuild comes with the web app's packages.
const appPackage = fileURLToPath(new URL('../../main-app/package.json', import.meta.url));
const { build } = createRequire(appPackage)('esbuild');

const SOURCES = [
  ['app-config', 'zel-app-config.json'],
  ['display-config', 'zel-display-config.json'],
];

function sourceFile(dir, name) {
  for (const ext of ['.ts', '.mts', '.js', '.mjs']) {
    const file = join(dir, name + ext);
    if (existsSync(file)) return file;
  }
  return undefined;
}

async function loadDefaultExport(file, workDir) {
  const out = join(workDir, `bundle-${Math.random().toString(36).slice(2)}.mjs`);
  await build({
    entryPoints: [file],
    outfile: out,
    bundle: true,
    format: 'esm',
    platform: 'node',
    target: 'node20',
    logLevel: 'silent',
    loader: { '.svg': 'base64', '.png': 'base64', '.jpg': 'base64', '.webp': 'base64' },
  });
  const module = await import(pathToFileURL(out).href);
  if (module.default === undefined) throw new Error(`${file} has no default export`);
  return module.default;
}

async function emitAll(root) {
  const configurations = join(root, 'shared-assets', '0', 'app-configurations');
  const workDir = mkdtempSync(join(tmpdir(), 'emit-configs-'));
  try {
    for (const id of readdirSync(configurations).sort()) {
      const dir = join(configurations, id);
      if (!statSync(dir).isDirectory()) continue;
      for (const [source, output] of SOURCES) {
        const file = sourceFile(dir, source);
        if (!file) continue;
        const record = await loadDefaultExport(file, workDir);
        writeFileSync(join(dir, output), `${JSON.stringify(record, null, 2)}\n`);
        console.log(`Emitted ${output} for ${id}`);
      }
    }
  } finally {
    rmSync(workDir, { recursive: true, force: true });
  }
}

try {
  await emitAll(resolve(process.argv[2] ?? process.cwd()));
} catch (error) {
  console.error(error);
  process.exit(1);
}
