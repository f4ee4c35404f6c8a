// Bundles the TypeScript facade for Node into engine/dist/index.mjs, next to the
// module's zel-engine.mjs and zel-engine.wasm.
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';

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
import { writeFileSync } from 'node:fs';
writeFileSync(`${engineDir}/dist/index.d.mts`, "export * from '../ts/src/index';\n");
