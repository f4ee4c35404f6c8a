// The XML library on its own: a dynamic import of this file makes a chunk named after it, which
// the offline cache fetches only on first use.
export { create } from 'xmlbuilder2';
