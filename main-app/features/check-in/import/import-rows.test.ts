import { describe, expect, it } from 'vitest';

import { parseCsvTable, parseMappingValue } from './csv-table';
import { parseTextInput, rowsFromCsvTable, type ImportPlayer } from './import-rows';

const names = (players: ImportPlayer[]) => players.map((p) => [p.raw, p.firstName, p.lastName, p.explicitId]);

describe('parseTextInput', () => {
  it('reads an explicit id and a name written last name first', () => {
    const [row] = parseTextInput('#00-12345 Anna Meier / Berg, Tom');
    expect(row.key).toBe('row-0');
    expect(row.raw).toBe('#00-12345 Anna Meier / Berg, Tom');
    expect(row.players).toEqual([
      { raw: 'Anna Meier', firstName: 'Anna', lastName: 'Meier', explicitId: '00-12345' },
      { raw: 'Tom Berg', firstName: 'Tom', lastName: 'Berg' },
    ]);
  });

  it.each([
    [
      'lines split at line breaks and semicolons',
      'Anna Meier\r\nTom Berg; Eva Lind\rJo Kurz',
      ['Anna Meier', 'Tom Berg', 'Eva Lind', 'Jo Kurz'],
    ],
    ['repeated lines kept once', 'Anna Meier\n  Anna Meier \nTom Berg\nAnna Meier', ['Anna Meier', 'Tom Berg']],
    ['empty lines and empty player parts dropped', '\n / \nAnna Meier / \n\n', ['Anna Meier']],
    ['an id alone', '#D-77', ['']],
    ['a lone hash dropped', '# / Tom Berg', ['Tom Berg']],
    ['markup kept as text', '<img src=x onerror=alert(1)> Meier', ['<img src=x onerror=alert(1)> Meier']],
  ])('%s', (_case, text, raws) => {
    expect(parseTextInput(text).flatMap((r) => r.players.map((p) => p.raw))).toEqual(raws);
  });

  it('numbers the rows it keeps', () => {
    expect(parseTextInput('A B\n\nA B\nC D').map((r) => r.key)).toEqual(['row-0', 'row-1']);
  });
});

describe('rowsFromCsvTable', () => {
  const rows = (text: string, mapping: string[], header: boolean) =>
    rowsFromCsvTable(parseCsvTable(text), mapping.map(parseMappingValue), header);

  it('reads Name;Verein rows after the header', () => {
    const result = rows('Name;Verein\nAnna Meier;SV Köln\n"Berg, Tom";FC\n', ['fullName:0', 'club:0'], true);
    expect(result.map((r) => [r.key, r.raw])).toEqual([
      ['row-0', 'Anna Meier'],
      ['row-1', 'Tom Berg'],
    ]);
    expect(result[0].players[0]).toEqual({ raw: 'Anna Meier', firstName: 'Anna', lastName: 'Meier', club: 'SV Köln' });
    expect(result[1].players[0]).toMatchObject({ firstName: 'Tom', lastName: 'Berg' });
  });

  it('orders players by index, drops nameless players and rows, and joins the names', () => {
    const result = rows(
      'Eva;Lind;Anna Meier;D-1\n;;Tom Berg;\n;;;D-3\nJo;;;\n',
      ['firstName:1', 'lastName:1', 'fullName:0', 'id:1'],
      false,
    );
    expect(result.map((r) => r.raw)).toEqual(['Anna Meier / Eva Lind', 'Tom Berg', 'Jo']);
    expect(names(result[0].players)).toEqual([
      ['Anna Meier', 'Anna', 'Meier', undefined],
      ['Eva Lind', 'Eva', 'Lind', 'D-1'],
    ]);
    expect(result[2].players[0]).toMatchObject({ raw: 'Jo', firstName: 'Jo', lastName: '' });
  });

  it.each([
    [
      'the first value of a field wins',
      'Anna Meier;Tom Berg\n',
      ['fullName:0', 'fullName:0'],
      ['Anna Meier', 'Anna', 'Meier'],
    ],
    [
      'first and last name beat the full name',
      'X Y;Anna;Meier\n',
      ['fullName:0', 'firstName:0', 'lastName:0'],
      ['X Y', 'Anna', 'Meier'],
    ],
    [
      'blanks collapsed',
      'Anna;  van   der Berg\n',
      ['firstName:0', 'lastName:0'],
      ['Anna van der Berg', 'Anna', 'van   der Berg'],
    ],
    [
      'Spieler 1;Spieler 2 giving two players',
      'Anna Meier;Tom Berg\n',
      ['fullName:0', 'fullName:1'],
      ['Anna Meier', 'Anna', 'Meier'],
    ],
  ])('%s', (_case, text, mapping, first) => {
    const [row] = rows(text, mapping, false);
    const p = row.players[0];
    expect([p.raw, p.firstName, p.lastName]).toEqual(first);
  });
});
