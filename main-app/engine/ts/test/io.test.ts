import { readFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { afterEach, describe, expect, it } from 'vitest';

import {
  EngineError,
  LegacyExportConverter,
  PersistenceService,
  PublicTournamentExport,
  TournamentImporter,
  TournamentRepos,
  isLegacyTournamentExport,
  playedMatchRows,
  type LegacyTournamentExport,
} from '../../dist/index.mjs';

const legacyCup = (): LegacyTournamentExport =>
  JSON.parse(readFileSync(new URL('../../test/data/io/legacy_cup.json', import.meta.url), 'utf8'));

const open: Array<{ persistence: PersistenceService }> = [];
afterEach(() => {
  for (const { persistence } of open.splice(0)) {
    persistence.destroy();
    persistence.store.destroy();
  }
});

// Every `hash` recomputed the way the web application does: SHA-1 of JSON.stringify.
function checkHashes(value: unknown): number {
  if (Array.isArray(value)) return value.reduce((n: number, v) => n + checkHashes(v), 0);
  if (!value || typeof value !== 'object') return 0;
  let n = 0;
  const record = value as Record<string, unknown>;
  if ('hash' in record) {
    const { hash, ...rest } = record;
    expect(hash).toBe(
      createHash('sha1')
        .update(Buffer.from(JSON.stringify(rest), 'latin1'))
        .digest('hex'),
    );
    n++;
  }
  for (const v of Object.values(record)) n += checkHashes(v);
  return n;
}

describe('legacy import through the facade', () => {
  it('recognises, converts and imports a legacy file as one IMPORT_TOURNAMENT transaction', () => {
    const legacy = legacyCup();
    expect(isLegacyTournamentExport(legacy)).toBe(true);
    expect(isLegacyTournamentExport({ transactions: [] })).toBe(false);
    const shape = new LegacyExportConverter().convert(legacy, { state: 'finished' });
    expect(shape.state).toBe('finished');
    expect(shape.courts.map((c) => c.number)).toEqual([1, 2]);
    expect(checkHashes(shape)).toBeGreaterThan(20);

    const imported = new TournamentImporter().import(shape);
    open.push(imported);
    expect(imported.tournamentId).toBe('legacy-cup-2019');
    expect(imported.transactions.map((t) => [t.name, t.number])).toEqual([['IMPORT_TOURNAMENT', 0]]);
    const reader = imported.persistence.reader as unknown as Record<string, (...a: unknown[]) => unknown>;
    expect((reader.roundById('ko-third') as { name: string }).name).toBe('THIRD_PLACE');

    // The next operation continues the chain after the import.
    imported.persistence.prepareTransaction('NEXT');
    imported.persistence.writer.addCourts([{ _id: 'table-c', number: 3, name: '3' }]);
    const [next] = imported.persistence.createTransaction();
    expect(next.number).toBe(1);
    expect(next.basedOn).toBe(imported.transactions[0].internalId);

    // The export of the imported store, hashed as the web application would hash it.
    const exported = new PublicTournamentExport(imported.persistence.store).createExport('legacy-cup-2019');
    expect(exported.version).toBe(21);
    expect(checkHashes(exported)).toBeGreaterThan(20);
    const rows = playedMatchRows(exported);
    expect(Object.keys(rows).sort()).toEqual(['ko-m1', 'ko-m2', 'ko-m3']);
    expect(rows['ko-m1'].roundName).toBe('SEMI');
    expect((rows['ko-m1'].leftEntry as { _id: string })._id).toBe('dan');
  });

  it('refuses broken files with the engine error and creates no store', () => {
    const legacy = { ...legacyCup(), mode: 'ladder' };
    expect(() => new LegacyExportConverter().convert(legacy)).toThrowError(
      expect.objectContaining({ name: 'Error', message: 'Unknown mode: ladder' }),
    );
    const shape = new LegacyExportConverter().convert({ ...legacyCup(), nameType: 'dyp' });
    let error: unknown;
    try {
      new TournamentImporter().import(shape);
    } catch (e) {
      error = e;
    }
    expect(error).toBeInstanceOf(EngineError);
    expect((error as Error).message).toBe('Team entry ann has no players; export version too old for import');
  });

  it('exports a store without changing it, twice with the same hashes', () => {
    const repos = new TournamentRepos('zel:ioFacade00001');
    const persistence = new PersistenceService(repos, { manualMode: true });
    open.push({ persistence });
    persistence.writer.addTournament({ _id: 'zel:ioFacade00001', name: 'Cup', state: 'running', options: {} });
    const before = repos.dump('', '');
    const a = new PublicTournamentExport(repos).createExport('zel:ioFacade00001');
    const b = PublicTournamentExport.fromSnapshot(before);
    expect(a).toEqual(b);
    expect(a.options.hash).toHaveLength(40);
    expect(repos.dump('', '').tournaments).toEqual(before.tournaments);
  });
});
