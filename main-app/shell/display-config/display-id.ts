const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-';

/** Seven random characters of the URL-safe alphabet: the id of a screen, widget or theme added by an editor. */
export function newDisplayId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(7));
  // 64 symbols divide 256 evenly, so the low six bits are uniform.
  return Array.from(bytes, (b) => ALPHABET[b & 63]).join('');
}
