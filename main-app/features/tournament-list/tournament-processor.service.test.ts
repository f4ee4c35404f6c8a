import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { Subject, VirtualTimeScheduler } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger, loggerDisplayName, type LogObject } from '@zel/engine';

import { TournamentDbService, TournamentLoaderService, TournamentService, type LoadedTournament } from '../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../storage/testing';
import { buildTransactions, renames } from './testing/engine-fixtures';
import { PROCESS_SCHEDULER, TournamentProcessorService } from './tournament-processor.service';

const T = 'zel:processorTour1';

let db: TournamentDbService;
let processor: TournamentProcessorService;
/** The quiet time's clock: it moves only when a test lets it. */
let quiet: VirtualTimeScheduler;
let logs: string[] = [];

AppLogger.attachTransport((record: LogObject) => {
  if (record._meta.name === loggerDisplayName('TournamentProcessorService')) logs.push(String(record['0']));
});

/** Lets the quiet time pass and waits for every run it started to end. */
async function settle(): Promise<void> {
  quiet.flush();
  await processor.whenIdle();
}

beforeAll(loadTestEngine);

beforeEach(() => {
  freshIndexedDb();
  storageProviders();
  quiet = new VirtualTimeScheduler();
  TestBed.configureTestingModule({
    providers: [
      { provide: Router, useValue: { url: '/', events: new Subject(), navigate: vi.fn(async () => true) } },
      { provide: PROCESS_SCHEDULER, useValue: quiet },
    ],
  });
  db = TestBed.inject(TournamentDbService);
  processor = TestBed.inject(TournamentProcessorService);
  logs = [];
});

afterEach(async () => {
  await TestBed.inject(TournamentService).destroy();
  await db.close();
  vi.restoreAllMocks();
});

describe('TournamentProcessorService', () => {
  it('recomputes once for ten transactions stored within the quiet time, and frees the loaded store', async () => {
    const transactions = await buildTransactions(T, renames(9));
    expect(transactions).toHaveLength(10);
    const loader = TestBed.inject(TournamentLoaderService);
    const destroyed: LoadedTournament[] = [];
    const load = loader.loadTournament.bind(loader);
    vi.spyOn(loader, 'loadTournament').mockImplementation(async (id, options) => {
      const loaded = await load(id, options);
      const destroy = loaded.destroy;
      loaded.destroy = () => {
        destroyed.push(loaded);
        destroy();
      };
      return loaded;
    });

    // The quiet time does not pass between the stores.
    for (const transaction of transactions) await db.saveTournament(T, [transaction]);
    expect(loader.loadTournament).not.toHaveBeenCalled();
    await settle();

    expect(logs.filter((line) => line.startsWith('Processing '))).toEqual([
      'Processing 1 tournaments',
      'Processing tournament update for ' + T,
    ]);
    expect(loader.loadTournament).toHaveBeenCalledTimes(1);
    expect(loader.loadTournament).toHaveBeenCalledWith(T, { forceLoad: true });
    expect(destroyed).toHaveLength(1);
    const meta = await db.getTournamentMeta(T);
    expect(meta).toMatchObject({ _id: T, name: 'Name 9', lastTransactionNumber: 9, syncError: null });
    expect(meta?.lastTransactionId).toBe(transactions[9].internalId);
  });

  it('removes the summary once every transaction is flagged deleted', async () => {
    await db.saveTournament(T, await buildTransactions(T, renames(1)));
    await settle();
    expect(await db.getTournamentMeta(T)).toBeDefined();

    await db.deleteAllTransactions(T);
    await settle();

    expect(await db.getTournamentMeta(T)).toBeUndefined();
    expect(logs).toContain('Tournament not in db, deleting meta');
  });

  it('gives a tournament with a broken chain a summary carrying the chain error', async () => {
    const transactions = await buildTransactions(T, renames(3));
    // Number 2 is missing: the chain has a gap.
    await db.saveTournament(T, [transactions[0], transactions[1], transactions[3]]);
    await settle();

    const meta = await db.getTournamentMeta(T);
    expect(meta?.name).toBe('Name 3');
    expect(meta?.syncError).toBeTruthy();
    expect(meta?.lastTransactionNumber).toBe(3);
  });

  it('writes nothing and announces nothing when the summary did not change', async () => {
    await db.saveTournament(T, await buildTransactions(T, renames(1)));
    await settle();
    const announced: string[] = [];
    const subscription = db.metaUpdated$.subscribe((id) => announced.push(id));
    const put = vi.spyOn(db, 'saveTournamentMeta');

    await processor.processTournamentUpdate(T);

    expect(put).toHaveBeenCalledTimes(1);
    expect(announced).toEqual([]);
    subscription.unsubscribe();
  });

  it('uses the live manager of the open tournament instead of loading it', async () => {
    const service = TestBed.inject(TournamentService);
    await service.newTournament({ id: T });
    await service.manager.updateTournament({ name: 'Live' });
    const loader = TestBed.inject(TournamentLoaderService);
    vi.spyOn(loader, 'loadTournament');

    await processor.processTournamentUpdate(T);

    expect(loader.loadTournament).not.toHaveBeenCalled();
    expect((await db.getTournamentMeta(T))?.name).toBe('Live');
  });

  it('collects ids arriving during a run for the next run', async () => {
    const other = 'zel:processorTour2';
    const first = await buildTransactions(T);
    const second = await buildTransactions(other);
    const loader = TestBed.inject(TournamentLoaderService);
    const load = loader.loadTournament.bind(loader);
    let started!: () => void;
    const loading = new Promise<void>((resolve) => (started = resolve));
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    // The first run stays inside its load until the test lets it go on.
    vi.spyOn(loader, 'loadTournament').mockImplementationOnce(async (id, options) => {
      started();
      await held;
      return load(id, options);
    });
    await db.saveTournament(T, first);
    quiet.flush();
    await loading;
    expect(loader.loadTournament).toHaveBeenCalledWith(T, { forceLoad: true });
    // This arrives while the first run goes on.
    await db.saveTournament(other, second);
    quiet.flush();
    release();
    await processor.whenIdle();

    expect(logs.filter((line) => line.startsWith('Processing ') && line.endsWith('tournaments'))).toEqual([
      'Processing 1 tournaments',
      'Processing 1 tournaments',
    ]);
    expect((await db.listTournamentMeta()).map((m) => m._id).sort()).toEqual([T, other]);
  });

  it('logs other errors and goes on with the next tournament', async () => {
    const loader = TestBed.inject(TournamentLoaderService);
    vi.spyOn(loader, 'loadTournament').mockRejectedValueOnce(new Error('boom'));
    await expect(processor.processTournamentUpdate(T)).resolves.toBeUndefined();
    expect(logs).toContain('Error processing tournament update for ' + T);
  });
});
