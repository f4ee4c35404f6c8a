// The rounded symbol font cut down to the icons the app names. The whole font carries some
// 3,800 icons (5.3 MB); the app draws a few hundred at most. An icon is a ligature: its name,
// written in the font, becomes one glyph. The cut keeps the glyphs of the letters the names
// use, the ligature glyph of each named icon and only the ligature rules that lead to those,
// so that no other icon comes along with the letters. Weight, grade and optical size are fixed
// at the values the kit's style uses (400, 0, 24); the fill axis stays (the kit draws filled
// icons too).
//
// Which icons the app names: every quoted word, and every word standing alone between the tags
// of a template, in the app's sources (TypeScript and HTML, templates included) and in the
// editions' configuration sources, that the whole font writes as one ligature. Names built at run
// time out of pieces would be missed; the app names its icons whole.
//
//   node scripts/icon-font.mjs <out.woff2>   writes the cut font
import { readdirSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const APP = join(dirname(fileURLToPath(import.meta.url)), '..');
const SYMBOLS = join(APP, 'node_modules', 'material-symbols');
export const SOURCE_FONT = join(SYMBOLS, 'material-symbols-rounded.woff2');

/** The folders whose sources may name icons. */
export const ICON_SOURCE_ROOTS = [
  'app',
  'features',
  'players',
  'shell',
  'storage',
  'ui-kit',
  join('..', 'shared-assets', '0', 'app-configurations'),
].map((folder) => join(APP, folder));

/** The axes pinned in the cut (the kit's `font-variation-settings`). */
const PINNED_AXES = { wght: 400, GRAD: 0, opsz: 24 };
/** hb-subset's flag: keep only the layout rules among the kept glyphs, add none they lead to. */
const NO_LAYOUT_CLOSURE = 0x200;

/** The names of every icon of the whole font (the package's list). */
export function fontIconNames() {
  const text = readFileSync(join(SYMBOLS, 'index.d.ts'), 'utf8');
  return new Set(Array.from(text.matchAll(/"([a-z0-9_]+)"/g), (m) => m[1]));
}

function sourceFiles(folder, found = []) {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) {
      if (entry.name !== 'node_modules') sourceFiles(path, found);
    } else if (/\.(ts|html)$/.test(entry.name) && !/\.test\.ts$/.test(entry.name)) {
      found.push(path);
    }
  }
  return found;
}

/** The words of one source that may name an icon: quoted words and words alone between tags. */
export function candidateWords(text) {
  const words = new Set();
  for (const m of text.matchAll(/(['"`])([a-z0-9_]+)\1/g)) words.add(m[2]);
  for (const m of text.matchAll(/>\s*([a-z0-9_]+)\s*</g)) words.add(m[1]);
  return words;
}

/**
 * The font's icons named in the sources under the given folders, sorted. A word names an icon when
 * the whole font writes it as one glyph (a ligature); the package's list of names lacks some
 * older names the font still knows.
 */
export async function usedIconNames(roots = ICON_SOURCE_ROOTS, source = SOURCE_FONT) {
  const words = new Set();
  for (const root of roots)
    for (const file of sourceFiles(root))
      for (const word of candidateWords(readFileSync(file, 'utf8'))) words.add(word);
  const font = await openFont(readFileSync(source));
  try {
    return [...words].filter((word) => word.length > 1 && font.glyph(word) !== undefined).sort();
  } finally {
    font.close();
  }
}

/** The two WebAssembly tools: harfbuzz (shaping and the subsetter) and the WOFF2 codec. */
async function tools() {
  const hb = await import('harfbuzzjs');
  const subsetModule = await WebAssembly.instantiate(
    readFileSync(join(APP, 'node_modules', 'harfbuzzjs', 'dist', 'harfbuzz-subset.wasm')),
  );
  return {
    hb,
    subset: subsetModule.instance.exports,
    compress: require('wawoff2/compress.js'),
    decompress: require('wawoff2/decompress.js'),
  };
}

/** The glyph the font shapes `text` into, or undefined when it gives several (no ligature). */
export function ligatureGlyph(hb, font, text) {
  const buffer = new hb.Buffer();
  buffer.addText(text);
  buffer.guessSegmentProperties();
  hb.shape(font, buffer);
  const glyphs = buffer.getGlyphInfos();
  buffer.destroy?.();
  return glyphs.length === 1 ? glyphs[0].codepoint : undefined;
}

/** Opens a font (TrueType or WOFF2 bytes) for shaping; `close` frees it. */
export async function openFont(bytes) {
  const { hb, decompress } = await tools();
  const ttf =
    bytes[0] === 0x77 && bytes[1] === 0x4f && bytes[2] === 0x46 && bytes[3] === 0x32 ? await decompress(bytes) : bytes;
  const blob = new hb.Blob(ttf);
  const face = new hb.Face(blob, 0);
  const font = new hb.Font(face);
  return {
    glyph: (text) => ligatureGlyph(hb, font, text),
    close() {
      font.destroy?.();
      face.destroy?.();
      blob.destroy?.();
    },
  };
}

/** The cut font (WOFF2 bytes) holding the given icons; fails naming an icon the font lacks. */
export async function buildIconFont(names, source = SOURCE_FONT) {
  const { hb, subset: s, compress, decompress } = await tools();
  const ttf = await decompress(readFileSync(source));
  const blob = new hb.Blob(ttf);
  const face = new hb.Face(blob, 0);
  const font = new hb.Font(face);
  const glyphs = [];
  for (const name of names) {
    const glyph = ligatureGlyph(hb, font, name);
    if (glyph === undefined) throw new Error(`The symbol font has no icon "${name}"`);
    glyphs.push(glyph);
  }
  font.destroy?.();
  face.destroy?.();
  blob.destroy?.();

  const memory = () => new Uint8Array(s.memory.buffer);
  const fontPtr = s.malloc(ttf.byteLength);
  memory().set(ttf, fontPtr);
  const inBlob = s.hb_blob_create(fontPtr, ttf.byteLength, 2 /* writable */, 0, 0);
  const inFace = s.hb_face_create(inBlob, 0);
  s.hb_blob_destroy(inBlob);
  const input = s.hb_subset_input_create_or_fail();
  if (!input) throw new Error('hb-subset: no input');
  const unicodes = s.hb_subset_input_unicode_set(input);
  for (const char of new Set(names.join(''))) s.hb_set_add(unicodes, char.codePointAt(0));
  const glyphSet = s.hb_subset_input_glyph_set(input);
  for (const glyph of glyphs) s.hb_set_add(glyphSet, glyph);
  s.hb_subset_input_set_flags(input, s.hb_subset_input_get_flags(input) | NO_LAYOUT_CLOSURE);
  for (const [axis, value] of Object.entries(PINNED_AXES)) {
    const tag = [...axis].reduce((t, c) => (t << 8) | c.charCodeAt(0), 0) >>> 0;
    if (!s.hb_subset_input_pin_axis_location(input, inFace, tag, value)) throw new Error('hb-subset: no axis ' + axis);
  }
  const outFace = s.hb_subset_or_fail(inFace, input);
  s.hb_subset_input_destroy(input);
  if (!outFace) throw new Error('hb-subset failed');
  const outBlob = s.hb_face_reference_blob(outFace);
  const length = s.hb_blob_get_length(outBlob);
  const data = s.hb_blob_get_data(outBlob, 0);
  const cut = memory().slice(data, data + length);
  s.hb_blob_destroy(outBlob);
  s.hb_face_destroy(outFace);
  s.hb_face_destroy(inFace);
  s.free(fontPtr);
  return compress(cut);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const out = process.argv[2];
  if (!out) throw new Error('usage: node scripts/icon-font.mjs <out.woff2>');
  const names = await usedIconNames();
  const bytes = await buildIconFont(names);
  mkdirSync(dirname(out), { recursive: true });
  writeFileSync(out, bytes);
  console.log(`icon font: ${names.length} icons, ${(bytes.byteLength / 1024).toFixed(0)} KiB`);
}
