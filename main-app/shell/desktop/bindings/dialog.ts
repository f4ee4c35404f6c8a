import { invoke } from './invoke';

export interface SaveDialogOptions {
  defaultPath?: string;
}

/** Shows the native save dialog; resolves with the chosen path, or null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>('dialog:save', { ...options });
}
