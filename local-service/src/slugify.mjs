// The address name rule of result pages, the same rule as the app's `slugify`
// (a test compares the two): trimmed, lower-cased, white space as "_", only
// a-z, 0-9 and - . _ ~ ! $ & ' * + , = : @ kept; only full stops give "".
export function slugify(text) {
  const slug = text
    .trim()
    .toLowerCase()
    .replace(/\s/g, '_')
    .replace(/[^a-z0-9\-._~!$&'*+,=:@]/g, '');
  return /^\.+$/.test(slug) ? '' : slug;
}
