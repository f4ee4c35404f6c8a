// The id a display window introduces itself with: 8 characters of the URL-safe alphabet.
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-';

export const DISPLAY_WINDOW_ID_LENGTH = 8;

export function newDisplayWindowId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(DISPLAY_WINDOW_ID_LENGTH));
  return Array.from(bytes, (byte) => ALPHABET[byte & 63]).join('');
}
