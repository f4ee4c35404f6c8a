// The print data read from tournaments built with the real engine, and the PDFs rendered from it.
import { TestBed } from '@angular/core/testing';
import { TranslateCompiler, TranslateService, provideTranslateService } from '@ngx-translate/core';
import { MESSAGE_FORMAT_CONFIG, TranslateMessageFormatCompiler } from 'ngx-translate-messageformat-compiler';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import type { Entry, StandingsColumnConfig } from '@zel/engine';
import { MESSAGE_FORMAT_OPTIONS } from '../../../shell';
import { TournamentService } from '../../../storage';
import { loadTestEngine } from '../../../storage/testing';
import { PdfGeneratorService } from './pdf-generator.service';
import { preloadPdfMake, renderPdf } from './pdf-generator';
import type { PdfDocument } from './pdf-model';
import { printRounds, standingsGroups, type PrintSource } from './print-data';
import { PrintEntryNames, namesFromReader } from './print-entry-names';
import { PrintLogoLoader } from './print-logo-loader';
import { TournamentPrintService, footerDate } from './tournament-print.service';
import { playMatches, players, startedStage, twoTreeElimination, type PrintFixture } from './testing/print-fixtures';

beforeAll(loadTestEngine);
// Rendering PDFs and playing tournaments take seconds on a loaded machine.
vi.setConfig({ testTimeout: 60_000 });

const work = mkdtempSync(join(tmpdir(), 'print-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));
const SCREENSHOTS = resolve('../build/screenshots');

const texts = (ns: string) => JSON.parse(readFileSync(`../i18n/${ns}/en.json`, 'utf8')) as Record<string, string>;

/** The service under test with the fixture as the open tournament; the documents it opens are kept. */
function printService(fixture: PrintFixture) {
  const opened: Array<{ doc: Promise<PdfDocument> | PdfDocument; fileName?: string }> = [];
  TestBed.configureTestingModule({
    providers: [
      provideTranslateService({
        fallbackLang: 'en',
        compiler: { provide: TranslateCompiler, useClass: TranslateMessageFormatCompiler },
      }),
      { provide: MESSAGE_FORMAT_CONFIG, useValue: MESSAGE_FORMAT_OPTIONS },
      { provide: TournamentService, useValue: { reader: fixture.reader, tournamentId: fixture.tournamentId } },
      {
        provide: PdfGeneratorService,
        useValue: {
          openPdf: async (doc: Promise<PdfDocument> | PdfDocument, fileName?: string) => {
            opened.push({ doc, fileName });
          },
        },
      },
      { provide: PrintLogoLoader, useValue: { loadLogoLargeForPdf: async () => undefined } },
    ],
  });
  const translate = TestBed.inject(TranslateService);
  translate.setTranslation('en', { ...texts('shared'), ...texts('tournament') });
  translate.use('en');
  const service = TestBed.inject(TournamentPrintService);
  const source: PrintSource = {
    reader: fixture.reader,
    tournamentId: fixture.tournamentId,
    translate,
    names: TestBed.inject(PrintEntryNames),
  };
  return { service, source, last: async () => opened[opened.length - 1], opened };
}

interface ReadBack {
  text: string;
  pages: number;
  pageSize: string;
  fonts: string;
}

/** Renders the document, reads it back with the poppler tools and keeps its first page as a screenshot. */
async function readBack(doc: PdfDocument, name: string): Promise<ReadBack> {
  const file = join(work, `${name}.pdf`);
  writeFileSync(file, await renderPdf(doc));
  const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
  mkdirSync(SCREENSHOTS, { recursive: true });
  execFileSync('pdftoppm', ['-png', '-r', '60', '-singlefile', file, join(SCREENSHOTS, name)]);
  return {
    text: execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }),
    pages: Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]),
    pageSize: /^Page size:\s+(.*)$/m.exec(info)?.[1] ?? '',
    fonts: execFileSync('pdffonts', [file], { encoding: 'utf8' }),
  };
}

/** The names of the embedded fonts (pdffonts rows with "yes" in the emb column). */
function embeddedFonts(fonts: string): string[] {
  return fonts
    .split('\n')
    .slice(2)
    .filter((line) => / yes +(yes|no) +(yes|no) /.test(line))
    .map((line) => line.split(/\s+/)[0].replace(/^[A-Z]{6}\+/, ''));
}

/** Points and the first tie-break shown, won matches configured but hidden. */
const COLUMNS: StandingsColumnConfig[] = [
  { _id: 'points', visible: true, sort: true },
  { _id: 'matchesWon', visible: false, sort: false },
  { _id: 'bh1', visible: true, sort: true },
];

const nonEmpty = (text: string) =>
  text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line);

describe('printed documents of real tournaments', () => {
  let fixture: PrintFixture | undefined;
  beforeEach(() => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });
  afterEach(() => {
    fixture?.destroy();
    fixture = undefined;
    vi.restoreAllMocks();
  });

  it('prints score sheets of the active matches: names, round, court and three sheets a page', async () => {
    fixture = await startedStage('Spring Cup', 'swiss', players('p', 14), 7);
    const { service, source, last } = printService(fixture);
    const [round] = printRounds(source, fixture.reader.stageById(fixture.stageId));
    expect(round.matches).toHaveLength(7);
    for (const match of round.matches) {
      expect(match.homePlayerNames).toEqual([match.homeName]);
      expect(match.homeName).toMatch(/^PFirst\d+ Last\d+$/);
    }
    expect(round.matches.filter((m) => m.active).length).toBe(
      fixture.reader.activeMatchesByTournament(fixture.tournamentId).length,
    );

    await service.generateScoreSheets(fixture.stageId, undefined, undefined, false);
    const { doc, fileName } = await last();
    expect(fileName).toBe('Spring_Cup_Stage_1_Score_sheets.pdf');
    const pdf = await readBack(await doc, 'pdf-score-sheets');
    expect(pdf.pages).toBe(3);
    expect(pdf.pageSize).toMatch(/^595(\.\d+)? x 841\.89 pts \(A4\)|^595\.28 x 841\.89 pts \(A4\)/);
    expect(embeddedFonts(pdf.fonts)).toEqual(expect.arrayContaining(['Roboto-Regular', 'Roboto-Medium']));
    expect(pdf.fonts).not.toMatch(/ no +(yes|no) +(yes|no) +\d/);
    for (const match of round.matches) {
      expect(pdf.text).toContain(match.homeName);
      expect(pdf.text).toContain(match.awayName);
    }
    const pages = pdf.text.split('\f').filter((page) => page.trim());
    expect(pages.map((page) => page.split('Spring Cup').length - 1)).toEqual([3, 3, 1]);
    const courtLines = nonEmpty(pdf.text).filter((line) => line.startsWith('Stage 1 - Round 1'));
    expect(courtLines).toHaveLength(7);
    for (const line of courtLines) expect(line).toMatch(/^Stage 1 - Round 1( - Court: \S+)?$/);
    expect(pdf.text).toContain('Signature Team left');
  });

  it('prints the match list and the standings of a swiss round with results', async () => {
    fixture = await startedStage('Spring Cup', 'swiss', players('p', 8), 4, { standingsConfig: { columns: COLUMNS } });
    await playMatches(fixture, 2);
    const { service, last } = printService(fixture);

    await service.generateMatches(fixture.stageId, undefined, undefined, false, true);
    const list = await readBack(await (await last()).doc, 'pdf-match-list');
    expect(list.pages).toBe(1);
    expect(list.pageSize).toMatch(/^841\.89 x 595\.28 pts \(A4\)/);
    expect(embeddedFonts(list.fonts)).toEqual(expect.arrayContaining(['Roboto-Regular', 'Roboto-Medium']));
    expect(list.text).toMatch(/7 : 0/);
    expect(list.text).toMatch(/7 : 1/);
    expect(list.text.match(/\bvs\b/g)).toHaveLength(2);
    expect(list.text).toContain('Stage 1 - Round 1');
    expect(list.text).toContain(footerDate(fixture.reader.tournamentById(fixture.tournamentId).updatedAt, 'en'));

    await service.generateStandings(fixture.stageId);
    const standings = await readBack(await (await last()).doc, 'pdf-standings');
    expect(standings.pages).toBe(1);
    expect(standings.pageSize).toMatch(/^595\.28 x 841\.89 pts \(A4\)/);
    const rows = nonEmpty(standings.text);
    expect(rows[0]).toBe('Spring Cup');
    expect(rows[1]).toMatch(/^#\s+Name\s+Pts\s+BH1$/);
    const names = fixture.reader.standingsByGroup(fixture.reader.groupsByStage(fixture.stageId)[0]._id);
    expect(rows.slice(2, 2 + names.length).map((row) => /PFirst\d+ Last\d+/.exec(row)?.[0])).toEqual(
      names.map((row) => {
        const entry = fixture!.reader.entryById(row.entryId);
        return `${entry.firstName} ${entry.lastName}`;
      }),
    );
  });

  it('prints the standings columns the stage selects, with their headers', async () => {
    fixture = await startedStage('Cup', 'swiss', players('p', 4), 2, { standingsConfig: { columns: COLUMNS } });
    const { source } = printService(fixture);
    const [group] = standingsGroups(source, fixture.reader.stageById(fixture.stageId));
    expect(group.columns).toEqual([
      { id: 'points', header: 'Pts' },
      { id: 'bh1', header: 'BH1' },
    ]);
    expect(group.rows).toHaveLength(4);
    for (const row of group.rows) expect(Object.keys(row.values).sort()).toEqual(['bh1', 'points']);
  });

  it('prints the final ranking of each tree of an elimination in group order, each with its own winner', async () => {
    fixture = await twoTreeElimination('KO Cup', 4);
    await playMatches(fixture);
    const { service, last } = printService(fixture);
    await service.generateStandings(fixture.stageId, fixture.reader.groupsByStage(fixture.stageId)[1]._id);
    const pdf = await readBack(await (await last()).doc, 'pdf-final-ranking');
    expect(pdf.pages).toBe(1);
    // Line by line: the tree's name, then rank and name of every entry of that tree by its place.
    const reader = fixture.reader;
    const expected = ['KO Cup', 'KO'];
    for (const group of [...reader.groupsByStage(fixture.stageId)].sort((a, b) => a.order - b.order)) {
      expected.push(group.name ?? '');
      const rows = reader
        .standingsByGroup(group._id)
        .filter((row) => row.finalResult)
        .sort((a, b) => a.result - b.result || a.order - b.order);
      expect(rows).toHaveLength(4);
      rows.forEach((row, i) => {
        const entry = reader.entryById(row.entryId);
        const rank = i > 0 && rows[i - 1].result === row.result ? '' : `${row.result} `;
        expect(rank === '' || row.result > 0).toBe(true);
        expected.push(`${rank}${entry.firstName} ${entry.lastName}`);
      });
    }
    expect(
      nonEmpty(pdf.text.replace(/\f/g, ''))
        .slice(0, -1)
        .map((line) => line.replace(/\s+/g, ' ')),
    ).toEqual(expected);
    expect(expected.filter((line) => line.startsWith('1 '))).toHaveLength(2);
  });

  it('gives the sheets of each tree the boxes of its own encounters', async () => {
    fixture = await twoTreeElimination('KO Cup', 4);
    const { service, source, last } = printService(fixture);
    const rounds = printRounds(source, fixture.reader.stageById(fixture.stageId));
    expect([...new Set(rounds.map((r) => JSON.stringify(r.scoreLabels)))]).toEqual([
      JSON.stringify(['1']),
      JSON.stringify(['1', '2', '(3)', '1', '2', '(3)']),
    ]);
    expect(rounds[0].name).toMatch(/^A - /);
    await service.generateScoreSheets(fixture.stageId);
    const pdf = await readBack(await (await last()).doc, 'pdf-score-sheets-trees');
    expect(pdf.text).toContain('Score');
    expect(nonEmpty(pdf.text).some((line) => /^\(3\)\s.*\(3\)$/.test(line) || line === '(3)')).toBe(true);
  });

  it('names team entries without players by their name and prints it as two participant lines', async () => {
    const teams: Entry[] = [
      { _id: 't1', type: 'team_name', name: 'Anna Berg / Tom Lee' },
      { _id: 't2', type: 'team_name', name: 'Jean-Luc Roy' },
    ];
    fixture = await startedStage('Team Cup', 'swiss', teams, 1, { entryType: 'team_name' });
    const { service, source, last } = printService(fixture);
    expect(namesFromReader(fixture.reader, ['t1', 'missing'])).toEqual([{ names: ['Anna Berg / Tom Lee'] }, undefined]);
    const [round] = printRounds(source, fixture.reader.stageById(fixture.stageId));
    expect(round.matches.map((m) => [m.homeName, m.awayName].sort())).toEqual([
      ['Anna Berg / Tom Lee', 'Jean-Luc Roy'],
    ]);
    await service.generateScoreSheets(fixture.stageId);
    const lines = nonEmpty((await readBack(await (await last()).doc, 'pdf-score-sheets-teams')).text);
    expect(lines.some((line) => /^Anna Berg\b/.test(line) || /\bAnna Berg$/.test(line))).toBe(true);
    expect(lines.some((line) => /^Tom Lee\b/.test(line) || /\bTom Lee$/.test(line))).toBe(true);
    expect(lines.some((line) => line.includes('Jean-Luc Roy'))).toBe(true);
    expect(lines.some((line) => line.includes('Anna Berg / Tom Lee'))).toBe(false);
  });

  it('prints names with markup, very long names and characters outside the font as text', async () => {
    const odd: Entry[] = [
      { _id: 'o1', type: 'player_name', name: '<b>Bold</b> & "Quote"' },
      { _id: 'o2', type: 'player_name', name: 'W'.repeat(300) },
      { _id: 'o3', type: 'player_name', name: '李小龍 😀' },
      { _id: 'o4', type: 'player_name', name: 'Zoë Ångström' },
    ];
    fixture = await startedStage('Odd Cup', 'swiss', odd, 2);
    const { service, last } = printService(fixture);
    await service.generateMatches(fixture.stageId, undefined, undefined, false, true);
    const pdf = await readBack(await (await last()).doc, 'pdf-match-list-odd-names');
    expect(pdf.text).toContain('<b>Bold</b> & "Quote"');
    expect(pdf.text).toContain('Zoë Ångström');
    // The long name wraps inside its column: every letter printed, the table within the page.
    expect(pdf.text.match(/W/g)).toHaveLength(300);
    expect(pdf.text).toMatch(/Team left\s+Team right/);
    expect(pdf.pages).toBe(1);
  });

  it('lets a stage that does not exist fail at once, before any document is opened', async () => {
    fixture = await startedStage('Cup', 'swiss', players('p', 4), 2);
    const { service, opened } = printService(fixture);
    expect(() => service.generateScoreSheets('nope')).toThrow('Stage not found: nope');
    expect(() => service.generateStandings('nope')).toThrow('Stage not found: nope');
    expect(opened).toEqual([]);
  });
});

describe('footer date', () => {
  it.each([
    { at: '2026-12-16T10:00:00.000Z', locale: 'en', text: 'December 16, 2026' },
    { at: '2026-12-16T10:00:00.000Z', locale: 'de', text: '16. Dezember 2026' },
    { at: undefined, locale: 'en', text: '' },
  ])('writes $at in $locale as "$text"', ({ at, locale, text }) => {
    expect(footerDate(at, locale)).toBe(text);
  });
});

describe('the generator preload', () => {
  it('loads and warms the generator once, and the documents after it render as before', async () => {
    const first = preloadPdfMake();
    expect(preloadPdfMake()).toBe(first);
    await expect(first).resolves.toBeUndefined();
    const bytes = await renderPdf({ content: [{ text: 'After the preload' }] });
    expect(new TextDecoder().decode(bytes.subarray(0, 5))).toBe('%PDF-');
  });
});
