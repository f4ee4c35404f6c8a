// The compiled engine module, built by CMake/em++ into engine/dist.
import createZelEngine from '../../dist/zel-engine.mjs';

import type { EngineModuleFactory } from './bridge';

export const engineModuleFactory = createZelEngine as unknown as EngineModuleFactory;
