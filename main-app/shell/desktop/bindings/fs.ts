import { invoke } from './invoke';

function toBase64(bytes: Uint8Array): string {
  let text = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    text += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(text);
}

/** Writes the whole file (creating or replacing it); only a path the save dialog returned is accepted. */
export function writeFile(path: string, data: Uint8Array): Promise<void> {
  return invoke<void>('fs:write_file', { path, data: toBase64(data) });
}
