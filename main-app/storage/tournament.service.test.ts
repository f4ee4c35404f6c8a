import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  PersistenceService,
  TournamentRepos,
  buildDefaultStageOptions,
  type Transaction,
  type TournamentState,
} from '@zel/engine';

import {
  AppReloader,
  ConfirmationPort,
  ConflictResolutionPort,
  FastSyncPort,
  WizzardRegistry,
  type ConflictResolutionResult,
} from './ports';
import type { StoredTransaction } from './stored-transaction';
import { SyncState } from './sync-state';
import { chain, freshIndexedDb, loadTestEngine, storageProviders } from './testing/helpers';
import { TournamentDbService } from './tournament-db.service';
import { TournamentConflictError, TournamentNotInDatabaseError } from './tournament-errors';
import { TournamentLoaderService } from './tournament-loader.service';
import { NOT_INITIALIZED, SAVE_ERROR_DIALOG, TournamentService } from './tournament.service';
import { UNSAVED_TRANSACTIONS_KEY } from './unsaved-transactions';

const T = 'zel:serviceTourn01';

let router: {
  url: string;
  events: Subject<unknown>;
  navigate: ReturnType<typeof vi.fn>;
  navigateByUrl: ReturnType<typeof vi.fn>;
};
let confirm: ReturnType<typeof vi.fn>;
let reload: ReturnType<typeof vi.fn>;
let push: ReturnType<typeof vi.fn>;
let resolveConflict: ReturnType<typeof vi.fn>;
let settingsUrl: string | undefined;
let db: TournamentDbService;
let service: TournamentService;
let user$: ReturnType<typeof storageProviders>['user$'];

function configure(): void {
  ({ user$ } = storageProviders());
  TestBed.configureTestingModule({
    providers: [
      { provide: Router, useValue: router },
      { provide: ConfirmationPort, useValue: { confirm } },
      { provide: AppReloader, useValue: { reload } },
      { provide: FastSyncPort, useValue: { emitNewTransactions: push } },
      { provide: ConflictResolutionPort, useValue: { resolveConflict } },
      {
        provide: WizzardRegistry,
        useValue: { getSettingsUrl: () => settingsUrl, getBeforePreliminaryHook: () => undefined },
      },
    ],
  });
  db = TestBed.inject(TournamentDbService);
  service = TestBed.inject(TournamentService);
}

/** Changes less than 100 ms apart form one transaction: tests that want two wait in between. */
const pause = (ms = 150) => new Promise((resolve) => setTimeout(resolve, ms));

/** Waits past the change batch (100 ms) and the catch-up (50 ms) and every save they start. */
const settle = async (ms = 200) => {
  await new Promise((resolve) => setTimeout(resolve, ms));
  await vi.waitFor(async () => expect(await quiet()).toBe(true));
};
const quiet = async () => service['savesInFlight'].size === 0;

const stored = async (id = T) => (await db.getTransactions(id)).map((r) => r.name);

/** A transaction continuing the stored log of `id`, as another machine would write it. */
async function foreignTransaction(id: string, name: string): Promise<StoredTransaction> {
  const store = new TournamentRepos(id, false);
  const other = new PersistenceService(store, { manualMode: true });
  try {
    other.loadTournament((await db.getTransactions(id)) as Transaction[]);
    other.prepareTransaction('REMOTE');
    other.writer.updateTournament(id, { name });
    const [transaction] = other.createTransaction();
    return {
      ...transaction,
      _rev: '1-remote',
      sync: { timestamp: 1, deleted: 0, userId: 'anonymous', machineId: 'other' },
    };
  } finally {
    other.destroy();
    store.destroy();
  }
}

/** A stored tournament with a name change after its creation. */
async function storedTournament(id = T): Promise<void> {
  await service.newTournament({ id });
  service.enableAutosave();
  await pause();
  await service.manager.updateTournament({ name: 'Stored' });
  await settle();
  await service.destroy();
}

beforeAll(loadTestEngine);

beforeEach(() => {
  freshIndexedDb();
  localStorage.clear();
  router = {
    url: '/',
    events: new Subject(),
    navigate: vi.fn(async () => true),
    navigateByUrl: vi.fn(async () => true),
  };
  confirm = vi.fn(async () => false);
  reload = vi.fn();
  push = vi.fn(async () => undefined);
  resolveConflict = vi.fn(async (): Promise<ConflictResolutionResult> => ({ action: 'cancel' }));
  settingsUrl = undefined;
  configure();
});

afterEach(async () => {
  await service.destroy();
  await db.close();
  vi.restoreAllMocks();
});

describe('TournamentService: new tournaments and autosave', () => {
  it.each([
    ['abc', 'zel:abc'],
    ['zel:kept', 'zel:kept'],
    ['QVR123', 'QVR123'],
  ])('opens the tournament %s as %s', async (given, id) => {
    await service.newTournament({ id: given });
    expect(service.tournamentId).toBe(id);
    expect(service.manager.tournamentId).toBe(id);
  });

  it('makes an id when none is given and fails every face while nothing is open', async () => {
    expect(() => service.reader).toThrow(NOT_INITIALIZED);
    expect(service.tournamentId).toBe('');
    await service.newTournament();
    expect(service.tournamentId).toMatch(/^zel:[0-9A-Za-z]{13}$/);
  });

  it('stores nothing for a created tournament left without a further change', async () => {
    await service.newTournament({ id: T });
    service.enableAutosave();
    await settle();
    await service.destroy();
    expect(await db.getTransactionCount(T)).toBe(0);
    expect(push).not.toHaveBeenCalled();
  });

  it('stores every transaction once a second exists and pushes the stored rows', async () => {
    await service.newTournament({ id: T, wizzard: 'ravk-challenger' });
    service.enableAutosave();
    await pause();
    await service.manager.updateTournament({ name: 'Cup' });
    await settle();
    expect(await stored()).toEqual(['CREATE_TOURNAMENT', 'UPDATE_TOURNAMENT']);
    const rows = push.mock.calls.flatMap(([, list]) => list as StoredTransaction[]);
    expect(rows.map((r) => r.number)).toEqual([0, 1]);
    expect(service.reader.tournamentById(T).wizzard).toBe('ravk-challenger');
  });

  it('stores a change made at once after the creation, within the 100 ms of a batch', async () => {
    await service.newTournament({ id: T });
    service.enableAutosave();
    await service.manager.updateTournament({ name: 'Named at once' });
    await settle();
    expect(await stored()).toEqual(['CREATE_TOURNAMENT', 'UPDATE_TOURNAMENT']);
    await service.destroy();
    await service.loadTournament(T);
    expect(service.reader.tournamentById(T).name).toBe('Named at once');
  });

  it('stores the last batch on destroy even when it closes within 100 ms of the change', async () => {
    await storedTournament();
    await service.loadTournament(T);
    service.enableAutosave();
    await service.manager.updateTournament({ name: 'Last second' });
    service.disableAutosave();
    await service.destroy();
    expect(await stored()).toEqual(['CREATE_TOURNAMENT', 'UPDATE_TOURNAMENT', 'UPDATE_TOURNAMENT']);
    expect(service.tournamentId).toBe('');
  });
});

describe('TournamentService: failed saves', () => {
  it('opens the save-error dialog, keeps the transactions and stores them first with the next save', async () => {
    await storedTournament();
    await service.loadTournament(T);
    service.enableAutosave();
    const save = vi.spyOn(db, 'saveTournament').mockRejectedValueOnce(new Error('disk full'));
    confirm.mockResolvedValueOnce(true);
    await service.manager.updateTournament({ name: 'One' });
    await settle();
    expect(confirm).toHaveBeenCalledWith({ ...SAVE_ERROR_DIALOG, messageParams: { error: 'disk full' } });
    expect(reload).toHaveBeenCalledTimes(1);
    expect(service.unsavedTransactions.map((t) => t.number)).toEqual([2]);
    expect(JSON.parse(localStorage.getItem(UNSAVED_TRANSACTIONS_KEY)!)).toMatchObject([
      { userId: 'anonymous', tournamentId: T, transactions: [{ number: 2 }] },
    ]);
    await service.manager.updateTournament({ name: 'Two' });
    await settle();
    expect(save.mock.calls.at(-1)![1].map((t) => t.number)).toEqual([2, 3]);
    expect(await stored()).toHaveLength(4);
    expect(service.unsavedTransactions).toEqual([]);
    expect(localStorage.getItem(UNSAVED_TRANSACTIONS_KEY)).toBeNull();
  });

  it('keeps failed saves under their own user and tournament', async () => {
    await storedTournament();
    await service.loadTournament(T);
    service.enableAutosave();
    const failing = vi.spyOn(db, 'saveTournament').mockRejectedValue(new Error('disk full'));
    await service.manager.updateTournament({ name: 'Anonymous change' });
    await settle();
    service.disableAutosave();
    await service.destroy();
    failing.mockRestore();
    // Another user's tournament of the same id does not take them.
    user$.next({ _id: 'user-2' });
    await vi.waitFor(() => expect(db.currentUserId).toBe('user-2'));
    await storedTournament();
    expect(await stored()).toEqual(['CREATE_TOURNAMENT', 'UPDATE_TOURNAMENT']);
    // Another tournament of the same user neither stores nor pushes them.
    user$.next(null);
    await vi.waitFor(() => expect(db.currentUserId).toBe('anonymous'));
    push.mockClear();
    await storedTournament('zel:otherTourn001');
    expect(push.mock.calls.flatMap(([, rows]) => (rows as StoredTransaction[]).map((r) => r.tournamentId))).toEqual([
      'zel:otherTourn001',
      'zel:otherTourn001',
    ]);
    expect(await stored()).toEqual(['CREATE_TOURNAMENT', 'UPDATE_TOURNAMENT']);
    // Opening the tournament as its user stores them before loading it.
    await service.loadTournament(T);
    expect(service.reader.tournamentById(T).name).toBe('Anonymous change');
    expect(await stored()).toEqual(['CREATE_TOURNAMENT', 'UPDATE_TOURNAMENT', 'UPDATE_TOURNAMENT']);
  });

  it('keeps failed saves over a restart through local storage', async () => {
    await storedTournament();
    await service.loadTournament(T);
    service.enableAutosave();
    vi.spyOn(db, 'saveTournament').mockRejectedValue(new Error('disk full'));
    await service.manager.updateTournament({ name: 'Before the crash' });
    await settle();
    await service.destroy();
    vi.restoreAllMocks();
    await db.close();
    TestBed.resetTestingModule();
    configure();
    await service.loadTournament(T);
    expect(service.reader.tournamentById(T).name).toBe('Before the crash');
    expect(await stored()).toHaveLength(3);
    expect(localStorage.getItem(UNSAVED_TRANSACTIONS_KEY)).toBeNull();
  });

  it('keeps the last batch in local storage when the page goes away within 100 ms of the change', async () => {
    await storedTournament();
    await service.loadTournament(T);
    service.enableAutosave();
    await service.manager.updateTournament({ name: 'Saved, then reloaded' });
    // Closing the batch starts autosave's save at once; the page may not live to see it end.
    window.dispatchEvent(new Event('pagehide'));
    const kept = JSON.parse(localStorage.getItem(UNSAVED_TRANSACTIONS_KEY) ?? '[]') as Array<{
      transactions: Transaction[];
    }>;
    expect(kept.flatMap((entry) => entry.transactions).map((t) => t.name)).toEqual(['UPDATE_TOURNAMENT']);
    await settle();
    await service.destroy();
    await db.close();
    TestBed.resetTestingModule();
    configure();
    await service.loadTournament(T);
    expect(service.reader.tournamentById(T).name).toBe('Saved, then reloaded');
  });

  it('stores pending changes before a reset and stops the reset when that fails', async () => {
    await storedTournament();
    await service.loadTournament(T);
    service.enableAutosave();
    await service.manager.updateTournament({ name: 'Kept?' });
    const save = vi.spyOn(db, 'saveTournament').mockRejectedValueOnce(new Error('disk full'));
    const cut = vi.spyOn(db, 'deleteTransactionAfter');
    await expect(service.resetTournamentToVersion(0)).rejects.toThrow('disk full');
    expect(cut).not.toHaveBeenCalled();
    save.mockRestore();
    await service.resetTournamentToVersion(1);
    expect(cut).toHaveBeenCalledWith(T, 1);
    expect((await db.getTransactions(T, { includeDeleted: true })).map((r) => [r.number, r.sync.deleted])).toEqual([
      [0, 0],
      [1, 0],
      [2, 1],
    ]);
    expect(router.navigateByUrl).toHaveBeenLastCalledWith('/' + T);
  });
});

describe('TournamentService: catch-up from the database', () => {
  it('replays a transaction stored for the open tournament about 50 ms later, not one of another', async () => {
    await storedTournament();
    await storedTournament('zel:otherTourn001');
    await service.loadTournament(T);
    service.enableAutosave();
    const since = vi.spyOn(db, 'getTransactionsSince');
    await db.saveAllTransactionsFromSync([await foreignTransaction('zel:otherTourn001', 'Elsewhere')]);
    await db.saveAllTransactionsFromSync([await foreignTransaction(T, 'From sync')]);
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(since).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(service.reader.tournamentById(T).name).toBe('From sync'));
    expect(since.mock.calls.map(([id]) => id)).toEqual([T]);
    expect(service.persistence.changeHandler.lastTransactionNumber).toBe(2);
  });

  it('forks the log instead of logging a pending local change after an incoming one', async () => {
    await storedTournament();
    await service.loadTournament(T);
    service.enableAutosave();
    const incoming = await foreignTransaction(T, 'Remote');
    await service.manager.updateTournament({ name: 'Local' });
    await db.saveAllTransactionsFromSync([incoming]);
    // The catch-up runs before the local batch closes; its replay closes it first, fails, reloads.
    await vi.waitFor(() => expect(router.navigateByUrl).toHaveBeenCalledWith('/' + T));
    const rows = await db.getTransactions(T);
    expect(rows.map((r) => r.number)).toEqual([0, 1, 2, 2]);
    expect(rows.filter((r) => r.number === 2).map((r) => r.basedOn)).toEqual([rows[1].internalId, rows[1].internalId]);
    // Opening it again hands the fork to the conflict dialog.
    await expect(service.loadTournament(T)).rejects.toThrow('Tournament conflict resolution cancelled');
    expect(resolveConflict).toHaveBeenCalledWith(
      expect.objectContaining({ errorDetail: 'GAP-IN-TRANSACTION-NUMBERS' }),
    );
  });

  it.each([
    ['ignores a tournament closed meanwhile', NOT_INITIALIZED + ' (closed)', false],
    ['reloads on any other failure', 'database gone', true],
  ])('%s', async (_case, message, reloads) => {
    await storedTournament();
    await service.loadTournament(T);
    vi.spyOn(db, 'getTransactionsSince').mockRejectedValueOnce(new Error(message));
    await db.saveAllTransactionsFromSync([await foreignTransaction(T, 'x')]);
    await new Promise((resolve) => setTimeout(resolve, 150));
    expect(router.navigateByUrl.mock.calls.length > 0).toBe(reloads);
    expect(service.tournamentId).toBe(reloads ? '' : T);
  });
});

describe('TournamentService: reload requests', () => {
  it('reloads the open tournament when synchronisation asks for it, and only then', async () => {
    await storedTournament();
    await service.loadTournament(T);
    const sync = TestBed.inject(SyncState);
    sync.requestTournamentReload('zel:otherTourn001');
    await settle(50);
    expect(router.navigateByUrl).not.toHaveBeenCalled();
    sync.requestTournamentReload(T);
    await vi.waitFor(() => expect(router.navigateByUrl).toHaveBeenCalledWith('/' + T));
    expect(service.tournamentId).toBe('');
  });
});

describe('TournamentLoaderService', () => {
  let loader: TournamentLoaderService;
  beforeEach(() => {
    loader = TestBed.inject(TournamentLoaderService);
  });

  it('fails for a tournament with only deleted transactions', async () => {
    await storedTournament();
    await db.deleteAllTransactions(T);
    const failure = loader.loadTournament(T);
    await expect(failure).rejects.toBeInstanceOf(TournamentNotInDatabaseError);
    await expect(loader.loadTournament(T)).rejects.toThrow(`Tournament ${T} not in database`);
  });

  it('hands a gap to the conflict dialog; cancelling lands on /list', async () => {
    await db.saveTournament(T, [...chain(T, 2), ...chain(T, 4).slice(3)]);
    await expect(loader.loadTournament(T, { resolveConflicts: true })).rejects.toThrow(
      'Tournament conflict resolution cancelled',
    );
    expect(resolveConflict).toHaveBeenCalledWith(
      expect.objectContaining({
        tournamentId: T,
        errorDetail: 'GAP-IN-TRANSACTION-NUMBERS',
        lastValidTransactionNumber: 1,
      }),
    );
    expect(router.navigate).toHaveBeenCalledWith(['/list']);
  });

  it('refuses a broken chain without conflict resolution and loads it when forced, reporting the error', async () => {
    await storedTournament();
    const rows = await db.getTransactions(T);
    await db.saveTournament(T, [{ ...rows[1], internalId: 'fork', _id: `${T}:0000000001:fork` }]);
    const refused = await loader.loadTournament(T).catch((error: unknown) => error);
    expect(refused).toBeInstanceOf(TournamentConflictError);
    expect((refused as TournamentConflictError).error.errorDetail).toBe('GAP-IN-TRANSACTION-NUMBERS');
    const loaded = await loader.loadTournament(T, { forceLoad: true });
    expect(loaded.error?.errorDetail).toBe('GAP-IN-TRANSACTION-NUMBERS');
    expect(loaded.reader.tournamentById(T).name).toBe('Stored');
    loaded.destroy();
  });

  it('loads the transactions the conflict dialog keeps', async () => {
    await storedTournament();
    const rows = await db.getTransactions(T);
    await db.saveTournament(T, [{ ...rows[1], internalId: 'fork', _id: `${T}:0000000001:fork` }]);
    resolveConflict.mockResolvedValueOnce({ action: 'resolved', transactions: [rows[1], rows[0]] });
    const loaded = await loader.loadTournament(T, { resolveConflicts: true });
    expect(loaded.error?.errorDetail).toBe('GAP-IN-TRANSACTION-NUMBERS');
    expect(loaded.persistence.changeHandler.lastInternalId).toBe(rows[1].internalId);
    loaded.destroy();
  });
});

describe('TournamentNavigator', () => {
  const go = () => router.navigateByUrl.mock.calls.map(([url, extras]) => [url, extras.replaceUrl]);

  it.each<[TournamentState, boolean, string | undefined, string]>([
    ['planned', false, undefined, `/${T}/settings`],
    ['planned', false, '/challenger/settings', `/${T}/challenger/settings`],
    ['check-in', false, undefined, `/${T}/entries/check-in`],
    ['pre-registration', false, undefined, `/${T}/entries/pre-registration`],
    ['running', true, undefined, `/${T}/active`],
    ['running', false, undefined, `/${T}/d1/s1/main`],
    ['ready', true, undefined, `/${T}/active`],
    ['finished', true, undefined, `/${T}/d1/s1/main`],
    ['cancelled', false, undefined, `/${T}/d1/s1/main`],
  ])('sends a %s tournament (initial %s, wizard page %s) to %s', async (state, initial, wizardUrl, url) => {
    settingsUrl = wizardUrl;
    await service.newTournament({ id: T, wizzard: wizardUrl ? 'ravk-challenger' : undefined });
    await service.manager.updateTournament({ state });
    await service.navigate.toTournament('d1', 's1', { initial });
    expect(go()).toEqual([[url, true]]);
  });

  it('reports an unknown state or tournament and navigates nowhere; refuses an unknown view', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    await service.newTournament({ id: T });
    // A state no engine writes (a damaged or foreign file): the navigator must not trust the type.
    await service.manager.updateTournament({ state: 'weird' as TournamentState });
    await expect(service.navigate.toTournament('d1', 's1')).resolves.toBe(false);
    expect(errors).toHaveBeenCalledWith('Unreachable case: "weird"');
    expect(() => service.navigate.toDisciplineView('d1', 's1', 'bracket' as never)).toThrow(
      'Unreachable case: "bracket"',
    );
    await service.navigate.toEntries();
    await service.navigate.toCourts();
    expect(go()).toEqual([
      [`/${T}/entries/check-in`, true],
      [`/${T}/courts`, true],
    ]);
  });
});

describe('TournamentService: compound operations', () => {
  it('switches automatic announcement to manual before starting a later stage of a discipline', async () => {
    await service.newTournament({ id: T });
    const m = service.manager;
    await m.updateTournamentSettings({ matchAnnouncement: 'automatic' });
    const discipline = await m.addDisciplineWithStage(
      'Singles',
      'S',
      'Swiss',
      'single',
      'swiss',
      buildDefaultStageOptions(),
      {},
    );
    await m.addStage('KO', 'elimination', {}, buildDefaultStageOptions(), [discipline._id]);
    const [first, second] = service.reader.stagesByDiscipline(discipline._id);
    const start = vi.spyOn(m, 'startStages').mockResolvedValue(undefined);
    await service.startStages([first._id]);
    expect(service.reader.tournamentById(T).options?.matchAnnouncement).toBe('automatic');
    await service.startStages([second._id]);
    expect(service.reader.tournamentById(T).options?.matchAnnouncement).toBe('manual');
    expect(start).toHaveBeenCalledWith([second._id], { skipGroupCreation: false });
  });

  it.each([
    ['without a wizard: the chosen stages start together', undefined, ['start d1-s,d2-s {"skipGroupCreation":true}']],
    [
      'with a wizard: every stage is checked, then each started through the check-in finish',
      'ravk-challenger',
      ['check d1-s', 'check d2-s', 'finish d1-s false', 'finish d2-s false'],
    ],
    [
      'with a wizard, the second discipline short of entries: none starts',
      'ravk-challenger',
      ['check d1-s', 'check d2-s', 'error Not enough entries'],
    ],
  ])('starts all latest planned stages %s', async (title, wizzard, expected) => {
    await service.newTournament({ id: T, wizzard });
    const m = service.manager;
    const ids: string[] = [];
    for (const name of ['d1', 'd2']) {
      const discipline = await m.addDisciplineWithStage(
        name,
        name,
        name,
        'single',
        'swiss',
        buildDefaultStageOptions(),
        {},
      );
      ids.push(service.reader.stagesByDiscipline(discipline._id)[0]._id);
    }
    const label = (id: string) => (id === ids[0] ? 'd1-s' : 'd2-s');
    const calls: string[] = [];
    vi.spyOn(service, 'startStages').mockImplementation(async (stageIds, options) => {
      calls.push(`start ${stageIds.map(label).join(',')} ${JSON.stringify(options)}`);
    });
    const short = title.includes('short of entries') ? ids[1] : undefined;
    vi.spyOn(service, 'checkPrerequisitesForNextStage').mockImplementation((id) => {
      calls.push(`check ${label(id)}`);
      if (id === short) throw new Error('Not enough entries');
      return true;
    });
    vi.spyOn(service, 'finishCheckInForStage').mockImplementation(async (id, navigate) => {
      calls.push(`finish ${label(id)} ${navigate}`);
    });
    await service
      .startChosenStages('all', { skipGroupCreation: true })
      .catch((e: Error) => calls.push(`error ${e.message}`));
    expect(calls).toEqual(expected);
  });

  it('closes the waiting batch before the snapshot, so a transaction number covers its changes', async () => {
    await storedTournament();
    await service.loadTournament(T);
    service.enableAutosave();
    const numbers: number[] = [];
    const sub = service.streams.transactionStream.subscribe((t) => numbers.push(t.number));
    await service.manager.updateTournament({ name: 'Within the batch' });
    const dump = service.getDump();
    expect(dump.transactionNumber).toBe(2);
    expect(dump.tournaments[0]).toMatchObject({ name: 'Within the batch' });
    await settle();
    sub.unsubscribe();
    // the batch became one transaction, announced once and stored by autosave
    expect(numbers).toEqual([2]);
    expect(await stored()).toEqual(['CREATE_TOURNAMENT', 'UPDATE_TOURNAMENT', 'UPDATE_TOURNAMENT']);
  });

  it('makes the snapshot with the application version and sport', async () => {
    await service.newTournament({ id: T });
    expect(service.getDump()).toMatchObject({ tournamentId: T, appVersion: '3.0.0+9', sport: 'table_soccer' });
  });
});
