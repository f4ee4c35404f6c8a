/* eslint-disable @typescript-eslint/no-explicit-any -- the socket fake records and replays whatever the service sends, of any shape */
import { TestBed } from '@angular/core/testing';
import { BehaviorSubject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppEnvironment } from './app-environment';
import { AppStateService, MACHINE_ID_KEY } from './app-state.service';
import { FullSyncService } from './full-sync.service';
import { OnlineStateService } from './online-state.service';
import { StorageAppConfig, StorageAuth, SyncSession, type StorageUser } from './ports';
import { SocketConnector, type SyncSocket } from './socket-io.service';
import type { StoredTransaction } from './stored-transaction';
import { SyncState } from './sync-state';
import { SyncService } from './sync.service';
import { TabMasterElectionService } from './tab-master-election.service';
import { chain, freshIndexedDb, loadTestEngine, tx } from './testing/helpers';
import { TournamentDbService } from './tournament-db.service';

/** A socket client the test drives: it connects, disconnects, delivers and acknowledges on command. */
class FakeSocket implements SyncSocket {
  connected = false;
  closed = false;
  readonly handlers = new Map<string, Set<(...args: any[]) => void>>();
  readonly sent: Array<{ event: string; data: any; ack?: (answer: unknown) => void }> = [];
  constructor(
    readonly url: string,
    readonly options: any,
  ) {}
  on(event: string, listener: (...args: any[]) => void) {
    if (!this.handlers.has(event)) this.handlers.set(event, new Set());
    this.handlers.get(event)!.add(listener);
    return this;
  }
  off(event?: string, listener?: (...args: any[]) => void) {
    if (event && listener) this.handlers.get(event)?.delete(listener);
    return this;
  }
  emit(event: string, data: unknown, ack?: (answer: unknown) => void) {
    this.sent.push({ event, data, ack });
    return this;
  }
  disconnect() {
    this.closed = true;
    if (this.connected) this.serverDisconnect('io client disconnect');
    return this;
  }
  fire(event: string, ...args: unknown[]) {
    for (const listener of [...(this.handlers.get(event) ?? [])]) listener(...args);
  }
  /** One connection attempt: the handshake data is asked for, then the socket connects. */
  async serverConnect(): Promise<Record<string, unknown>> {
    const auth = await new Promise<Record<string, unknown>>((resolve) => this.options.auth(resolve));
    this.connected = true;
    this.fire('connect');
    return auth;
  }
  serverDisconnect(reason = 'transport close') {
    this.connected = false;
    this.fire('disconnect', reason);
  }
  listeners(event: string) {
    return this.handlers.get(event)?.size ?? 0;
  }
}

const T = 'zel:fastTourn0001';
let sockets: FakeSocket[];
let user$: BehaviorSubject<StorageUser | null>;
let syncEnabled: boolean;
let disableSync: boolean;
let mainTab: boolean;
let overridden: boolean;
let tokens: number;
let syncTournament: ReturnType<typeof vi.fn>;
let db: TournamentDbService;
let state: SyncState;

function configure(): SyncService {
  TestBed.configureTestingModule({
    providers: [
      {
        provide: StorageAppConfig,
        useValue: {
          getSport: () => 'table_soccer',
          getBackendUrl: () => 'https://backend.test/',
          getAppVersion: () => '3.0.0+9',
          getFeatureFlags: () => ({ syncEnabled }),
        },
      },
      { provide: StorageAuth, useValue: { user$ } },
      {
        provide: SyncSession,
        useValue: {
          getAccessToken: async () => {
            if (tokens < 0) throw new Error('Not logged in');
            return `token-${++tokens}`;
          },
          userIdOverriden: () => overridden,
        },
      },
      { provide: AppEnvironment, useValue: { production: true, disableSync } },
      {
        provide: SocketConnector,
        useValue: {
          connect: (url: string, options: unknown) => {
            const socket = new FakeSocket(url, options);
            sockets.push(socket);
            return socket;
          },
        },
      },
      { provide: TabMasterElectionService, useValue: { isMainTab: async () => mainTab } },
      { provide: FullSyncService, useValue: { syncTournament } },
    ],
  });
  db = TestBed.inject(TournamentDbService);
  state = TestBed.inject(SyncState);
  return TestBed.inject(SyncService);
}

const last = () => sockets[sockets.length - 1];

function remote(number: number, internalId: string, basedOn: string | null, t = T): StoredTransaction {
  return {
    ...tx(t, number, internalId, basedOn),
    _rev: '1-' + 'b'.repeat(64),
    sync: { timestamp: 1, deleted: 0, userId: 'u1', machineId: 'other' },
  } as StoredTransaction;
}

beforeAll(loadTestEngine);

beforeEach(() => {
  freshIndexedDb();
  localStorage.clear();
  sockets = [];
  user$ = new BehaviorSubject<StorageUser | null>(null);
  syncEnabled = true;
  disableSync = false;
  mainTab = true;
  overridden = false;
  tokens = 0;
  syncTournament = vi.fn(async () => true);
});

afterEach(async () => {
  await db?.close();
  TestBed.resetTestingModule();
  vi.useRealTimers();
});

describe('SyncService connection', () => {
  it.each([
    ['the feature flag is off', false, false],
    ['the build switches sync off', true, true],
  ])('creates no socket when %s; a push fails with "Socket not initialized"', async (_case, flag, off) => {
    syncEnabled = flag;
    disableSync = off;
    const service = configure();
    user$.next({ _id: 'u1' });
    expect(service.socket).toBeUndefined();
    expect(sockets).toEqual([]);
    await expect(service.emitNewTransactions(T, [])).rejects.toThrow('Socket not initialized');
    expect(state.isSyncing()).toBe(false);
  });

  it('connects on sign-in to the /sync namespace, with a fresh handshake per attempt', async () => {
    configure();
    expect(sockets).toEqual([]);
    user$.next({ _id: 'u1' });
    expect(last().url).toBe('https://backend.test/sync');
    expect(last().options.query).toEqual({ machineId: '', sport: 'table_soccer' });
    const online = TestBed.inject(OnlineStateService);
    expect(await last().serverConnect()).toEqual({ token: 'token-1' });
    expect(online.isOnline()).toBe(true);
    last().serverDisconnect();
    expect(online.isOnline()).toBe(false);
    overridden = true;
    expect(await last().serverConnect()).toEqual({ token: 'token-2', userIdOverride: 'u1' });
    tokens = -1;
    overridden = false;
    expect(await last().serverConnect()).toEqual({});
  });

  it('installs the message subscriptions anew on every connect, once each', async () => {
    configure();
    user$.next({ _id: 'u1' });
    await last().serverConnect();
    last().serverDisconnect();
    await last().serverConnect();
    expect(last().listeners('tournament-transaction-update')).toBe(1);
    expect(last().listeners('exception')).toBe(1);
  });

  it('closes the socket on sign-out (offline), and opens a new one for the next user', async () => {
    configure();
    user$.next({ _id: 'u1' });
    const first = last();
    await first.serverConnect();
    user$.next(null);
    expect(first.closed).toBe(true);
    expect(first.listeners('tournament-transaction-update')).toBe(0);
    expect(TestBed.inject(OnlineStateService).isOnline()).toBe(false);
    user$.next({ _id: 'u2' });
    expect(sockets.length).toBe(2);
    expect(await last().serverConnect()).toEqual({ token: 'token-2' });
  });
});

describe('SyncService pushes', () => {
  async function connected(): Promise<SyncService> {
    localStorage.setItem(MACHINE_ID_KEY, 'machine-A');
    const service = configure();
    TestBed.inject(AppStateService).markApplicationReady();
    user$.next({ _id: 'u1' });
    await last().serverConnect();
    return service;
  }

  it.each([
    ['a plain answer', { ok: true }, false, undefined],
    ['nothing', undefined, false, undefined],
    ['Access denied', { message: 'x', error: { message: 'Access denied' } }, true, false],
    ['ZEL-WRONG-USER', { message: 'x', error: { message: 'ZEL-WRONG-USER' } }, true, false],
    ['a chain conflict', { message: 'x', error: { message: 'Transaction chain conflict' } }, true, true],
  ])('acknowledged with %s', async (_case, ack, fullSync, reload) => {
    const service = await connected();
    const reloads: string[] = [];
    state.tournamentReload$.subscribe((id) => reloads.push(id));
    const rows = [remote(0, 'i0', null)];
    const push = service.emitNewTransactions(T, rows);
    expect(state.isSyncing()).toBe(true);
    const sent = last().sent[0];
    expect(sent.event).toBe('tournament-transaction-update');
    expect(sent.data).toEqual({ machineId: 'machine-A', sport: 'table_soccer', tournamentId: T, transactions: rows });
    sent.ack!(ack);
    await push;
    expect(state.isSyncing()).toBe(false);
    expect(syncTournament.mock.calls).toEqual(fullSync ? [[T]] : []);
    expect(state.lastFastSync() instanceof Date).toBe(!fullSync);
    expect(reloads).toEqual(reload ? [T] : []);
  });

  // A tournament stored only here is refused as a chain conflict on its first push: the full
  // synchronisation then only uploads it, and the open tournament (with whatever dialog the
  // organiser has open) stays as it is.
  it.each([
    ['brought rows', async () => true, [T], ''],
    ['only uploaded', async () => false, [], ''],
    ['failed', async () => Promise.reject(new Error('offline')), [T], 'offline'],
  ])('reopens after a chain conflict only when the full sync %s', async (_case, outcome, reloads, failure) => {
    syncTournament.mockImplementation(outcome);
    const service = await connected();
    const seen: string[] = [];
    state.tournamentReload$.subscribe((id) => seen.push(id));
    const push = service.emitNewTransactions(T, [remote(3, 'i3', 'i2')]);
    last().sent[0].ack!({ message: 'x', error: { message: 'Transaction chain conflict' } });
    if (failure) await expect(push).rejects.toThrow(failure);
    else await push;
    expect(seen).toEqual(reloads);
    expect(state.isSyncing()).toBe(false);
  });

  it('counts a push without acknowledgement within 10 s as failed', async () => {
    const service = await connected();
    vi.useFakeTimers();
    const push = service.emitNewTransactions(T, [remote(0, 'i0', null)]);
    const failed = expect(push).rejects.toThrow('No acknowledgement of tournament-transaction-update within 10000 ms');
    await vi.advanceTimersByTimeAsync(9_999);
    expect(state.isSyncing()).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
    expect(state.isSyncing()).toBe(false);
    expect(state.lastFastSync()).toBeUndefined();
  });

  it('fails a push at once while offline, sending nothing', async () => {
    const service = await connected();
    last().serverDisconnect();
    await expect(service.emitNewTransactions(T, [remote(0, 'i0', null)])).rejects.toThrow('Socket not connected');
    expect(last().sent).toEqual([]);
    expect(state.isSyncing()).toBe(false);
  });
});

describe('SyncService incoming rows', () => {
  const own = 'machine-A';

  async function received(
    localCount: number,
    message: { machineId?: string; tournamentId?: string; transactions: StoredTransaction[] },
  ) {
    localStorage.setItem(MACHINE_ID_KEY, own);
    const service = configure();
    const handled = vi.spyOn(service, 'onTransactionUpdate');
    TestBed.inject(AppStateService).markApplicationReady();
    user$.next({ _id: 'u1' });
    if (localCount > 0) await db.saveTournament(T, chain(T, localCount));
    await last().serverConnect();
    const reloads: string[] = [];
    const triggers: string[] = [];
    state.tournamentReload$.subscribe((id) => reloads.push(id));
    state.triggerFullTournamentSync$.subscribe((id) => triggers.push(id));
    last().fire('tournament-transaction-update', { machineId: 'machine-B', tournamentId: T, sport: 'x', ...message });
    for (const result of handled.mock.results) await result.value;
    const rows = (await db.getTransactions(T)).map((r) => r.internalId);
    return { rows, reloads, triggers, fullSyncs: syncTournament.mock.calls.length };
  }

  it.each([
    ['6 on 5: stored', 6, { transactions: [remote(6, 'n6', 'i5')] }, ['n6'], 0, false, false],
    ['own machine id: ignored', 6, { machineId: own, transactions: [remote(6, 'n6', 'i5')] }, [], 0, false, false],
    ['a gap (6 on 4): full sync and reload', 5, { transactions: [remote(6, 'n6', 'i5')] }, [], 1, true, false],
    ['the same number: full sync and reload', 6, { transactions: [remote(5, 'n5', 'i4')] }, [], 1, true, false],
    ['no local row: full sync requested', 0, { transactions: [remote(0, 'n0', null)] }, [], 0, false, true],
    ['a foreign row: dropped', 6, { transactions: [remote(6, 'n6', 'i5', 'zel:elsewhere0001')] }, [], 0, false, false],
  ])('%s', async (_case, local, message, added, fullSyncs, reload, trigger) => {
    const result = await received(local, message);
    expect(result.rows).toEqual([...chain(T, local).map((t) => t.internalId), ...added]);
    expect(result.fullSyncs).toBe(fullSyncs);
    expect(result.reloads).toEqual(reload ? [T] : []);
    expect(result.triggers).toEqual(trigger ? [T] : []);
  });

  it('stores nothing in a tab that is not the main tab', async () => {
    mainTab = false;
    const result = await received(6, { transactions: [remote(6, 'n6', 'i5')] });
    expect(result.rows).toEqual(chain(T, 6).map((t) => t.internalId));
    expect(result.fullSyncs).toBe(0);
  });

  it('drops a re-delivery of stored rows before the chain check (no conflict)', async () => {
    localStorage.setItem(MACHINE_ID_KEY, own);
    const service = configure();
    const stored = await db.saveTournament(T, chain(T, 4));
    const fresh = remote(4, 'n4', 'i3');
    await service.onTransactionUpdate(T, [stored[2], stored[3], fresh]);
    expect((await db.getTransactions(T)).map((r) => r.internalId)).toEqual(['i0', 'i1', 'i2', 'i3', 'n4']);
    await service.onTransactionUpdate(T, [stored[3], fresh]);
    expect(syncTournament).not.toHaveBeenCalled();
  });
});
