/**
 * A text as an address part: trimmed, lower-cased, white space as "_", and only
 * a-z, 0-9 and - . _ ~ ! $ & ' * + , = : @ kept; only full stops give the empty text.
 */
export function slugify(text: string): string {
  const slug = text
    .trim()
    .toLowerCase()
    .replace(/\s/g, '_')
    .replace(/[^a-z0-9\-._~!$&'*+,=:@]/g, '');
  return /^\.+$/.test(slug) ? '' : slug;
}
