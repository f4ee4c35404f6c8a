import { TestBed } from '@angular/core/testing';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { AppLogger } from '@zel/engine';

import { ExternalPlayerDbService } from './external-player-db.service';
import { UserDBService } from './user-db.service';
import {
  COUCH_URL,
  FlakyClientFactory,
  loadTestEngine,
  playerDbProviders,
  remoteDb,
  until,
} from '../testing/memory-db';

beforeAll(loadTestEngine);

const RAVK = 'playerdb-table_soccer-ravk';

afterEach(async () => {
  TestBed.inject(ExternalPlayerDbService).stopAllReplications();
  await TestBed.inject(UserDBService).initializeUserDb(null);
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

describe('ExternalPlayerDbService', () => {
  it('pulls the databases of the named organisations and lists their records without design documents', async () => {
    const { factory, session } = playerDbProviders({
      organizations: [{ id: 'ravk', group: 'ravk', playerDatabase: RAVK }],
    });
    const remote = remoteDb(factory.space, `${COUCH_URL}/${RAVK}`);
    await remote.bulkDocs([
      { _id: '17', firstName: 'Rika', lastName: 'Lund' },
      { _id: '_design/search', views: {} },
    ]);
    const service = TestBed.inject(ExternalPlayerDbService);
    const updates: string[] = [];
    service.update$.subscribe((name) => updates.push(name));
    session.users.next({ _id: 'ab-1', groups: ['ravk'] });
    await until(() => factory.opened.includes(RAVK), 'the federation database');
    const federation = (names: string[]) => names.filter((name) => name.includes('playerdb-'));
    expect(federation(factory.opened)).toEqual([RAVK]);
    expect(federation(factory.remotes)).toEqual([`${COUCH_URL}/${RAVK}`]);
    await until(() => updates.length >= 2, 'the first pull');
    expect(updates.every((name) => name === RAVK)).toBe(true);
    expect(await service.getPlayers(RAVK)).toEqual([{ _id: '17', firstName: 'Rika', lastName: 'Lund', source: RAVK }]);

    // The same set again keeps the replication; an unknown name gives nothing.
    service.initializeDBs([RAVK, 'local']);
    expect(federation(factory.opened)).toEqual([RAVK]);
    const warn = vi.spyOn(AppLogger.get('ExternalPlayerDbService'), 'warn');
    expect(await service.getPlayers('playerdb-table_soccer-velkor')).toEqual([]);
    expect(warn).toHaveBeenCalledWith('Unknown player database', 'playerdb-table_soccer-velkor');
  });

  it('when the database client failed to load, asking for a database of the set opens the set again', async () => {
    const factory = new FlakyClientFactory();
    factory.failing = true;
    const { session } = playerDbProviders({
      organizations: [{ id: 'ravk', group: 'ravk', playerDatabase: RAVK }],
      factory,
    });
    await remoteDb(factory.space, `${COUCH_URL}/${RAVK}`).bulkDocs([
      { _id: '17', firstName: 'Rika', lastName: 'Lund' },
    ]);
    vi.spyOn(AppLogger.get('UserDBService'), 'error').mockImplementation(() => undefined);
    const error = vi.spyOn(AppLogger.get('ExternalPlayerDbService'), 'error').mockImplementation(() => undefined);
    const warn = vi.spyOn(AppLogger.get('ExternalPlayerDbService'), 'warn');
    const service = TestBed.inject(ExternalPlayerDbService);
    session.users.next({ _id: 'ab-1', groups: ['ravk'] });
    await until(() => error.mock.calls.length > 0, 'the failed load');
    expect(error).toHaveBeenCalledExactlyOnceWith(
      'The database client could not be loaded',
      new Error('Failed to fetch dynamically imported module'),
    );
    expect(factory.opened).not.toContain(RAVK);
    factory.failing = false;
    const loads = factory.loads;

    // A name outside the set tries nothing.
    expect(await service.getPlayers('playerdb-table_soccer-velkor')).toEqual([]);
    expect(factory.loads).toBe(loads);
    // two askers at once: the second waits for the first one's opening (no "Unknown player database")
    await Promise.all([service.getPlayers(RAVK), service.getPlayers(RAVK)]);
    expect(factory.loads).toBe(loads + 1);
    expect(factory.opened.filter((name) => name === RAVK)).toEqual([RAVK]);
    await until(async () => (await service.getPlayers(RAVK)).length === 1, 'the first pull');
    expect(warn).toHaveBeenCalledExactlyOnceWith('Unknown player database', 'playerdb-table_soccer-velkor');
    expect(factory.loads).toBe(loads + 1);
  });

  it('follows the signed-in user: signed out, no database is replicated', async () => {
    const { session, factory } = playerDbProviders({
      organizations: [{ id: 'ravk', group: 'ravk', playerDatabase: RAVK }],
    });
    const service = TestBed.inject(ExternalPlayerDbService);
    session.users.next({ _id: 'ab-1', groups: ['ravk'] });
    await until(() => factory.opened.includes(RAVK), 'the federation database');
    session.users.next(null);
    await until(async () => (await service.getPlayers(RAVK)).length === 0 && !hasActive(service), 'stopping');
  });
});

function hasActive(service: ExternalPlayerDbService): boolean {
  return (service as unknown as { active: Map<string, unknown> }).active.size > 0;
}
