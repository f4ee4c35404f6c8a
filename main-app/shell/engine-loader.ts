import { InjectionToken } from '@angular/core';

import { loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../engine/ts/src/module';

/** Loads the engine's WebAssembly module; resolved once before the app starts. */
export const ZEL_ENGINE_LOADER = new InjectionToken<() => Promise<void>>('ZEL_ENGINE_LOADER', {
  providedIn: 'root',
  factory: () => () => loadEngine(engineModuleFactory, { wasmUrl: 'engine/zel-engine.wasm' }),
});
