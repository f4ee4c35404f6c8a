import { signal } from '@angular/core';
import { TestBed, type ComponentFixture } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialog, MatDialogRef } from '@angular/material/dialog';
import { readFileSync } from 'node:fs';
import { BehaviorSubject, of } from 'rxjs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import {
  AppLogger,
  buildDefaultStageOptions,
  teamId,
  type DisciplineEntryType,
  type Entry,
  type TournamentManager,
} from '@zel/engine';

import { TournamentService } from '../../../storage';
import { loadTestEngine } from '../../../storage/testing';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { EngineTournament } from '../../display/testing';
import {
  PlayerDbLoaderService,
  UserSettingsService,
  type DBPlayer,
  type SearchPlayer,
  CommandSearchItem,
  DbPlayerSearchService,
  createSearchSource,
} from '../../../players';
import { applyEntryImport, type EntryImportResult, type ImportTarget } from './entry-import';
import { EntryImportDialogLauncher } from './entry-import-launcher';
import { ImportEntriesDialogComponent } from './import-entries-dialog.component';

beforeAll(loadTestEngine);

const FED = 'playerdb-table_soccer-ravk';
const texts = JSON.parse(readFileSync('../i18n/check-in/en.json', 'utf8')) as Record<string, string>;
const sp = (_id: string, firstName: string, lastName: string): SearchPlayer => ({
  _id,
  firstName,
  lastName,
  categories: [],
  type: 'player',
  source: FED,
});
const anna = sp('F1', 'Anna', 'Meier');
const tom = sp('F2', 'Tom', 'Berg');
const records = new Map<string, DBPlayer>([
  ['F1', { _id: 'F1', source: FED, firstName: 'Anna', lastName: 'Meier', nationalId: 'D-1234' }],
  ['F2', { _id: 'F2', source: FED, firstName: 'Tom', lastName: 'Berg', nationalId: 'D-2345' }],
]);

type Call = [method: string, entries: Entry[], disciplineId: string];

/** The engine's manager, recording the two import calls before passing them on. */
function recordingManager(manager: TournamentManager, calls: Call[]): TournamentManager {
  return new Proxy(manager, {
    get(target, key, receiver) {
      const value = Reflect.get(target, key, receiver);
      if (key !== 'addPreRegistration' && key !== 'addEntriesToDiscipline') return value;
      return (entries: Entry[], disciplineId: string) => {
        calls.push([key, entries, disciplineId]);
        return (value as (e: Entry[], d: string) => Promise<void>).call(target, entries, disciplineId);
      };
    },
  });
}

interface Setup {
  disciplines?: [string, DisciplineEntryType][];
  enabledDbs?: string[];
  target?: ImportTarget;
}

describe('app-import-entries-dialog', () => {
  let tournament: EngineTournament;
  let disciplineIds: string[];
  let calls: Call[];
  let close: ReturnType<typeof vi.fn>;
  let dialogResult: EntryImportResult | undefined;

  async function setup({ disciplines = [['Singles', 'single']], enabledDbs = [FED], target = 'check-in' }: Setup = {}) {
    tournament = await new EngineTournament(`zel:import-${Math.random()}`).create();
    disciplineIds = [];
    for (const [name, type] of disciplines) {
      const d = await tournament.manager.addDisciplineWithStage(
        name,
        name.slice(0, 1),
        'Round 1',
        type,
        'swiss',
        { ...buildDefaultStageOptions(), numPlayersPerTeam: type === 'byp' ? 2 : 1 },
        {},
      );
      disciplineIds.push(d._id);
    }
    calls = [];
    dialogResult = undefined;
    close = vi.fn((result?: EntryImportResult) => (dialogResult = result));
    const manager = recordingManager(tournament.manager, calls);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: MAT_DIALOG_DATA, useValue: { target } },
        { provide: MatDialogRef, useValue: { close } },
        {
          provide: TournamentService,
          useValue: { reader: tournament.reader, manager, tournamentId: tournament.tournamentId },
        },
        { provide: UserSettingsService, useValue: { enabledPlayerDBs: signal(enabledDbs) } },
        {
          provide: PlayerDbLoaderService,
          useValue: {
            players$: new BehaviorSubject(enabledDbs.length ? [anna, tom] : []),
            load: async () => [anna, tom],
            getPlayer: (_source: string, id: string) => records.get(id),
          },
        },
        {
          provide: DbPlayerSearchService,
          useValue: {
            source: signal(createSearchSource({ id: 'db-players', items: [] })),
            loaded: signal(true),
            noDatabaseCommand: CommandSearchItem.fromData('no-database', 'link_off', 'Without Database', 'muted'),
          },
        },
      ],
    });
    useKitTexts({ en: texts });
    const fixture = TestBed.createComponent(ImportEntriesDialogComponent);
    await fixture.whenStable();
    return { fixture, dialog: fixture.componentInstance, el: fixture.nativeElement as HTMLElement };
  }

  afterEach(() => vi.restoreAllMocks());

  const q = (el: HTMLElement, id: string) => el.querySelector<HTMLElement>(`[data-testid="${id}"]`);
  const button = (el: HTMLElement, id: string) => q(el, id)?.querySelector('button') as HTMLButtonElement | null;
  async function click(fixture: ComponentFixture<unknown>, target: HTMLElement | null) {
    expect(target).not.toBeNull();
    target!.click();
    await fixture.whenStable();
  }
  async function typeText(fixture: ComponentFixture<unknown>, text: string) {
    const area = q(fixture.nativeElement, 'import-text') as HTMLTextAreaElement;
    area.value = text;
    area.dispatchEvent(new Event('input'));
    await fixture.whenStable();
  }
  const file = (name: string, content: Uint8Array | string) => {
    const bytes = typeof content === 'string' ? new TextEncoder().encode(content) : content;
    return { name, arrayBuffer: async () => bytes.slice().buffer as ArrayBuffer };
  };
  const chips = (row: Element) =>
    Array.from(row.querySelectorAll('[data-testid="review-issue"] .issue-text')).map((c) => c.textContent);

  it('imports pasted text: issue chips, Import disabled by a blocking row, then one manager call', async () => {
    const { fixture, dialog, el } = await setup();
    expect(button(el, 'import-next')?.disabled).toBe(true);
    await typeText(fixture, 'Anna Meier\nBerg, Tom / Jo Kurz\n<img src=x onerror=alert(1)>\nanna meier');
    expect(button(el, 'import-next')?.disabled).toBe(false);
    await click(fixture, button(el, 'import-next'));
    expect(dialog.view()).toBe('review');

    const rows = Array.from(el.querySelectorAll('.import-row'));
    expect(rows.map((r) => [r.querySelector('[data-testid="review-player"] .name')?.textContent, chips(r)])).toEqual([
      ['Anna Meier', []],
      ['Tom Berg', ['Teams are not allowed in this discipline']],
      ['<img src=x onerror=alert(1)>', []],
      ['Anna Meier', ['Duplicate']],
    ]);
    expect(el.querySelector('img')).toBeNull();
    expect(rows[0].querySelector('.db-id')?.textContent).toBe('(D-1234)');
    expect(rows[2].querySelector('[data-testid="review-no-db"]')).not.toBeNull();
    expect(rows.map((r) => r.classList.contains('excluded'))).toEqual([false, true, false, true]);

    // Including the team line blocks the import until it is excluded again.
    const include = (row: Element) => row.querySelector<HTMLInputElement>('[data-testid="review-include"]')!;
    await click(fixture, include(rows[1]));
    expect(button(el, 'import-next')?.disabled).toBe(true);
    await click(fixture, include(el.querySelectorAll('.import-row')[1]));
    expect(button(el, 'import-next')?.disabled).toBe(false);

    await click(fixture, button(el, 'import-next'));
    expect(close).toHaveBeenCalledTimes(1);
    const free = tournament.reader;
    expect(dialogResult?.target).toBe('check-in');
    expect(dialogResult?.disciplineId).toBe(disciplineIds[0]);
    expect(dialogResult?.units.map((u) => u.map((e) => e.type))).toEqual([['player'], ['player_name']]);

    await applyEntryImport(TestBed.inject(TournamentService).manager, dialogResult!);
    expect(calls.map(([method, entries, id]) => [method, entries.length, id])).toEqual([
      ['addEntriesToDiscipline', 2, disciplineIds[0]],
    ]);
    expect(free.entriesByDiscipline(disciplineIds[0]).map((e) => e._id)).toContain('F1');
  });

  it('walks input, mapping and review with Next and Back', async () => {
    const { fixture, dialog, el } = await setup();
    await click(fixture, q(el, 'import-tab-csv'));
    expect(button(el, 'import-next')?.disabled).toBe(true);
    await dialog.loadFile(file('players.csv', 'Name;Verein\nAnna Meier;SV Köln\nTom Berg;FC\n'));
    await fixture.whenStable();
    expect(dialog.view()).toBe('mapping');
    expect(dialog.hasHeader()).toBe(true);
    const select = (i: number) => q(el, `mapping-column-${i}`) as HTMLSelectElement;
    expect([select(0).value, select(1).value]).toEqual(['fullName:0', 'club:0']);

    // With no name column Next is disabled; choosing one column's value resets the other holding it.
    select(0).value = 'ignore:0';
    select(0).dispatchEvent(new Event('change'));
    await fixture.whenStable();
    expect(button(el, 'import-next')?.disabled).toBe(true);
    select(0).value = 'club:0';
    select(0).dispatchEvent(new Event('change'));
    await fixture.whenStable();
    expect(dialog.mapping().map((m) => m.field)).toEqual(['club', 'ignore']);
    select(1).value = 'fullName:0';
    select(1).dispatchEvent(new Event('change'));
    await fixture.whenStable();

    await click(fixture, button(el, 'import-next'));
    expect(dialog.view()).toBe('review');
    expect(Array.from(el.querySelectorAll('[data-testid="review-player"] .name')).map((n) => n.textContent)).toEqual([
      'SV Köln',
      'FC',
    ]);
    await click(fixture, button(el, 'import-back'));
    expect(dialog.view()).toBe('mapping');
    await click(fixture, button(el, 'import-back'));
    expect(dialog.view()).toBe('input');
    expect(q(el, 'import-file-name')?.textContent).toBe('players.csv');
    await click(fixture, button(el, 'import-remove-file'));
    expect(dialog.table()).toBeNull();
    expect(button(el, 'import-next')?.disabled).toBe(true);

    // From a text review Back returns to the input.
    await click(fixture, q(el, 'import-tab-text'));
    await typeText(fixture, 'Anna Meier');
    await click(fixture, button(el, 'import-next'));
    expect(dialog.view()).toBe('review');
    await click(fixture, button(el, 'import-back'));
    expect(dialog.view()).toBe('input');
  });

  it.each([
    ['an empty file', new Uint8Array(), 'No rows found in file bad.csv'],
    ['a file of blank lines', '\n \r\n;;\n', 'No rows found in file bad.csv'],
    ['a binary file', new Uint8Array([0x50, 0x4b, 3, 4, 0, 0, 0, 0, 0x14, 0, 6, 0]), 'Not a text file: bad.csv'],
  ])('keeps the input view for %s, with a log line', async (_case, bytes, line) => {
    const { fixture, dialog, el } = await setup();
    const warn = vi.spyOn(AppLogger.get('ImportEntriesDialogComponent'), 'warn');
    await click(fixture, q(el, 'import-tab-csv'));
    await dialog.loadFile(file('bad.csv', bytes));
    await fixture.whenStable();
    expect(warn).toHaveBeenCalledWith(line);
    expect(dialog.view()).toBe('input');
    expect(dialog.table()).toBeNull();
    expect(button(el, 'import-next')?.disabled).toBe(true);
    expect(close).not.toHaveBeenCalled();
  });

  it('refuses a file of too many rows and pasted text of too many lines, naming the limit', async () => {
    const { fixture, dialog, el } = await setup();
    await click(fixture, q(el, 'import-tab-csv'));
    await dialog.loadFile(file('huge.csv', 'Anna Meier,SV\n'.repeat(10_001)));
    await fixture.whenStable();
    expect(dialog.view()).toBe('input');
    expect(dialog.table()).toBeNull();
    expect(q(el, 'import-refusal')?.textContent?.trim()).toBe(
      'The list has 10,001 rows. At most 10,000 rows can be imported at once: split it into smaller lists.',
    );
    await click(fixture, q(el, 'import-tab-text'));
    dialog.text.set(Array.from({ length: 10_001 }, (_, i) => `Player ${i}`).join('\n'));
    await fixture.whenStable();
    dialog.next();
    await fixture.whenStable();
    expect(dialog.view()).toBe('input');
    expect(q(el, 'import-refusal')?.textContent).toContain('10,001 rows');
    expect(q(el, 'import-text')?.getAttribute('maxlength')).toBe('2000000');
  });

  it('reads a file with an unbalanced quote to the end', async () => {
    const { fixture, dialog } = await setup();
    await dialog.loadFile(file('open.csv', 'Name\nAnna Meier\n"Tom Berg\nEva Lind\n'));
    await fixture.whenStable();
    expect(dialog.view()).toBe('mapping');
    expect(dialog.table()?.rows).toEqual([['Name'], ['Anna Meier'], ['Tom Berg\nEva Lind']]);
  });

  it('keeps Import disabled for an id that is not found until the player is unlinked', async () => {
    const { fixture, dialog, el } = await setup();
    await typeText(fixture, '#D-9999 Anna Meier\n#d-2345');
    await click(fixture, button(el, 'import-next'));
    const rows = () => Array.from(el.querySelectorAll<HTMLElement>('.import-row'));
    expect(rows().map(chips)).toEqual([['Please resolve the database link first'], []]);
    expect(q(rows()[0] as HTMLElement, 'link-id-not-found')?.textContent).toBe('ID "D-9999" not found');
    expect(rows()[1].querySelector('.name')?.textContent).toBe('Tom Berg');
    await click(fixture, (rows()[0] as HTMLElement).querySelector<HTMLInputElement>('[data-testid="review-include"]'));
    expect(button(el, 'import-next')?.disabled).toBe(true);

    await click(fixture, q(rows()[0] as HTMLElement, 'link-unlink')!.querySelector('button'));
    expect(rows().map(chips)).toEqual([[], []]);
    expect(button(el, 'import-next')?.disabled).toBe(false);
    await click(fixture, button(el, 'import-next'));
    expect(dialogResult?.units.map((u) => u.map((e) => e._id))).toEqual([[expect.any(String)], ['F2']]);
    expect(dialogResult?.units[0][0]).toMatchObject({ type: 'player_name', name: 'Anna Meier' });
    expect(dialog.view()).toBe('review');
  });

  it('asks for the discipline when there are several, and checks team lines against it', async () => {
    const { fixture, el } = await setup({
      disciplines: [
        ['Singles', 'single'],
        ['Doubles', 'byp'],
      ],
      target: 'pre-registration',
    });
    await typeText(fixture, 'Anna Meier / Tom Berg\nEva Lind');
    await click(fixture, button(el, 'import-next'));
    expect(q(el, 'import-select-discipline')?.textContent?.trim()).toBe('Please choose the discipline to import into.');
    expect(button(el, 'import-next')?.disabled).toBe(true);
    const select = q(el, 'import-discipline') as HTMLSelectElement;
    select.value = disciplineIds[1];
    select.dispatchEvent(new Event('change'));
    await fixture.whenStable();
    expect(Array.from(el.querySelectorAll('.import-row')).map(chips)).toEqual([
      [],
      ["This discipline needs teams (separate players with '/')"],
    ]);
    await click(fixture, button(el, 'import-next'));
    expect(dialogResult).toEqual({
      target: 'pre-registration',
      disciplineId: disciplineIds[1],
      units: [[expect.objectContaining({ _id: 'F1' }), expect.objectContaining({ _id: 'F2' }), expect.anything()]],
    });
    await applyEntryImport(TestBed.inject(TournamentService).manager, dialogResult!);
    expect(calls.map(([m, e, d]) => [m, e.map((x) => x._id), d])).toEqual([
      ['addPreRegistration', ['F1', 'F2', teamId(['F1', 'F2'])], disciplineIds[1]],
    ]);
    expect(tournament.reader.preRegistrationsByDiscipline(disciplineIds[1]).map((p) => p.entryId)).toEqual([
      teamId(['F1', 'F2']),
    ]);
  });

  it('leaves linking off without an enabled database, ids still looked up', async () => {
    const { fixture, dialog, el } = await setup({ enabledDbs: [] });
    const box = q(el, 'import-link-db') as HTMLInputElement;
    expect([box.checked, box.disabled]).toEqual([false, true]);
    expect(dialog.linkDb()).toBe(false);
    await typeText(fixture, 'Anna Meier\n#F2');
    await click(fixture, button(el, 'import-next'));
    const rows = Array.from(el.querySelectorAll('.import-row'));
    expect(rows.map((r) => r.querySelector('[data-testid="review-no-db"]') !== null)).toEqual([true, true]);
  });

  it('writes nothing on Cancel', async () => {
    const { fixture, el } = await setup();
    await typeText(fixture, 'Anna Meier');
    await click(fixture, button(el, 'import-next'));
    await click(fixture, button(el, 'import-cancel'));
    expect(close).toHaveBeenCalledWith();
    expect(calls).toEqual([]);
    expect(tournament.reader.entriesByDiscipline(disciplineIds[0])).toEqual([]);
  });
});

describe('EntryImportDialogLauncher', () => {
  const result: EntryImportResult = {
    target: 'check-in',
    disciplineId: 'd1',
    units: [[{ _id: 'a', type: 'player_name', name: 'A' }], [{ _id: 'b', type: 'player_name', name: 'B' }]],
  };

  function launcher(closed: EntryImportResult | undefined, fail = false) {
    const calls: Call[] = [];
    const record = (method: string) => async (entries: Entry[], disciplineId: string) => {
      calls.push([method, entries, disciplineId]);
      if (fail) throw new Error('late check-in');
    };
    const open = vi.fn(() => ({ afterClosed: () => of(closed) }));
    TestBed.configureTestingModule({
      providers: [
        { provide: MatDialog, useValue: { open } },
        {
          provide: TournamentService,
          useValue: {
            manager: {
              addPreRegistration: record('addPreRegistration'),
              addEntriesToDiscipline: record('addEntriesToDiscipline'),
            },
          },
        },
      ],
    });
    return { calls, open, launcher: TestBed.inject(EntryImportDialogLauncher) };
  }

  it.each<[string, EntryImportResult | undefined, Call[]]>([
    ['stores the units in one call', result, [['addEntriesToDiscipline', result.units.flat(), 'd1']]],
    [
      'stores pre-registrations in one call',
      { ...result, target: 'pre-registration' },
      [['addPreRegistration', result.units.flat(), 'd1']],
    ],
    ['stores nothing after Cancel', undefined, []],
  ])('%s', async (_case, closed, expected) => {
    const { calls, open, launcher: l } = launcher(closed);
    await l.open(closed?.target ?? 'check-in');
    expect(open).toHaveBeenCalledWith(
      ImportEntriesDialogComponent,
      expect.objectContaining({ data: { target: closed?.target ?? 'check-in' } }),
    );
    expect(calls).toEqual(expected);
  });

  it('logs a refused import', async () => {
    const { launcher: l } = launcher(result, true);
    const error = vi.spyOn(AppLogger.get('EntryImportDialogLauncher'), 'error').mockImplementation(() => undefined);
    await expect(l.open('check-in')).resolves.toBe(false);
    expect(error).toHaveBeenCalledWith('Error importing entries', expect.any(Error));
  });
});
