import { InjectionToken } from '@angular/core';

import { loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../engine/ts/src/module';

/**
 * Starts loading the engine's WebAssembly module, or joins the load under way: the page starts it
 * before its configurations arrive, the start-up waits for it. A failed load is tried again by
 * the next call.
 */
export function startEngineLoad(): Promise<void> {
  return loadEngine(engineModuleFactory, { wasmUrl: 'engine/zel-engine.wasm' });
}

/** Loads the engine's WebAssembly module; resolved once before the app starts. */
export const ZEL_ENGINE_LOADER = new InjectionToken<() => Promise<void>>('ZEL_ENGINE_LOADER', {
  providedIn: 'root',
  factory: () => startEngineLoad,
});
