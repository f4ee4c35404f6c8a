import { TestBed } from '@angular/core/testing';
import { BehaviorSubject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { buildDefaultStageOptions, type Transaction } from '@zel/engine';
import { TournamentService } from '../../../storage';
import { loadTestEngine } from '../../../storage/testing';
import { EngineTournament } from '../../display/testing';
import { DebugActionsComponent } from './debug-actions.component';
import { provideKitTesting } from '../../../ui-kit/testing';
import { DebugDatabaseComponent, snapshotCollections } from './debug-database.component';
import { COLUMNS_KEY_PREFIX } from './debug-table';
import { DebugTransactionsComponent, TRANSACTION_SEARCH_DELAY_MS } from './debug-transactions.component';

const snapshot = {
  tournamentId: 'zel:t1',
  transactionNumber: 3,
  entries: [
    { name: 'Anna', _id: 'e1', zeta: 2, alpha: 'x' },
    { _id: 'e2', name: 'Tom', alpha: null },
  ],
  matches: [],
};

function render<T>(component: new () => T, tournament: object) {
  TestBed.configureTestingModule({
    providers: [provideKitTesting(), { provide: TournamentService, useValue: tournament }],
  });
  const fixture = TestBed.createComponent(component);
  fixture.detectChanges();
  const root = fixture.nativeElement as HTMLElement;
  const click = (selector: string) => {
    (root.querySelector(selector) as HTMLElement).click();
    fixture.detectChanges();
  };
  return { fixture, root, click };
}

describe('database tab', () => {
  beforeEach(() => localStorage.clear());

  it('lists the snapshot collections with their counts and shows the first', () => {
    expect(snapshotCollections(snapshot).map((c) => c.name)).toEqual(['entries', 'matches']);
    const { root } = render(DebugDatabaseComponent, { getDump: () => snapshot });
    expect(
      Array.from(root.querySelectorAll('.collection')).map((b) => b.textContent!.replace(/\s+/g, ' ').trim()),
    ).toEqual(['entries 2', 'matches 0']);
    expect(Array.from(root.querySelectorAll('th')).map((th) => th.textContent!.trim())).toEqual([
      '_id',
      'name',
      'alpha',
      'zeta',
    ]);
    expect(Array.from(root.querySelectorAll('tbody tr:nth-child(2) td')).map((td) => td.textContent)).toEqual([
      'e2',
      'Tom',
      'null',
      '—',
    ]);
    expect(root.querySelector('.column-picker')!.textContent!.trim()).toBe('Columns (4/4)');
    expect(root.querySelector('.row-count')!.textContent!.trim()).toBe('2 / 2');
  });

  it('hides every column to the message, stores the choice, and Reset removes it', () => {
    const { fixture, root, click } = render(DebugDatabaseComponent, { getDump: () => snapshot });
    click('.column-picker');
    for (let i = 0; i < 4; i++) {
      (root.querySelectorAll('.picker-item input')[i] as HTMLInputElement).click();
      fixture.detectChanges();
    }
    expect(root.querySelector('.no-columns')!.textContent!.trim()).toBe(
      'No columns visible. Use the column picker to choose which fields to show.',
    );
    expect(localStorage.getItem(COLUMNS_KEY_PREFIX + 'entries')).toBe('[]');
    expect(root.querySelector('.column-picker')!.textContent!.trim()).toBe('Columns (0/4)');
    click('.reset-columns');
    expect(localStorage.getItem(COLUMNS_KEY_PREFIX + 'entries')).toBeNull();
    expect(root.querySelectorAll('th')).toHaveLength(4);
  });

  it('shows the clicked record as JSON indented by two; another collection drops it; a search without hits', () => {
    const { fixture, root, click } = render(DebugDatabaseComponent, { getDump: () => snapshot });
    click('tbody tr');
    expect(root.querySelector('.detail strong')!.textContent).toBe('Document');
    expect(root.querySelector('.detail pre')!.textContent).toBe(JSON.stringify(snapshot.entries[0], null, 2));
    click('.collection:nth-child(2)');
    expect(root.querySelector('.detail')).toBeNull();
    click('.collection:nth-child(1)');
    const search = root.querySelector('input.search') as HTMLInputElement;
    search.value = 'nobody';
    search.dispatchEvent(new Event('input'));
    fixture.detectChanges();
    expect(root.querySelector('.no-rows')!.textContent!.trim()).toBe('No rows.');
    expect(root.querySelector('.row-count')!.textContent!.trim()).toBe('0 / 2');
    click('.clear-search');
    expect(root.querySelectorAll('tbody tr')).toHaveLength(2);
  });

  it('sorts by a header click: up, down, then unsorted', () => {
    const { root, click } = render(DebugDatabaseComponent, { getDump: () => snapshot });
    const names = () => Array.from(root.querySelectorAll('tbody tr td:nth-child(2)')).map((td) => td.textContent);
    click('th:nth-child(2)');
    expect(root.querySelector('th .arrow')!.textContent).toBe('↑');
    click('th:nth-child(2)');
    expect(root.querySelector('th .arrow')!.textContent).toBe('↓');
    expect(names()).toEqual(['Tom', 'Anna']);
    click('th:nth-child(2)');
    expect(root.querySelector('th .arrow')).toBeNull();
    expect(names()).toEqual(['Anna', 'Tom']);
  });
});

describe('transactions tab', () => {
  const t = (number: number, name: string, change: string): Transaction =>
    ({
      tournamentId: 'zel:t1',
      timestamp: Date.UTC(2026, 9, 28, 12, 0, number),
      changes: [{ change, _id: `c${number}` }],
      format: 2,
      number,
      basedOn: number === 0 ? null : `i${number - 1}`,
      name,
      internalId: `i${number}`,
      _id: `zel:t1:${number}`,
    }) as Transaction;
  let log$: BehaviorSubject<Transaction[]>;
  let resets: number[];

  beforeEach(() => {
    vi.useFakeTimers();
    log$ = new BehaviorSubject([
      t(2, 'SAVE_RESULT', 'UPDATE_MATCH'),
      t(1, 'ADD_ENTRY', 'ADD_ENTRY'),
      t(0, 'CREATE', 'ADD_TOURNAMENT'),
    ]);
    resets = [];
  });
  afterEach(() => vi.useRealTimers());

  const tournament = () => ({
    getTransactions: () => log$,
    resetTournamentToVersion: async (n: number) => void resets.push(n),
  });

  it('searches the JSON case-sensitively 300 ms after the change is committed', () => {
    const { fixture, root } = render(DebugTransactionsComponent, tournament());
    const titles = () => Array.from(root.querySelectorAll('.transaction .title')).map((e) => e.textContent!.trim());
    expect(titles()).toEqual(['[2] SAVE_RESULT', '[1] ADD_ENTRY', '[0] CREATE']);
    const input = root.querySelector('input.search') as HTMLInputElement;
    input.value = 'ADD_';
    input.dispatchEvent(new Event('change'));
    vi.advanceTimersByTime(TRANSACTION_SEARCH_DELAY_MS - 1);
    fixture.detectChanges();
    expect(titles()).toHaveLength(3);
    vi.advanceTimersByTime(1);
    fixture.detectChanges();
    expect(titles()).toEqual(['[1] ADD_ENTRY', '[0] CREATE']);
    input.value = 'add_';
    input.dispatchEvent(new Event('change'));
    vi.advanceTimersByTime(TRANSACTION_SEARCH_DELAY_MS);
    fixture.detectChanges();
    expect(titles()).toEqual([]);
  });

  it('follows the log and resets to the selected version', async () => {
    const { fixture, root, click } = render(DebugTransactionsComponent, tournament());
    log$.next([t(3, 'NEW_ROUND', 'ADD_ROUND'), ...log$.value]);
    fixture.detectChanges();
    expect(root.querySelector('.transaction .title')!.textContent!.trim()).toBe('[3] NEW_ROUND');
    click('.transaction:nth-of-type(3)');
    expect(root.querySelector('.selected-transaction .name')!.textContent!.trim()).toBe('ADD_ENTRY');
    expect(root.querySelector('.change')!.textContent!.trim()).toBe('[1] ADD_ENTRY');
    click('.reset');
    await Promise.resolve();
    expect(resets).toEqual([1]);
  });
});

describe('actions tab', () => {
  beforeAll(loadTestEngine);
  let tournament: EngineTournament | undefined;
  beforeEach(() => vi.spyOn(console, 'log').mockImplementation(() => undefined));
  afterEach(() => {
    vi.restoreAllMocks();
    tournament?.persistence.destroy();
    tournament?.store.destroy();
    tournament = undefined;
  });

  /** "Open" and "Women" share the swiss stage of "Open"; its four players are in "Open". */
  async function sharedStage() {
    tournament = await new EngineTournament('zel:debugMove01').create();
    const { manager, reader } = tournament;
    const open = await manager.addDisciplineWithStage(
      'Open',
      'O',
      'Swiss',
      'single',
      'swiss',
      buildDefaultStageOptions(),
      {},
    );
    const players = ['p1', 'p2', 'p3', 'p4'].map((_id) => ({ _id, type: 'player' as const, firstName: _id }));
    await manager.addEntriesToDiscipline(players, open._id);
    const women = await manager.addDiscipline('Women', 'W', 'single');
    const stageId = reader.stagesByDiscipline(open._id)[0]._id;
    await manager.updateStage(stageId, { disciplineIds: [open._id, women._id] });
    return { open: open._id, women: women._id, stageId };
  }

  it('moves an entry into the other discipline of the shared stage; into its own discipline it does nothing', async () => {
    const { open, women, stageId } = await sharedStage();
    const move = vi.spyOn(tournament!.manager, 'moveEntryToDiscipline');
    const service = {
      reader: tournament!.reader,
      manager: tournament!.manager,
      tournamentId: tournament!.tournamentId,
    };
    const { fixture, root } = render(DebugActionsComponent, service);
    const choose = (selector: string, value: string) => {
      const select = root.querySelector(selector) as HTMLSelectElement;
      select.value = value;
      select.dispatchEvent(new Event('change'));
      fixture.detectChanges();
    };
    const clickMove = async () => {
      (root.querySelector('button.move') as HTMLButtonElement).click();
      await fixture.whenStable();
      fixture.detectChanges();
    };
    choose('select.entry', 'p1');
    expect(root.querySelector('.current')!.textContent!.trim()).toBe('Current Discipline: [O] Open');
    choose('select.discipline', open);
    await clickMove();
    expect(move).not.toHaveBeenCalled();
    expect((root.querySelector('select.entry') as HTMLSelectElement).value).toBe('p1');

    choose('select.discipline', women);
    await clickMove();
    expect(move).toHaveBeenCalledExactlyOnceWith('p1', women);
    expect(tournament!.reader.assignmentByEntryAndStageId('p1', stageId).disciplineId).toBe(women);
    expect(root.querySelector('.current')).toBeNull();
    expect((root.querySelector('select.discipline') as HTMLSelectElement).value).toBe('');
  });
});
