import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  type EngineRecord,
  type Transaction,
  type TournamentModeId,
} from '@zel/engine';
import { TournamentDbService, type StoredTransaction } from '../../storage';
import { chain, freshIndexedDb, loadTestEngine, storageProviders } from '../../storage/testing';
import { TournamentExportService, uniqueFileNames } from './tournament-export.service';

type Rec = EngineRecord & Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any -- records of every kind, read field by field

beforeAll(loadTestEngine);

const work = mkdtempSync(join(tmpdir(), 'exports-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

/** A tournament played through the manager: one discipline of `mode`, every playable match given a result. */
async function playTournament(
  mode: TournamentModeId,
  entries: number,
  rounds: number,
): Promise<{ id: string; log: Transaction[] }> {
  const repos = new TournamentRepos('zel:exportTmp00001', false);
  const persistence = new PersistenceService(repos, { manualMode: true });
  const log: Transaction[] = [];
  try {
    const bootstrap = new TournamentManager('zel:exportTmp00001', persistence);
    const tournament = (await bootstrap.createTournament('table_soccer', { name: `${mode} cup` })) as Rec;
    const id = tournament['_id'] as string;
    const m = new TournamentManager(id, persistence);
    const step = async (run: () => Promise<unknown>) => {
      await run();
      log.push(...persistence.createTransaction());
    };
    await step(() => m.prepareForCheckIn(2));
    let discipline: Rec = {};
    await step(async () => {
      discipline = (await m.addDisciplineWithStage(
        'Open',
        'O',
        'Stage 1',
        'single',
        mode,
        buildDefaultStageOptions({}),
        {},
      )) as Rec;
    });
    const reader = persistence.reader as unknown as Rec;
    const stageId = (reader['stagesByDiscipline'](discipline['_id']) as Rec[])[0]['_id'] as string;
    const players = Array.from({ length: entries }, (_, i) => ({
      _id: `pl${String(i).padStart(2, '0')}`,
      type: 'player' as const,
      firstName: `First${i}`,
      lastName: `Last${i}`,
    }));
    await step(() => m.addEntriesToDiscipline(players, discipline['_id'] as string));
    await step(() => m.startStages([stageId], { skipGroupCreation: true }));
    for (let round = 1; round <= rounds; round++) {
      for (let guard = 0; guard < 100; guard++) {
        const playable = (reader['matchesByStage'](stageId) as Rec[]).find(
          (match) =>
            ['open', 'planned', 'running'].includes(match['state']) &&
            (match['entries'] as unknown[]).length === 2 &&
            (match['entries'] as unknown[]).every((side) => side !== null && side !== undefined),
        );
        if (!playable) break;
        await step(() => m.saveMatchResult(playable['_id'] as string, [[[7, guard % 5]]], true));
      }
      if (round < rounds) await step(() => m.newRound(stageId));
    }
    return { id, log };
  } finally {
    persistence.destroy();
    repos.destroy();
  }
}

describe('TournamentExportService', () => {
  let db: TournamentDbService;
  let exports: TournamentExportService;

  beforeEach(async () => {
    freshIndexedDb();
    storageProviders();
    TestBed.configureTestingModule({ providers: [provideRouter([])] });
    db = TestBed.inject(TournamentDbService);
    exports = TestBed.inject(TournamentExportService);
    await db.initializeDatabases();
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
  });
  afterEach(async () => {
    await db.close();
    vi.restoreAllMocks();
  });

  it('dumps the stored rows unchanged in number order, without deleted rows; it imports again with new revisions', async () => {
    const { id, log } = await playTournament('swiss', 4, 2);
    const stored = await db.saveTournament(id, log);
    const dump = await exports.exportDatabaseDump(id);
    expect(dump.transactions).toEqual([...stored].sort((a, b) => a.number - b.number));
    expect(dump.transactions.map((t) => t.number)).toEqual(log.map((_, i) => i));
    expect(dump.meta === undefined || dump.meta._id === id).toBe(true);
    expect(dump.name).toBe(dump.meta ? 'swiss cup' : 'tournament-dump');

    await db.deleteAllTransactions(id);
    const imported = await db.importTournamentFromDump(JSON.parse(JSON.stringify(dump)), true);
    const again = await exports.exportDatabaseDump(id);
    const core = (rows: StoredTransaction[]) => rows.map(({ _rev, sync, ...t }) => t);
    expect(core(again.transactions)).toEqual(core(dump.transactions));
    expect(again.transactions.map((t) => t._rev)).not.toEqual(dump.transactions.map((t) => t._rev));
    expect(imported).toHaveLength(log.length);
  });

  it('dumps an unknown or deleted tournament with no transactions under the name "tournament-dump"', async () => {
    expect(await exports.exportDatabaseDump('zel:nothingHere001')).toEqual({
      name: 'tournament-dump',
      transactions: [],
    });
    const rows = await db.saveTournament('zel:deletedOne0001', chain('zel:deletedOne0001', 3));
    await db.markTransactionsAsDeleted(rows);
    expect((await exports.exportDatabaseDump('zel:deletedOne0001')).transactions).toEqual([]);
  });

  it('dumps a broken chain as stored, while the loading exports fail with the loader errors', async () => {
    const broken = chain('zel:brokenChain001', 3);
    broken[2] = { ...broken[2], basedOn: 'elsewhere' };
    await db.saveTournament('zel:brokenChain001', broken);
    expect((await exports.exportDatabaseDump('zel:brokenChain001')).transactions.map((t) => t.basedOn)).toEqual([
      null,
      'i0',
      'elsewhere',
    ]);
    await expect(exports.exportTournament('zel:brokenChain001')).rejects.toMatchObject({
      name: 'TournamentConflictError',
    });
    await expect(exports.exportTournamentAsSportXML('zel:missingOne00001')).rejects.toThrow(
      'Tournament zel:missingOne00001 not in database',
    );
  });

  it('gives the public export of a stored tournament', async () => {
    const { id, log } = await playTournament('swiss', 4, 1);
    await db.saveTournament(id, log);
    const exported = (await exports.exportTournament(id)) as Rec;
    expect(exported['version']).toBe(21);
  });

  it.each<{ mode: TournamentModeId; entries: number; rounds: number; numbers: string[]; system: string }>([
    { mode: 'swiss', entries: 6, rounds: 3, numbers: ['1', '2', '3'], system: 'Schweizer System' },
    { mode: 'elimination', entries: 8, rounds: 1, numbers: ['19996', '19997', '19998', '19999'], system: 'KO-System' },
  ])('writes valid SportXML of a played $mode tournament', async ({ mode, entries, rounds, numbers, system }) => {
    const { id, log } = await playTournament(mode, entries, rounds);
    await db.saveTournament(id, log);
    const files = await exports.exportTournamentAsSportXML(id);
    expect(files.map((f) => f.filename)).toEqual(['Stage_1.xml']);
    const xml = files[0].data;
    expect(xml).toContain(`<disziplin name="Stage 1" system="${system}">`);
    expect([...xml.matchAll(/<runde no="(\d+)">/g)].map((m) => m[1])).toEqual(numbers);
    expect((xml.match(/<meldung /g) ?? []).length).toBe(entries);
    const file = join(work, `${mode}.xml`);
    writeFileSync(file, xml);
    execFileSync('xmllint', ['--noout', '--dtdvalid', resolve('features/print/sportxml/sport.dtd'), file], {
      stdio: 'pipe',
    });
  });
});

describe('uniqueFileNames', () => {
  it('adds _2, _3 before the extension to later documents of the same name', () => {
    expect(uniqueFileNames(['A', 'B', 'A', 'A', 'A_2'], '.xml')).toEqual([
      'A.xml',
      'B.xml',
      'A_2.xml',
      'A_3.xml',
      'A_2_2.xml',
    ]);
  });
});
