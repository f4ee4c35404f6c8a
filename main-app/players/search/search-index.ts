// Full-text index over (id, text, value) triples: every word is found by any of
// its beginnings, case and the accents of Latin letters are ignored, and every
// typed word must match.
import MiniSearch from 'minisearch';

/** Letters replaced before indexing and searching; every other letter stays as it is. */
const LETTER_MAP: ReadonlyMap<string, string> = buildLetterMap();

function buildLetterMap(): Map<string, string> {
  const map = new Map<string, string>();
  const special: Record<string, string> = {
    Æ: 'ae',
    æ: 'a',
    ß: 'ss',
    ẞ: 'ss',
    Þ: 'th',
    þ: 'th',
    Ð: 'd',
    ð: 'd',
    Ø: 'o',
    ø: 'o',
  };
  const extra = ['Ā', 'Ă', 'Ą', 'ā', 'ă'];
  const codes: number[] = [];
  for (let code = 0xc0; code <= 0xff; code++) codes.push(code);
  for (const letter of extra) codes.push(letter.codePointAt(0)!);
  for (const code of codes) {
    const letter = String.fromCodePoint(code);
    if (letter === '×' || letter === '÷') continue;
    const base = special[letter] ?? letter.normalize('NFD').charAt(0);
    if (base !== letter) map.set(letter, base);
  }
  map.set('ẞ', 'ss');
  return map;
}

/** The text with accented Latin letters replaced by their plain forms (case kept for plain letters). */
export function foldLatinLetters(text: string): string {
  let out = '';
  for (const char of text) out += LETTER_MAP.get(char) ?? char;
  return out;
}

/** The form in which words are indexed and looked up: letters folded, then lower case. */
export function normalizeSearchTerm(term: string): string {
  return foldLatinLetters(term).toLowerCase();
}

const WORD_SEPARATOR = /[\n\r\p{Z}\p{P}\p{S}]+/u;

/** The words of a text in their indexed form; blanks and punctuation separate words. */
export function searchWords(text: string): string[] {
  return text
    .split(WORD_SEPARATOR)
    .map(normalizeSearchTerm)
    .filter((w) => w.length > 0);
}

/** One indexed entry: its key, the text searched and the value handed back. */
export interface SearchTriple<T> {
  id: string;
  text: string;
  value: T;
}

export interface SearchIndex<T> {
  /** The values of the matching entries, best first, at most `limit`. */
  search(query: string, limit?: number): T[];
  /** The first `limit` values in input order. */
  all(limit?: number): T[];
  readonly size: number;
}

/**
 * An index over the triples. Values stay in input order; a repeated id keeps its
 * first entry.
 */
export function createSearchIndex<T>(triples: readonly SearchTriple<T>[]): SearchIndex<T> {
  const byId = new Map<string, T>();
  const values: T[] = [];
  const documents: { id: string; text: string }[] = [];
  for (const t of triples) {
    if (byId.has(t.id)) continue;
    byId.set(t.id, t.value);
    values.push(t.value);
    documents.push({ id: t.id, text: t.text ?? '' });
  }
  const engine = new MiniSearch<{ id: string; text: string }>({
    idField: 'id',
    fields: ['text'],
    storeFields: [],
    tokenize: (text) => text.split(WORD_SEPARATOR),
    processTerm: (term) => normalizeSearchTerm(term) || null,
    searchOptions: { prefix: true, combineWith: 'AND', fuzzy: false },
  });
  engine.addAll(documents);

  return {
    size: values.length,
    search(query: string, limit = Infinity): T[] {
      if (searchWords(query).length === 0) return [];
      const hits: T[] = [];
      for (const hit of engine.search(query)) {
        if (hits.length >= limit) break;
        const id = String(hit.id);
        if (!byId.has(id)) continue;
        const value = byId.get(id);
        if (value === undefined || value === null) continue;
        hits.push(value);
      }
      return hits;
    },
    all(limit = Infinity): T[] {
      return values.slice(0, Math.min(limit, values.length));
    },
  };
}
