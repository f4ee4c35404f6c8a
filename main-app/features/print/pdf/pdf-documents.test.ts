import { describe, expect, it } from 'vitest';

import { buildMatchListDoc, compareCourts, resultCell, sortByCourt } from './match-list';
import type { PdfContent, PdfDocument, PrintChrome, PrintMatch, PrintRound } from './pdf-model';
import { buildScoreSheetsDoc, cutLine, isCutLine, scoreLabels, splitParticipants } from './score-sheets';
import { buildFinalRankingDoc, buildStandingsDoc, placeTexts } from './standings';

type Node = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any -- document nodes of every kind, read field by field

function match(n: number, extra: Partial<PrintMatch> = {}): PrintMatch {
  return {
    homeName: `Home ${n}`,
    awayName: `Away ${n}`,
    homePlayerNames: [`Home ${n}`],
    awayPlayerNames: [`Away ${n}`],
    active: true,
    roundName: 'Round 1',
    state: 'running',
    encounters: [],
    ...extra,
  };
}

function round(matches: PrintMatch[], extra: Partial<PrintRound> = {}): PrintRound {
  return { name: 'Round 1', shortName: 'R1', index: 0, groupName: 'Group 1', matches, ...extra };
}

const SHEET_LABELS = {
  teamLeft: 'Team left',
  teamRight: 'Team right',
  signatureLeft: 'Signature Team left',
  signatureRight: 'Signature Team right',
  court: 'Court',
};

function sheets(rounds: PrintRound[], labels = ['1'], onlyActive = false, stagePrintName?: string): PdfDocument {
  return buildScoreSheetsDoc({
    tournament: { name: 'Spring Cup' },
    stagePrintName,
    rounds,
    scoreLabels: labels,
    onlyActive,
    labels: SHEET_LABELS,
  });
}

/** The texts of a node and its children, depth first. */
function texts(node: unknown): string[] {
  if (typeof node === 'string') return [node];
  if (Array.isArray(node)) return node.flatMap(texts);
  if (node && typeof node === 'object') {
    const n = node as Node;
    if (typeof n['text'] === 'string') return [n['text']];
    return ['stack', 'columns', 'table', 'body'].flatMap((key) => (key in n ? texts(n[key]) : []));
  }
  return [];
}

/** The sheet's home column, score column and away column. */
function sheetColumns(sheet: PdfContent): Node[] {
  return ((sheet as Node)['stack'][2] as Node)['columns'];
}

describe('score sheets', () => {
  it('puts three sheets on a page: cut lines before sheets 2, 3, 5, 6 and breaks after 3 and 6 only', () => {
    const doc = sheets([round([match(1), match(2), match(3), match(4)]), round([match(5), match(6), match(7)])]);
    const layout = doc.content.map((node) => {
      if (isCutLine(node)) return 'cut';
      const home = texts(sheetColumns(node)[0])[1];
      return (node as Node)['pageBreak'] ? `${home}|break` : home;
    });
    expect(layout).toEqual([
      'Home 1',
      'cut',
      'Home 2',
      'cut',
      'Home 3|break',
      'Home 4',
      'cut',
      'Home 5',
      'cut',
      'Home 6|break',
      'Home 7',
    ]);
    expect(doc).toMatchObject({ pageSize: 'A4', pageOrientation: 'portrait', pageMargins: [50, 0, 50, 0] });
    expect(doc['footer']).toBeUndefined();
    // The generator annotates nodes while laying out: a node shared between places would carry one place's layout.
    const cuts = doc.content.filter(isCutLine);
    expect(new Set(cuts).size).toBe(cuts.length);
  });

  it('drops the page break after the last sheet of a full page', () => {
    const doc = sheets([round([match(1), match(2), match(3)])]);
    expect(doc.content.filter((node) => (node as Node)['pageBreak'])).toEqual([]);
  });

  it('draws a dashed cut line from 70 left of the content to 560 right of it, 30 below the sheet before', () => {
    expect(cutLine()).toEqual({
      canvas: [{ type: 'line', x1: -70, y1: 0, x2: 560, y2: 0, dash: { length: 5, space: 10 }, lineWidth: 0.5 }],
      margin: [0, 30, 0, 0],
    });
  });

  it.each([
    { encounters: [2, 2], labels: ['1', '2', '(3)', '1', '2', '(3)'], score: 153, boxes: 6, heading: false },
    { encounters: [2, 2, 2], labels: ['1'], score: 120, boxes: 1, heading: true },
    { encounters: [1, 1], labels: ['1', '1'], score: 70, boxes: 2, heading: false },
    { encounters: [3], labels: ['1', '2', '3', '(4)', '(5)'], score: 153, boxes: 5, heading: false },
    { encounters: [], labels: ['1'], score: 120, boxes: 1, heading: true },
  ])(
    'encounters of $encounters winning sets: score column $score with $boxes boxes',
    ({ encounters, labels, score, boxes, heading }) => {
      const all = scoreLabels(encounters.map((numSets) => ({ numSets })));
      const doc = sheets([round([match(1)])], all);
      const [home, middle, away] = sheetColumns(doc.content[0]);
      expect(texts(middle).filter((t) => t !== 'Score')).toEqual(labels.length >= 5 ? labels : []);
      if (all.length <= 6) expect(all).toEqual(labels);
      expect(middle['width']).toBe(score);
      expect(home['width']).toBe((595 - score - 100) / 2);
      expect(away['width']).toBe(home['width']);
      expect(away['alignment']).toBe('right');
      expect(JSON.stringify(middle).match(/"svg"/g)).toHaveLength(boxes);
      expect(texts(middle).includes('Score')).toBe(heading);
    },
  );

  it('splits six labels into two columns of three, the right ones right-aligned', () => {
    const doc = sheets([round([match(1)])], ['1', '2', '(3)', '1', '2', '(3)']);
    const [left, right] = (sheetColumns(doc.content[0])[1]['stack'][0] as Node)['columns'] as Node[];
    expect(left['stack'].map((row: Node) => row['columns'][0])).toEqual(
      ['1', '2', '(3)'].map((text) => ({ text, fontSize: 11, alignment: 'center', width: 14, color: '#888888' })),
    );
    expect(right['stack'].map((row: Node) => row['columns'][1]['alignment'])).toEqual(['right', 'right', 'right']);
    expect(left['stack'].map((row: Node) => row['columns'][1]['margin'])).toEqual([
      [5, 0, 0, 16],
      [5, 0, 0, 16],
      [5, 0, 0, 0],
    ]);
  });

  it.each([
    { names: [], entry: 'Anna Berg / Tom Lee', lines: ['Anna Berg', 'Tom Lee'] },
    { names: [], entry: 'Jean-Luc Roy', lines: ['Jean-Luc Roy'] },
    { names: [], entry: 'Ada Lux - Bo Kim \\ Cy Orr', lines: ['Ada Lux', 'Bo Kim', 'Cy Orr'] },
    { names: [], entry: 'Ada Lux --// Bo Kim', lines: ['Ada Lux', 'Bo Kim'] },
    { names: [], entry: 'AC/DC Fans', lines: ['AC/DC Fans'] },
    { names: ['Anna Berg', 'Tom Lee'], entry: 'Anna Berg / Tom Lee', lines: ['Anna Berg', 'Tom Lee'] },
    { names: ['Maria de la Cruz'], entry: 'ignored', lines: ['Maria de la Cruz'] },
  ])('prints "$entry" with player names $names as $lines', ({ names, entry, lines }) => {
    expect(splitParticipants(names, entry)).toEqual(lines);
    const doc = sheets([round([match(1, { homeName: entry, homePlayerNames: names })])]);
    expect(texts(sheetColumns(doc.content[0])[0])).toEqual(['Team left', ...lines]);
  });

  it('skips matches without both sides and, with only-active, matches that are not active', () => {
    const rounds = [
      round([match(1), match(2, { awayName: undefined }), match(3, { active: false }), match(4, { homeName: '' })]),
    ];
    const homes = (doc: PdfDocument) =>
      doc.content.filter((n) => !isCutLine(n)).map((n) => texts(sheetColumns(n)[0])[1]);
    expect(homes(sheets(rounds, ['1'], false))).toEqual(['Home 1', 'Home 3']);
    expect(homes(sheets(rounds, ['1'], true))).toEqual(['Home 1']);
  });

  it.each([
    { stage: 'O - Stage 1', court: '4', line: 'O - Stage 1 - Round 2 - Court: 4' },
    { stage: 'O - Stage 1', court: undefined, line: 'O - Stage 1 - Round 2' },
    { stage: undefined, court: '10', line: 'Round 2 - Court: 10' },
  ])('heads the sheet with the round line "$line"', ({ stage, court, line }) => {
    const doc = sheets([round([match(1, { roundName: 'Round 2', courtName: court })])], ['1'], false, stage);
    const stack = (doc.content[0] as Node)['stack'] as Node[];
    expect(stack[0]).toEqual({
      text: 'Spring Cup',
      fontSize: 20,
      bold: true,
      alignment: 'center',
      margin: [0, 30, 0, 12],
    });
    expect(stack[1]).toEqual({ text: line, fontSize: 16, bold: true, margin: [0, 0, 0, 20] });
  });

  it('signs left and right with the logo between, or an empty cell without one', () => {
    const logo = { width: 100, svg: '<svg/>' };
    const withLogo = buildScoreSheetsDoc({
      tournament: { name: 'Cup' },
      rounds: [round([match(1)])],
      scoreLabels: ['1'],
      onlyActive: false,
      labels: SHEET_LABELS,
      logo,
    });
    const signatureRow = (doc: PdfDocument) => ((doc.content[0] as Node)['stack'][3] as Node)['columns'] as Node[];
    expect(signatureRow(withLogo)[1]).toEqual({ width: 100, svg: '<svg/>' });
    expect(signatureRow(sheets([round([match(1)])]))[1]).toEqual({ text: '', width: 100 });
    expect(texts(signatureRow(withLogo))).toEqual(['Signature Team left', 'Signature Team right']);
    expect(signatureRow(withLogo)[2]['alignment']).toBe('right');
  });

  it('gives each round the boxes of its own group', () => {
    const doc = sheets(
      [
        round([match(1)], { scoreLabels: ['1'] }),
        round([match(2)], { scoreLabels: ['1', '2', '(3)', '1', '2', '(3)'] }),
      ],
      ['1'],
    );
    const widths = doc.content.filter((n) => !isCutLine(n)).map((n) => sheetColumns(n)[1]['width']);
    expect(widths).toEqual([120, 153]);
  });
});

const CHROME: PrintChrome = { footerDateText: '16 December 2026' };
const LIST_LABELS = { court: 'Court', round: 'Round', teamLeft: 'Team left', teamRight: 'Team right' };

function list(rounds: PrintRound[], onlyActive: boolean, includeFinished = false, stagePrintName?: string) {
  return buildMatchListDoc({
    tournament: { name: 'Spring Cup' },
    stagePrintName,
    rounds,
    onlyActive,
    includeFinished,
    labels: LIST_LABELS,
    chrome: CHROME,
  });
}

function tables(node: unknown): Node[] {
  if (Array.isArray(node)) return node.flatMap(tables);
  if (!node || typeof node !== 'object') return [];
  const n = node as Node;
  if (n['table']) return [n['table']];
  return [...tables(n['stack']), ...tables(n['columns']), ...tables(n['content'])];
}

describe('match list', () => {
  it('orders courts naturally with courtless matches last, equal courts keeping their order', () => {
    const sorted = sortByCourt([
      { courtName: '10', id: 'a' },
      { courtName: undefined, id: 'b' },
      { courtName: '2', id: 'c' },
      { courtName: '1', id: 'd' },
      { courtName: undefined, id: 'e' },
      { courtName: '2', id: 'f' },
    ]);
    expect(sorted.map((m) => m.id)).toEqual(['d', 'c', 'f', 'a', 'b', 'e']);
    expect(compareCourts(undefined, undefined)).toBe(0);
  });

  it.each([
    { state: 'played', points: [2, 1], cells: ['2', ' : ', '1'] },
    { state: 'played', points: [0, 0], cells: ['0', ' : ', '0'] },
    { state: 'running', points: [2, 1], cells: ['vs'] },
    { state: 'played', points: undefined, cells: ['vs'] },
    { state: 'played', points: [2, null], cells: ['vs'] },
  ])('shows a $state match with points $points as $cells', ({ state, points, cells }) => {
    const cell = resultCell(match(1, { state, points })) as Node;
    expect(texts(cell)).toEqual(cells);
    if (cells.length === 3) expect(cell['columns'].map((c: Node) => c['width'])).toEqual([20, 6, 20]);
    expect(JSON.stringify(cell)).toContain('#666666');
  });

  it('lists the active matches with a court in one table with a round column, by court', () => {
    const rounds = [
      round(
        [match(1, { courtName: '10' }), match(2, { courtName: '2' }), match(3, { active: false, courtName: '1' })],
        {
          shortName: 'R1',
        },
      ),
      round([match(4, { courtName: '1' }), match(5, { courtName: undefined })], { shortName: 'R2' }),
    ];
    const doc = list(rounds, true);
    const [table] = tables(doc.content);
    expect(table['widths']).toEqual([42, 42, 0, '*', 46, 50, '*']);
    expect(table['headerRows']).toBe(1);
    expect(table['body'].map((row: Node[]) => texts(row).slice(0, 3))).toEqual([
      ['Court', 'Round', ''],
      ['1', 'R2', ''],
      ['2', 'R1', ''],
      ['10', 'R1', ''],
    ]);
    expect(texts(doc.content[0])).toEqual(['Spring Cup']);
    expect(doc).toMatchObject({ pageOrientation: 'landscape', pageMargins: [50, 50, 50, 60] });
  });

  it('gives each round a page of its own, leaving out rounds all played unless finished ones are included', () => {
    const rounds = [
      round([match(1, { state: 'played', points: [2, 0] })], { name: 'Round 1' }),
      round([match(2, { state: 'played', points: [2, 1] }), match(3)], { name: 'Round 2' }),
      round([match(4)], { name: 'Round 3' }),
    ];
    const open = list(rounds, false, false, 'O - Stage 1');
    expect(open.content.map((s) => texts((s as Node)['stack'][0]))).toEqual([
      ['Spring Cup', 'O - Stage 1 - Round 2'],
      ['Spring Cup', 'O - Stage 1 - Round 3'],
    ]);
    expect(open.content.map((s) => (s as Node)['pageBreak'])).toEqual([undefined, 'before']);
    expect(tables(open.content[0])[0]['body']).toHaveLength(2);
    expect(tables(open.content[0])[0]['widths']).toEqual([42, 0, '*', 46, 50, '*']);

    const all = list(rounds, false, true);
    expect(all.content.map((s) => texts((s as Node)['stack'][0])[1])).toEqual(['Round 1', 'Round 2', 'Round 3']);
    expect(texts(tables(all.content[0])[0]['body'][1])).toEqual(['', '', 'Home 1', '2', ' : ', '0', '', 'Away 1']);
  });

  it('puts the date on the left of the footer and the logo, or an empty cell, on the right', () => {
    expect(list([], true)['footer']).toEqual({
      margin: [50, 15, 50, 0],
      columns: [
        { text: '16 December 2026', fontSize: 12, margin: [0, 10, 0, 0] },
        { text: '', width: 100 },
      ],
    });
    const logo = { width: 100, image: 'data:image/png;base64,AAAA' };
    const doc = buildMatchListDoc({
      tournament: { name: 'Cup' },
      rounds: [],
      onlyActive: true,
      includeFinished: false,
      labels: LIST_LABELS,
      chrome: { footerDateText: 'x', logo },
    });
    expect((doc['footer'] as Node)['columns'][1]).toEqual({ ...logo, alignment: 'right' });
  });
});

describe('standings', () => {
  it.each([
    { results: [1, 2, 2, 0], places: ['1', '2', '', '-'] },
    { results: [1, 1, 1, 4], places: ['1', '', '', '4'] },
    { results: [0, 0, -1], places: ['-', '-', '-'] },
  ])('shows places $places for results $results', ({ results, places }) => {
    expect(placeTexts(results)).toEqual(places);
  });

  const group = (name: string) => ({
    name,
    columns: [
      { id: 'points', header: 'Pts' },
      { id: 'bh1', header: 'bh1' },
    ],
    rows: [
      { rank: 1, result: 1, name: 'Anna Berg', values: { points: 6, bh1: 3 } },
      { rank: 2, result: 1, name: 'Tom Lee', values: { points: 6 } },
      { rank: 3, result: 0, name: 'Max Ray', values: { points: 0, bh1: 0 } },
    ],
  });

  it('prints one group with its columns under the tournament name', () => {
    const doc = buildStandingsDoc({
      tournament: { name: 'Cup' },
      groups: [group('G1')],
      labels: { group: 'Group' },
      chrome: CHROME,
    });
    expect(doc.content[0]).toEqual({
      text: 'Cup',
      fontSize: 20,
      bold: true,
      alignment: 'center',
      margin: [0, 0, 0, 50],
    });
    const [table] = tables(doc.content);
    expect(table['widths']).toEqual([20, '*', 34, 34]);
    expect(table['body'].map(texts)).toEqual([
      ['#', 'Name', 'Pts', 'bh1'],
      ['1', 'Anna Berg', '6', '3'],
      ['', 'Tom Lee', '6', ''],
      ['-', 'Max Ray', '0', '0'],
    ]);
    expect(doc).toMatchObject({ pageOrientation: 'portrait', pageMargins: [50, 50, 50, 60] });
  });

  it('starts every further group on a new page with its heading', () => {
    const doc = buildStandingsDoc({
      tournament: { name: 'Cup' },
      groups: [group('A'), group('B')],
      labels: { group: 'Group' },
      chrome: CHROME,
    });
    const headings = doc.content.filter((n) => !(n as Node)['table']);
    expect(headings).toEqual([
      { text: 'Cup', fontSize: 20, bold: true, alignment: 'center' },
      { text: 'Group A', fontSize: 16, bold: true, margin: [0, 35, 0, 25] },
      { text: 'Cup', fontSize: 20, bold: true, alignment: 'center', pageBreak: 'before' },
      { text: 'Group B', fontSize: 16, bold: true, margin: [0, 35, 0, 25] },
    ]);
  });
});

describe('final ranking', () => {
  const rows = [
    { result: 3, order: 2, name: 'C' },
    { result: 1, order: 5, name: 'A' },
    { result: 3, order: 1, name: 'D' },
    { result: 2, order: 0, name: 'B' },
  ];

  it('ranks by result, equal results by order, and shows a shared rank once', () => {
    const doc = buildFinalRankingDoc({
      tournament: { name: 'Cup' },
      stagePrintName: 'KO',
      trees: [{ name: 'Group 1', rows }],
      chrome: CHROME,
    });
    expect(texts(doc.content.slice(0, 2))).toEqual(['Cup', 'KO']);
    const [table] = tables(doc.content);
    expect(table['widths']).toEqual([20, 'auto']);
    expect(table['body'].map(texts)).toEqual([
      ['1', 'A'],
      ['2', 'B'],
      ['3', 'D'],
      ['', 'C'],
    ]);
    expect(table['body'][2][0]).toEqual({ text: '3', bold: true, alignment: 'center', margin: [0, 12, 0, 4] });
    expect(table['body'][3][1]['margin']).toEqual([12, 4, 12, 0]);
    expect(texts(doc.content)).not.toContain('Group 1');
  });

  it('prints one ranking per tree in order, each headed by its name', () => {
    const doc = buildFinalRankingDoc({
      tournament: { name: 'Cup' },
      trees: [
        {
          name: 'A',
          rows: [
            { result: 2, order: 0, name: 'A2' },
            { result: 1, order: 1, name: 'A1' },
          ],
        },
        { name: 'B', rows: [{ result: 1, order: 0, name: 'B1' }] },
      ],
      chrome: CHROME,
    });
    expect(texts(doc.content).filter((t) => t)).toEqual(['Cup', 'A', '1', 'A1', '2', 'A2', 'B', '1', 'B1']);
  });
});

describe('names in tables', () => {
  it.each([
    { name: 'Anna Berg / Tom Lee', breaks: false },
    { name: 'Maximilian-Alexander Wolfeschlegelsteinhausen', breaks: false },
    { name: 'W'.repeat(30), breaks: true },
    { name: `Anna ${'x'.repeat(40)} Berg`, breaks: true },
  ])('lets "$name" break anywhere: $breaks', ({ name, breaks }) => {
    const doc = list([round([match(1, { homeName: name, courtName: '1' })])], true);
    const cell = tables(doc.content)[0]['body'][1][3] as Node;
    expect(cell['text']).toBe(name);
    expect(cell['wordBreak']).toBe(breaks ? 'break-all' : undefined);
  });
});
