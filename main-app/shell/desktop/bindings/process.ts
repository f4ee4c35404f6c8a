import { invoke } from './invoke';

/** Restarts the host process (after an installed update). */
export function relaunch(): Promise<void> {
  return invoke<void>('process:restart', {});
}
