import { describe, expect, it } from 'vitest';

import {
  ImportTooLargeError,
  MAX_IMPORT_CHARS,
  MAX_IMPORT_ROWS,
  columnStats,
  detectDelimiter,
  detectHeaderRow,
  matchHeaderField,
  mappingValue,
  parseCsvTable,
  parseMappingValue,
  suggestColumnMapping,
  type ColumnMapping,
  type ImportField,
} from './csv-table';

/** A mapping written as select values, one per column. */
const m = (...values: string[]): ColumnMapping => values.map(parseMappingValue);

describe('detectDelimiter', () => {
  it.each([
    ['comma', 'a,b\nc,d\n', ','],
    ['semicolon with commas inside quotes', '"Berg, Tom";SV Bad\n"Meier, Anna";FC, Köln\n"Lind, Eva";TSV\n', ';'],
    ['tab', 'Anna Meier\tSV\nTom Berg\tFC\n', '\t'],
    ['no delimiter at all', 'Anna\nTom\n', ','],
    ['the tie going to the higher sum', 'a;b;c,d\ne;f;g,h\n', ';'],
    ['the tie of equal sums keeping the earlier candidate', 'a,b;c\nd,e;f\n', ','],
    ['CR LF lines and blank lines', 'a;b\r\n\r\n  \r\nc;d\r\n', ';'],
  ])('%s', (_case, text, delimiter) => {
    expect(detectDelimiter(text)).toBe(delimiter);
  });

  it('looks at the first 20 non-blank lines only', () => {
    const text = 'a;b\n'.repeat(20) + 'a,b,c\n'.repeat(30);
    expect(detectDelimiter(text)).toBe(';');
  });
});

describe('parseCsvTable', () => {
  it.each([
    [
      'a BOM',
      '\uFEFFName,Club\nAnna,SV\n',
      [
        ['Name', 'Club'],
        ['Anna', 'SV'],
      ],
    ],
    [
      'quoted commas in a semicolon file',
      '"Berg, Tom";"SV ""Blau"" Weiß"\n"Meier, Anna";FC\n',
      [
        ['Berg, Tom', 'SV "Blau" Weiß'],
        ['Meier, Anna', 'FC'],
      ],
    ],
    [
      'padding and trimming',
      ' a , b , c \nd\n',
      [
        ['a', 'b', 'c'],
        ['d', '', ''],
      ],
    ],
    [
      'blank rows dropped, CR skipped, no final line break',
      'a,b\r\n,\r\n\r\nc,d',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    ['a quote that starts after text', 'Anna "Nini" Meier,x\n', [['Anna "Nini" Meier', 'x']]],
    [
      'a line break inside quotes',
      '"Anna\nMeier",x\nTom,y\n',
      [
        ['Anna\nMeier', 'x'],
        ['Tom', 'y'],
      ],
    ],
    [
      'an unbalanced quote reading to the end',
      'a,b\n"open,c\nd,e\n',
      [
        ['a', 'b'],
        ['open,c\nd,e', ''],
      ],
    ],
    ['an empty text', '', []],
  ])('%s', (_case, text, rows) => {
    expect(parseCsvTable(text).rows).toEqual(rows);
  });

  it.each([
    ['Name;Verein', 'Name;Verein\nAnna Meier;SV Köln\nTom Berg;FC Bär\n', ';', true, ['fullName:0', 'club:0']],
    [
      'Spieler 1;Spieler 2, which stops the guessing',
      'Spieler 1;Spieler 2;Lizenz\nAnna Meier;Tom Berg;D-1\nEva Lind;Jo Kurz;D-2\n',
      ';',
      true,
      ['fullName:0', 'fullName:1', 'id:0'],
    ],
    [
      'a running number against member numbers',
      '1,Anna Meier,D-1234\n2,Tom Berg,D-2345\n3,Eva Lind,D-3456\n',
      ',',
      false,
      ['ignore:0', 'fullName:0', 'id:0'],
    ],
    [
      'first and last name columns without a header',
      'Anna\tMeier\nTom\tBerg\nEva\tLind\n',
      '\t',
      false,
      ['firstName:0', 'lastName:0'],
    ],
  ])('maps %s', (_case, text, delimiter, header, mapping) => {
    const table = parseCsvTable(text);
    expect(table.delimiter).toBe(delimiter);
    expect(table.headerDetected).toBe(header);
    expect(table.suggestedMapping.map(mappingValue)).toEqual(mapping);
  });
});

describe('matchHeaderField', () => {
  const cases: [string, ImportField | null, number][] = [
    ['Name', 'fullName', 0],
    ['  FULL_NAME ', 'fullName', 0],
    ['Spieler 2', 'fullName', 1],
    ['player3', 'fullName', 2],
    ['Vorname', 'firstName', 0],
    ['Prénom', 'firstName', 0],
    ['given-name', 'firstName', 0],
    ['Last Name 2', 'lastName', 1],
    ['Nom', 'lastName', 0],
    ['Member-ID', 'id', 0],
    ['Lizenznummer', 'id', 0],
    ['national_id', 'id', 0],
    ['Verein', 'club', 0],
    ['Club Name', 'club', 0],
    ['Team 0', 'club', 0],
    ['E-Mail', 'ignore', 0],
    ['Geschlecht', 'ignore', 0],
    ['Setzliste', 'ignore', 0],
    ['Telefon', 'ignore', 0],
    ['Anna Meier', null, 0],
    ['1', null, 0],
    ['', null, 0],
  ];
  it.each(cases)('%j gives %s', (cell, field, playerIndex) => {
    expect(matchHeaderField(cell)).toEqual(field === null ? null : { field, playerIndex });
  });
});

describe('parseMappingValue', () => {
  it.each([
    ['lastName:1', 'lastName', 1],
    ['club:x', 'club', 0],
    ['fullName', 'fullName', 0],
    ['ignore:0', 'ignore', 0],
    ['bogus:2', 'ignore', 2],
  ])('%j', (value, field, playerIndex) => {
    expect(parseMappingValue(value)).toEqual({ field, playerIndex });
  });
});

describe('columnStats', () => {
  it('measures the non-blank, trimmed cells', () => {
    expect(columnStats(['D-1234', ' d-1234 ', '', 'SV Köln', 'ABCD1'])).toEqual({
      nonEmpty: 4,
      numericRatio: 0.5,
      spaceRatio: 0.25,
      uniqueRatio: 0.75,
      clubKeywordRatio: 0.25,
      consecutiveFromOne: false,
    });
  });

  it.each([
    ['a running number', ['3', '1', '2'], true],
    ['running numbers with a point', ['1.', '2. Anna', '3'], true],
    ['a gap', ['1', '2', '4'], false],
    ['not from one', ['2', '3'], false],
    ['a cell without a number', ['1', 'x'], false],
    ['an empty column', ['', ' '], false],
  ])('consecutiveFromOne: %s', (_case, cells, expected) => {
    expect(columnStats(cells).consecutiveFromOne).toBe(expected);
  });

  it.each([
    ['FC Bär', 1],
    ['1. FC Köln', 1],
    ['Kicker e.V.', 1],
    ['TSV 1860', 1],
    ['Tischfußballverein', 0],
    ['Anna Meier', 0],
  ])('clubKeywordRatio of %j', (cell, ratio) => {
    expect(columnStats([cell]).clubKeywordRatio).toBe(ratio);
  });

  it('gives zeros for an empty column', () => {
    expect(columnStats([])).toEqual({
      nonEmpty: 0,
      numericRatio: 0,
      spaceRatio: 0,
      uniqueRatio: 0,
      clubKeywordRatio: 0,
      consecutiveFromOne: false,
    });
  });
});

describe('detectHeaderRow', () => {
  it.each([
    ['a single row', [['Name']], false],
    [
      'a header word',
      [
        ['Anna', 'Verein'],
        ['Tom', 'SV'],
      ],
      true,
    ],
    [
      'an ignore word',
      [
        ['Anna', 'E-Mail'],
        ['Tom', 'x@y'],
      ],
      true,
    ],
    [
      'an id column under a text cell',
      [
        ['Anna Meier', 'Nummer'],
        ['Tom Berg', 'D-1'],
        ['Eva Lind', 'D-2'],
      ],
      true,
    ],
    [
      'an id column under an id',
      [
        ['Anna Meier', 'D-0'],
        ['Tom Berg', 'D-1'],
        ['Eva Lind', 'D-2'],
      ],
      false,
    ],
    ['names only', [['Anna Meier'], ['Tom Berg']], false],
  ])('%s', (_case, rows, expected) => {
    expect(detectHeaderRow(rows)).toBe(expected);
  });
});

describe('suggestColumnMapping', () => {
  it.each<[string, string[][], boolean, ColumnMapping]>([
    [
      'a full-name column among two text columns',
      [
        ['Anna', 'Anna Meier'],
        ['Tom', 'Tom Berg'],
        ['Eva', 'Eva Lind'],
      ],
      false,
      m('ignore:0', 'fullName:0'),
    ],
    [
      'the other name half to a header with only the first name',
      [
        ['Vorname', 'x'],
        ['Anna', 'Meier'],
        ['Tom', 'Berg'],
      ],
      true,
      m('firstName:0', 'lastName:0'),
    ],
    [
      'a club column by its repetition',
      [
        ['Anna Meier', 'Kickers'],
        ['Tom Berg', 'Kickers'],
        ['Eva Lind', 'Kickers'],
        ['Jo Kurz', 'Tigers'],
      ],
      false,
      m('fullName:0', 'club:0'),
    ],
    [
      'explicitly ignored columns never guessed',
      [
        ['E-Mail', 'Wer'],
        ['Anna Meier', 'Anna Meier'],
        ['Tom Berg', 'Tom Berg'],
      ],
      true,
      m('ignore:0', 'fullName:0'),
    ],
    [
      'a second header word for a taken field left ignored',
      [
        ['Name', 'Spieler'],
        ['Anna Meier', 'Tom Berg'],
      ],
      true,
      m('fullName:0', 'ignore:0'),
    ],
    [
      'a header with a second player kept unchanged',
      [
        ['Vorname 2', 'Nachname 2', 'Name'],
        ['Tom', 'Berg', 'Anna Meier'],
      ],
      true,
      m('firstName:1', 'lastName:1', 'fullName:0'),
    ],
    ['an empty table', [], false, []],
  ])('%s', (_case, rows, header, mapping) => {
    expect(suggestColumnMapping(rows, header)).toEqual(mapping);
  });
});

describe('large entry lists', () => {
  it(
    'reads the most rows allowed, one column wider on one row, without overflowing the stack',
    { timeout: 60_000 },
    () => {
      const lines = Array.from({ length: MAX_IMPORT_ROWS }, (_, i) => (i === 7 ? `P${i};Club;x` : `P${i};Club`));
      const table = parseCsvTable(lines.join('\n'));
      expect(table.rows).toHaveLength(MAX_IMPORT_ROWS);
      expect(table.rows[0]).toEqual(['P0', 'Club', '']);
      expect(table.delimiter).toBe(';');
    },
  );

  it.each([
    ['400,000 valid lines', () => 'A,B\n'.repeat(400_000), 'rows', 400_000],
    ['one row too many', () => 'A,B\n'.repeat(MAX_IMPORT_ROWS + 1), 'rows', MAX_IMPORT_ROWS + 1],
    ['a text past the character limit', () => 'x'.repeat(MAX_IMPORT_CHARS + 1), 'chars', MAX_IMPORT_CHARS + 1],
  ] as const)('refuses %s with the count and the limit', { timeout: 60_000 }, (_case, text, what, count) => {
    let error: unknown;
    try {
      parseCsvTable(text());
    } catch (e) {
      error = e;
    }
    expect(error).toBeInstanceOf(ImportTooLargeError);
    expect(error).toMatchObject({ what, count });
    const limit = what === 'rows' ? MAX_IMPORT_ROWS : MAX_IMPORT_CHARS;
    expect((error as Error).message).toBe(
      `The entry list has ${count} ${what === 'rows' ? 'rows' : 'characters'}; at most ${limit} can be imported`,
    );
  });
});
