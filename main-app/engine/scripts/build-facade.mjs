// Bundles the TypeScript facade for Node into engine/dist/index.mjs, next to the
// module's zel-engine.mjs and zel-engine.wasm, and writes the facade's public
// declarations to engine/dist/types.
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

import { build } from 'esbuild';

const engineDir = fileURLToPath(new URL('..', import.meta.url));

await build({
  entryPoints: [`${engineDir}/ts/src/node.ts`],
  outfile: `${engineDir}/dist/index.mjs`,
  bundle: true,
  format: 'esm',
  platform: 'node',
  target: 'node20',
  sourcemap: true,
  logLevel: 'warning',
});

// Types for importers of the bundle: the facade's own declarations.
writeFileSync(`${engineDir}/dist/index.d.mts`, "export * from '../ts/src/index';\n");

// The published declarations (what the web app's pages compile against).
const tsc = createRequire(import.meta.url).resolve('typescript/lib/tsc.js');
const emitted = spawnSync(process.execPath, [tsc, '-p', `${engineDir}/tsconfig.types.json`], { stdio: 'inherit' });
if (emitted.status !== 0) throw new Error('The facade declarations did not compile');
