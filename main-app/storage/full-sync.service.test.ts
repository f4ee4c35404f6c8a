import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting, type TestRequest } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import type { TournamentMeta } from '@zel/engine';

import { FullSyncService, ZelLocalConflictError, type TournamentSyncResponse } from './full-sync.service';
import { OnlineStateService } from './online-state.service';
import type { StoredTransaction } from './stored-transaction';
import { SyncState } from './sync-state';
import { chain, freshIndexedDb, loadTestEngine, storageProviders, tx } from './testing/helpers';
import { TournamentDbService } from './tournament-db.service';

const B = 'https://backend.test';
const LIST = `${B}/table_soccer/tournaments/sync/tournament-list`;
const one = (id: string) => `${B}/table_soccer/tournaments/sync/tournament/${encodeURIComponent(id)}`;

let http: HttpTestingController;
let db: TournamentDbService;
let sync: FullSyncService;
let state: SyncState;

const meta = (id: string) => ({ _id: id, name: id, hash: 'h' }) as unknown as TournamentMeta;

/** Stores a tournament with a summary row and the transactions `0..n-1`. */
async function tournament(id: string, n: number, prefix = 'i'): Promise<StoredTransaction[]> {
  const rows = await db.saveTournament(id, chain(id, n, prefix));
  await db.saveTournamentMeta(meta(id), n - 1, `${prefix}${n - 1}`);
  return rows;
}

/** A row as another machine stored it. */
function remote(t: string, number: number, internalId: string, basedOn: string | null, deleted: 0 | 1 = 0) {
  return {
    ...tx(t, number, internalId, basedOn),
    _rev: '1-' + 'a'.repeat(64),
    sync: { timestamp: 1, deleted, userId: 'u1', machineId: 'other' },
  } as StoredTransaction;
}

/** Waits until a request to `url` is open and returns it. */
async function next(url: string): Promise<TestRequest> {
  for (let i = 0; i < 200; ++i) {
    const open = http.match(url);
    if (open.length > 0) return open[0];
    await new Promise((r) => setTimeout(r, 5));
  }
  return http.expectOne(url);
}

/** The JSON a request sent as its body (the long bodies go as JSON blobs). */
async function sent(request: TestRequest): Promise<unknown> {
  const body = request.request.body;
  if (!(body instanceof Blob)) return body;
  expect(body.type).toBe('application/json');
  const text = await new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error);
    reader.readAsText(body);
  });
  return JSON.parse(text);
}

function answer(request: TestRequest, body: Partial<TournamentSyncResponse> | unknown): void {
  request.flush(body as object);
}

beforeAll(loadTestEngine);

beforeEach(() => {
  freshIndexedDb();
  storageProviders();
  TestBed.configureTestingModule({ providers: [provideHttpClient(), provideHttpClientTesting()] });
  http = TestBed.inject(HttpTestingController);
  db = TestBed.inject(TournamentDbService);
  sync = TestBed.inject(FullSyncService);
  state = TestBed.inject(SyncState);
});

afterEach(async () => {
  http.verify();
  await db.close();
  TestBed.resetTestingModule();
});

describe('FullSyncService requests', () => {
  it('lists each stored tournament with a live row as "<latest _id>:<count>", sorted by id', async () => {
    await tournament('zel:b', 3);
    await tournament('zel:a', 2);
    await tournament('zel:gone', 2);
    await db.deleteAllTransactions('zel:gone');
    await db.saveTournament('zel:noMeta', chain('zel:noMeta', 1));
    const run = sync.performSync();
    const request = await next(LIST);
    expect(request.request.method).toBe('POST');
    expect(request.request.headers.get('auth')).toBe('true');
    expect(request.request.headers.has('Authorization')).toBe(false);
    expect(await sent(request)).toEqual([`${tx('zel:a', 1, 'i1', 'i0')._id}:2`, `${tx('zel:b', 2, 'i2', 'i1')._id}:3`]);
    answer(request, []);
    await run;
  });

  it('reports every row in index order, numbered by position; a deleted 3′ comes last', async () => {
    const T = 'zel:summary';
    await tournament(T, 4);
    const forked = remote(T, 3, 'i3x', 'i2', 1);
    await db.saveAllTransactionsFromSync([forked]);
    await db.saveTournament(T, [tx(T, 4, 'i4', 'i3')]);
    const run = sync.syncTournament(T);
    const request = await next(one(T));
    expect(request.request.headers.get('auth')).toBe('true');
    const body = (await sent(request)) as Array<Record<string, unknown>>;
    expect(body.map((s) => [s['id'], s['number'], s['deleted'], s['basedOn']])).toEqual([
      ['i0', 0, 0, null],
      ['i1', 1, 0, 'i0'],
      ['i2', 2, 0, 'i1'],
      ['i3', 3, 0, 'i2'],
      ['i4', 4, 0, 'i3'],
      ['i3x', 5, 1, 'i2'],
    ]);
    expect(body[5]['rev']).toBe(forked._rev);
    answer(request, { newTransactions: [], missingTransactions: [] });
    await run;
  });

  it('stores the new rows and uploads the missing ones whole, with the machine id', async () => {
    const T = 'zel:upload';
    const local = await tournament(T, 3);
    const run = sync.syncTournament(T);
    answer(await next(one(T)), { newTransactions: [remote(T, 3, 'r3', 'i2')], missingTransactions: ['i1', 'i2'] });
    const upload = await next(one(T) + '/missing');
    expect(upload.request.headers.get('auth')).toBe('true');
    expect(await sent(upload)).toEqual({ machineId: '', transactions: [local[1], local[2]] });
    upload.flush(null);
    await run;
    expect((await db.getTransactions(T)).map((r) => r.internalId)).toEqual(['i0', 'i1', 'i2', 'r3']);
  });

  // Whether the stored log changed decides whether the open tournament has to be reopened.
  it.each([
    ['nothing to do', 0, [], [], false],
    ['only uploads (a tournament the service lacks)', 0, [], ['i0', 'i1', 'i2'], false],
    ['a row stored here already in that revision', 1, [], [], false],
    ['a new row', 0, ['r3'], [], true],
    ['a stored row in another revision', 2, [], [], true],
  ])('answers whether the stored log changed: %s', async (_case, resend, fresh, missing, changed) => {
    const T = 'zel:changed';
    const local = await tournament(T, 3);
    // resend 1: the stored row 2 as it is; resend 2: the same row in a new revision.
    const again = resend === 0 ? [] : [{ ...local[2], _rev: resend === 1 ? local[2]._rev : '2-' + 'c'.repeat(64) }];
    const run = sync.syncTournament(T);
    answer(await next(one(T)), {
      newTransactions: [...again, ...fresh.map(() => remote(T, 3, 'r3', 'i2'))],
      missingTransactions: missing,
    });
    if (missing.length > 0) (await next(one(T) + '/missing')).flush(null);
    expect(await run).toBe(changed);
  });

  it('brings a tournament this machine lacks with an empty list', async () => {
    const T = 'zel:fresh';
    const run = sync.syncTournament(T);
    const request = await next(one(T));
    expect(await sent(request)).toEqual([]);
    answer(request, { newTransactions: [remote(T, 0, 'r0', null), remote(T, 1, 'r1', 'r0')], missingTransactions: [] });
    await run;
    expect((await db.getTransactions(T)).length).toBe(2);
  });

  it('encodes the tournament id as one path segment', async () => {
    const run = sync.syncTournament('../x?y');
    const request = await next(`${B}/table_soccer/tournaments/sync/tournament/..%2Fx%3Fy`);
    answer(request, { newTransactions: [], missingTransactions: [] });
    await run;
  });
});

describe('FullSyncService answers from the service', () => {
  it('drops rows of another tournament or with a wrong _id, and stores the rest', async () => {
    const T = 'zel:mine';
    await tournament(T, 1);
    await tournament('zel:other', 1);
    const good = remote(T, 1, 'r1', 'i0');
    const foreign = remote('zel:other', 1, 'x1', 'i0');
    const wrongKey = { ...remote(T, 2, 'r2', 'r1'), _id: 'zel:other:0000000002:r2' };
    const run = sync.syncTournament(T);
    answer(await next(one(T)), { newTransactions: [foreign, good, wrongKey], missingTransactions: [] });
    await run;
    expect((await db.getTransactions(T)).map((r) => r.internalId)).toEqual(['i0', 'r1']);
    expect((await db.getTransactions('zel:other')).map((r) => r.internalId)).toEqual(['i0']);
  });

  it.each([
    ['no object', 'text'],
    ['no missing list', { newTransactions: [] }],
    ['rows not a list', { newTransactions: {}, missingTransactions: [] }],
    [
      'a row without revision',
      { newTransactions: [{ ...remote('zel:bad', 1, 'r1', 'i0'), _rev: 5 }], missingTransactions: [] },
    ],
  ])('fails on a wrongly shaped answer (%s), storing nothing', async (_case, body) => {
    const T = 'zel:bad';
    await tournament(T, 1);
    const run = sync.syncTournament(T);
    answer(await next(one(T)), body);
    await expect(run).rejects.toThrow(/Tournament answer/);
    expect((await db.getTransactions(T)).length).toBe(1);
    expect(state.isSyncing()).toBe(false);
  });

  it('fails a full run on a tournament list that is not a list of ids', async () => {
    const run = sync.performSync();
    answer(await next(LIST), [1, 2]);
    await expect(run).rejects.toThrow('Tournament list answer: expected a list of ids');
    expect(state.lastFullSync()).toBeUndefined();
  });
});

describe('FullSyncService conflicts', () => {
  it('uploads nothing when received rows break the chain, and goes on with the next tournament', async () => {
    await tournament('zel:a', 3);
    await tournament('zel:b', 2);
    const run = sync.performSync();
    answer(await next(LIST), ['zel:a', 'zel:b']);
    // A competing transaction 2 from the service: the merged log forks.
    answer(await next(one('zel:a')), {
      newTransactions: [remote('zel:a', 2, 'f2', 'i1')],
      missingTransactions: ['i2'],
    });
    answer(await next(one('zel:b')), { newTransactions: [], missingTransactions: [] });
    await run;
    expect(http.match(one('zel:a') + '/missing')).toEqual([]);
    expect(state.lastFullSync()).toBeInstanceOf(Date);
  });

  it('checks the log as the answer leaves it: a received deletion of a local row beside its replacement is no fork', async () => {
    await tournament('zel:c', 3);
    const run = sync.syncTournament('zel:c');
    answer(await next(one('zel:c')), {
      newTransactions: [
        { ...remote('zel:c', 2, 'i2', 'i1', 1), _rev: '2-' + 'b'.repeat(64) },
        remote('zel:c', 2, 'r2', 'i1'),
      ],
      missingTransactions: [],
    });
    await run;
    expect((await db.getTransactions('zel:c')).map((r) => r.internalId)).toEqual(['i0', 'i1', 'r2']);
  });

  it('turns 409 on upload into ZelLocalConflictError: a single run fails, a full run goes on', async () => {
    await tournament('zel:a', 2);
    const single = sync.syncTournament('zel:a');
    answer(await next(one('zel:a')), { newTransactions: [], missingTransactions: ['i1'] });
    (await next(one('zel:a') + '/missing')).flush({}, { status: 409, statusText: 'Conflict' });
    await expect(single).rejects.toBeInstanceOf(ZelLocalConflictError);
    await expect(single).rejects.toThrow('Conflict detected, skipping tournament');

    const full = sync.performSync();
    answer(await next(LIST), ['zel:a']);
    answer(await next(one('zel:a')), { newTransactions: [], missingTransactions: ['i1'] });
    (await next(one('zel:a') + '/missing')).flush({}, { status: 409, statusText: 'Conflict' });
    await full;
    expect(state.lastFullSync()).toBeInstanceOf(Date);
    expect(state.isSyncing()).toBe(false);
  });

  it('passes other upload failures on and ends the full run without lastFullSync', async () => {
    await tournament('zel:a', 2);
    const full = sync.performSync();
    answer(await next(LIST), ['zel:a', 'zel:b']);
    answer(await next(one('zel:a')), { newTransactions: [], missingTransactions: ['i1'] });
    (await next(one('zel:a') + '/missing')).flush({}, { status: 500, statusText: 'Server Error' });
    await expect(full).rejects.toMatchObject({ status: 500 });
    expect(http.match(one('zel:b'))).toEqual([]);
    expect(state.lastFullSync()).toBeUndefined();
    expect(state.isSyncing()).toBe(false);
  });
});

describe('FullSyncService state', () => {
  it.each([
    [3, false],
    [11, true],
  ])('with %i tournaments to synchronise: progress up to the count, progress view %s', async (count, view) => {
    const ids = Array.from({ length: count }, (_, i) => `zel:t${String(i).padStart(2, '0')}`);
    const seen: Array<[number, number, boolean]> = [];
    const run = sync.performSync();
    answer(await next(LIST), ids);
    for (const id of ids) {
      const request = await next(one(id));
      seen.push([state.fullSyncProgress(), state.fullSyncProgressMax(), state.initialSyncRunning()]);
      answer(request, { newTransactions: [], missingTransactions: [] });
    }
    await run;
    expect(seen).toEqual(ids.map((_, i) => [i + 1, count, view]));
    expect(state.initialSyncRunning()).toBe(false);
  });

  it('keeps isSyncing while any of overlapping runs goes on', async () => {
    const full = sync.performSync();
    const single = sync.syncTournament('zel:x');
    const listRequest = await next(LIST);
    const singleRequest = await next(one('zel:x'));
    expect(state.isSyncing()).toBe(true);
    answer(singleRequest, { newTransactions: [], missingTransactions: [] });
    await single;
    expect(state.isSyncing()).toBe(true);
    answer(listRequest, []);
    await full;
    expect(state.isSyncing()).toBe(false);
  });

  it('sets lastFullSync only when a full run succeeds; a failed single run clears isSyncing', async () => {
    const failed = sync.performSync();
    (await next(LIST)).flush(null, { status: 503, statusText: 'Unavailable' });
    await expect(failed).rejects.toMatchObject({ status: 503 });
    expect(state.lastFullSync()).toBeUndefined();

    const single = sync.syncTournament('zel:x');
    (await next(one('zel:x'))).error(new ProgressEvent('error'));
    await expect(single).rejects.toBeTruthy();
    expect(state.isSyncing()).toBe(false);
    expect(state.lastFullSync()).toBeUndefined();

    const ok = sync.performSync();
    answer(await next(LIST), []);
    await ok;
    expect(state.lastFullSync()).toBeInstanceOf(Date);
  });

  it('runs on going online and on a trigger only while online; a tournament trigger runs at once', async () => {
    const online = TestBed.inject(OnlineStateService);
    state.triggerFullSync();
    expect(http.match(LIST)).toEqual([]);
    online.setOnline();
    answer(await next(LIST), []);
    await new Promise((r) => setTimeout(r, 0));
    state.triggerFullSync();
    answer(await next(LIST), []);
    online.setOffline();
    state.triggerFullTournamentSync('zel:x');
    answer(await next(one('zel:x')), { newTransactions: [], missingTransactions: [] });
    await new Promise((r) => setTimeout(r, 20));
  });
});
