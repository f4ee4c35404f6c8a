// Reading a CSV text into a table and guessing which column holds what.

export type ImportField = 'ignore' | 'fullName' | 'firstName' | 'lastName' | 'id' | 'club';

/** The player fields in the order the mapping offers them. */
export const PLAYER_FIELDS = ['fullName', 'firstName', 'lastName', 'id', 'club'] as const;
export type PlayerField = (typeof PLAYER_FIELDS)[number];

/** What one column holds: a field of the player with this index within the line. */
export interface ColumnAssignment {
  field: ImportField;
  playerIndex: number;
}

/** One assignment per column. */
export type ColumnMapping = ColumnAssignment[];

export interface ImportTable {
  delimiter: string;
  /** Cell texts, every row padded to the same length. */
  rows: string[][];
  headerDetected: boolean;
  suggestedMapping: ColumnMapping;
}

export const HEADER_SYNONYMS: Readonly<Record<PlayerField, readonly string[]>> = {
  fullName: ['name', 'fullname', 'full name', 'player', 'spieler', 'teilnehmer', 'participant', 'speler'],
  firstName: ['firstname', 'first name', 'first', 'vorname', 'given name', 'voornaam', 'prénom', 'prenom'],
  lastName: ['lastname', 'last name', 'last', 'surname', 'nachname', 'familienname', 'achternaam', 'nom'],
  id: [
    'id',
    'playerid',
    'player id',
    'memberid',
    'member id',
    'mitgliedsnummer',
    'lizenz',
    'lizenznummer',
    'license',
    'licence',
    'nationalid',
    'national id',
  ],
  club: ['club', 'verein', 'clubname', 'club name', 'team'],
};

export const IGNORED_HEADERS: readonly string[] = [
  'gender',
  'geschlecht',
  'sex',
  'geslacht',
  'seed',
  'setzung',
  'setzliste',
  'rank',
  'ranking',
  'pseudonym',
  'nickname',
  'email',
  'e mail',
  'mail',
  'phone',
  'telefon',
];

export const DELIMITERS = [',', ';', '\t'] as const;

/** "lastName:1" for the last name of the second player. */
export function mappingValue(assignment: ColumnAssignment): string {
  return `${assignment.field}:${assignment.playerIndex}`;
}

const FIELDS: readonly string[] = ['ignore', ...PLAYER_FIELDS];

/** The assignment of a select value; an unknown field is ignored, an unparsable index reads as 0. */
export function parseMappingValue(value: string): ColumnAssignment {
  const [field = '', index = ''] = value.split(':');
  const playerIndex = Number.parseInt(index, 10);
  return {
    field: FIELDS.includes(field) ? (field as ImportField) : 'ignore',
    playerIndex: Number.isFinite(playerIndex) && playerIndex > 0 ? playerIndex : 0,
  };
}

/** Counts of the delimiter outside double quotes. */
function countOutsideQuotes(line: string, delimiter: string): number {
  let quoted = false;
  let count = 0;
  for (const char of line) {
    if (char === '"') quoted = !quoted;
    else if (char === delimiter && !quoted) count++;
  }
  return count;
}

export function detectDelimiter(text: string): string {
  const lines = text
    .split(/\r?\n/)
    .filter((line) => line.trim() !== '')
    .slice(0, 20);
  let best: { delimiter: string; modeFrequency: number; sum: number } | undefined;
  for (const delimiter of DELIMITERS) {
    const counts = lines.map((line) => countOutsideQuotes(line, delimiter)).filter((n) => n > 0);
    if (counts.length === 0) continue;
    const frequency = new Map<number, number>();
    for (const n of counts) frequency.set(n, (frequency.get(n) ?? 0) + 1);
    let modeFrequency = 0;
    for (const n of frequency.values()) if (n > modeFrequency) modeFrequency = n;
    const sum = counts.reduce((a, b) => a + b, 0);
    if (!best || modeFrequency > best.modeFrequency || (modeFrequency === best.modeFrequency && sum > best.sum))
      best = { delimiter, modeFrequency, sum };
  }
  return best?.delimiter ?? ',';
}

/** The cells of the text; an unclosed quote runs to the end of the text. */
export function splitCsvCells(text: string, delimiter: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = '';
  let quoted = false;
  const endCell = () => {
    row.push(cell.trim());
    cell = '';
  };
  const endRow = () => {
    endCell();
    if (row.some((c) => c !== '')) rows.push(row);
    row = [];
  };
  for (let i = 0; i < text.length; i++) {
    const char = text[i];
    if (quoted) {
      if (char === '"') {
        if (text[i + 1] === '"') {
          cell += '"';
          i++;
        } else quoted = false;
      } else cell += char;
    } else if (char === '"' && cell.trim() === '') {
      quoted = true;
      cell = '';
    } else if (char === delimiter) endCell();
    else if (char === '\n') endRow();
    else if (char !== '\r') cell += char;
  }
  if (cell !== '' || row.length > 0) endRow();
  return rows;
}

/** The most rows an entry list may have: far more than any field, few enough to review. */
export const MAX_IMPORT_ROWS = 10_000;
/** The most characters an entry list may have (a file's decoded text, or a pasted text). */
export const MAX_IMPORT_CHARS = 2_000_000;

/** An entry list beyond the limits: refused whole, with what it holds and what is allowed. */
export class ImportTooLargeError extends Error {
  constructor(
    readonly what: 'rows' | 'chars',
    readonly count: number,
  ) {
    const limit = what === 'rows' ? MAX_IMPORT_ROWS : MAX_IMPORT_CHARS;
    super(`The entry list has ${count} ${what === 'rows' ? 'rows' : 'characters'}; at most ${limit} can be imported`);
    this.name = 'ImportTooLargeError';
  }
}

/** Fails with `ImportTooLargeError` for a text beyond the character limit. */
export function assertImportTextSize(text: string): void {
  if (text.length > MAX_IMPORT_CHARS) throw new ImportTooLargeError('chars', text.length);
}

export function parseCsvTable(input: string): ImportTable {
  assertImportTextSize(input);
  const text = input.startsWith('\uFEFF') ? input.slice(1) : input;
  const delimiter = detectDelimiter(text);
  const cells = splitCsvCells(text, delimiter);
  if (cells.length > MAX_IMPORT_ROWS) throw new ImportTooLargeError('rows', cells.length);
  // A loop, not Math.max(...rows): a long list would overflow the call stack.
  let width = 0;
  for (const row of cells) if (row.length > width) width = row.length;
  const rows = cells.map((r) => (r.length < width ? [...r, ...Array<string>(width - r.length).fill('')] : r));
  const headerDetected = detectHeaderRow(rows);
  return { delimiter, rows, headerDetected, suggestedMapping: suggestColumnMapping(rows, headerDetected) };
}

/** The field a header cell names (`ignore` for a column to leave out), or null for no header word. */
export function matchHeaderField(cell: string): ColumnAssignment | null {
  let text = cell.toLowerCase().trim().replace(/[_-]/g, ' ');
  let playerIndex = 0;
  const numbered = /^(.*?)\s*(\d+)$/.exec(text);
  if (numbered) {
    text = numbered[1];
    playerIndex = Math.max(0, Number.parseInt(numbered[2], 10) - 1);
  }
  if (IGNORED_HEADERS.includes(text)) return { field: 'ignore', playerIndex };
  for (const field of PLAYER_FIELDS) if (HEADER_SYNONYMS[field].includes(text)) return { field, playerIndex };
  return null;
}

export interface ColumnStats {
  nonEmpty: number;
  numericRatio: number;
  spaceRatio: number;
  uniqueRatio: number;
  clubKeywordRatio: number;
  consecutiveFromOne: boolean;
}

const ID_PATTERN = /^[A-Za-z]{0,3}[-_ ]?\d+$/;
const CLUB_PATTERN = /\b(fc|sv|tsv|vfl|vfb|djk|esv|kickers|e\.? ?v\.?|club|verein)\b|^\d+\./i;

/** True for a cell that looks like a member number. */
export const looksLikeId = (cell: string): boolean => ID_PATTERN.test(cell.trim());

export function columnStats(column: readonly string[]): ColumnStats {
  const cells = column.map((c) => c.trim()).filter((c) => c !== '');
  const n = cells.length;
  if (n === 0)
    return {
      nonEmpty: 0,
      numericRatio: 0,
      spaceRatio: 0,
      uniqueRatio: 0,
      clubKeywordRatio: 0,
      consecutiveFromOne: false,
    };
  const share = (test: (c: string) => boolean) => cells.filter(test).length / n;
  const numbers = cells.map((c) => /^\d+/.exec(c));
  const consecutiveFromOne =
    numbers.every((m) => m !== null) &&
    numbers
      .map((m) => Number.parseInt(m![0], 10))
      .sort((a, b) => a - b)
      .every((value, i) => value === i + 1);
  return {
    nonEmpty: n,
    numericRatio: share((c) => ID_PATTERN.test(c)),
    spaceRatio: share((c) => /\s/.test(c)),
    uniqueRatio: new Set(cells.map((c) => c.toLowerCase())).size / n,
    clubKeywordRatio: share((c) => CLUB_PATTERN.test(c)),
    consecutiveFromOne,
  };
}

const columnOf = (rows: readonly (readonly string[])[], index: number) => rows.map((r) => r[index] ?? '');

export function detectHeaderRow(rows: readonly (readonly string[])[]): boolean {
  if (rows.length < 2) return false;
  const first = rows[0];
  if (first.some((cell) => matchHeaderField(cell) !== null)) return true;
  const below = rows.slice(1);
  return first.some((cell, index) => {
    const stats = columnStats(columnOf(below, index));
    return stats.nonEmpty > 0 && stats.numericRatio > 0.8 && cell.trim() !== '' && !looksLikeId(cell);
  });
}

export function suggestColumnMapping(rows: readonly (readonly string[])[], hasHeader: boolean): ColumnMapping {
  const width = rows[0]?.length ?? 0;
  const mapping: ColumnMapping = Array.from({ length: width }, () => ({ field: 'ignore', playerIndex: 0 }));
  const explicitlyIgnored = new Set<number>();
  const assigned = (field: ImportField, playerIndex: number) =>
    mapping.some((m) => m.field === field && m.playerIndex === playerIndex);
  const assign = (column: number, field: ImportField, playerIndex: number) => {
    if (field === 'ignore' || assigned(field, playerIndex) || mapping[column].field !== 'ignore') return;
    mapping[column] = { field, playerIndex };
  };

  if (hasHeader && rows.length > 0) {
    rows[0].forEach((cell, column) => {
      const match = matchHeaderField(cell);
      if (!match) return;
      if (match.field === 'ignore') explicitlyIgnored.add(column);
      else assign(column, match.field, match.playerIndex);
    });
    if (mapping.some((m) => m.field !== 'ignore' && m.playerIndex > 0)) return mapping;
  }

  const data = hasHeader ? rows.slice(1) : rows;
  const stats = Array.from({ length: width }, (_, column) => columnStats(columnOf(data, column)));
  const candidates = () =>
    stats
      .map((s, column) => ({ s, column }))
      .filter(({ column }) => mapping[column].field === 'ignore' && !explicitlyIgnored.has(column));

  const id = candidates().find(
    ({ s }) => s.nonEmpty > 0 && s.numericRatio > 0.9 && s.uniqueRatio > 0.9 && !s.consecutiveFromOne,
  );
  if (id) assign(id.column, 'id', 0);

  const club = candidates().find(
    ({ s }) => s.nonEmpty > 1 && s.numericRatio < 0.2 && (s.clubKeywordRatio > 0.5 || s.uniqueRatio < 0.5),
  );
  if (club) assign(club.column, 'club', 0);

  const names = candidates().filter(({ s }) => s.nonEmpty > 0 && s.numericRatio < 0.2);
  const hasFirst = assigned('firstName', 0);
  const hasLast = assigned('lastName', 0);
  if (assigned('fullName', 0) || (hasFirst && hasLast) || names.length === 0) return mapping;
  if (hasFirst || hasLast) assign(names[0].column, hasFirst ? 'lastName' : 'firstName', 0);
  else if (names.length === 1) assign(names[0].column, 'fullName', 0);
  else {
    const full = names.find(({ s }) => s.spaceRatio > 0.6);
    if (full) assign(full.column, 'fullName', 0);
    else {
      assign(names[0].column, 'firstName', 0);
      assign(names[1].column, 'lastName', 0);
    }
  }
  return mapping;
}
