// Entry point for Node (scripts, tests): loads the module from the file next to
// this bundle before anything else runs, so importers call the engine at once.
import { readFileSync } from 'node:fs';

import { loadEngine } from './bridge';
import { engineModuleFactory } from './module';

export * from './index';

await loadEngine(engineModuleFactory, { wasmBinary: readFileSync(new URL('./zel-engine.wasm', import.meta.url)) });
