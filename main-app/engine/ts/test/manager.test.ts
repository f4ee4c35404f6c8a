import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  AppLogger,
  EngineError,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  notSetBucket,
  onEngineEvent,
  runLocked,
} from '../../dist/index.mjs';
import type { LogObject } from '../../dist/index.mjs';

const T = 'zel:managerFacade1';
const open: Array<{ repos: TournamentRepos; service: PersistenceService }> = [];

function manager(id = T) {
  const repos = new TournamentRepos(id);
  const service = new PersistenceService(repos, { manualMode: true });
  open.push({ repos, service });
  return new TournamentManager(id, service);
}

/** A promise with its resolve function, to hold the lock at a waiting point. */
function gate() {
  let open!: () => void;
  const promise = new Promise<void>((resolve) => (open = resolve));
  return { promise, open };
}

afterEach(() => {
  vi.useRealTimers();
  for (const { repos, service } of open.splice(0)) {
    service.destroy();
    repos.destroy();
  }
});

describe('shared helpers', () => {
  it('builds complete stage options from flat input', () => {
    const options = buildDefaultStageOptions({ numPoints: 11, pairingStyle: 'dutch' });
    expect(options['pairingStyle']).toBe('dutch');
    expect(options['matchConfigurations']).toEqual([
      { name: 'Default', draw: false, numPoints: 11, numSets: 1, twoAhead: false, quickEntry: false },
    ]);
    expect(buildDefaultStageOptions()['pointsForWin']).toBe(2);
  });

  it('gives the item of an entry without bucket', () => {
    expect(notSetBucket('No bucket')).toEqual({ bucketId: null, name: 'No bucket', code: '–', color: 'muted' });
  });
});

describe('TournamentManager under the tournament lock', () => {
  it('waits while another holder has the lock of its tournament and fails after 5,000 ms', async () => {
    vi.useFakeTimers();
    const m = manager();
    const held = gate();
    const holder = runLocked(T, () => held.promise);
    const waiting = m.updateTournament({ name: 'late' });
    const failure = expect(waiting).rejects.toThrow(`Timeout waiting for lock on resource ${T}`);
    await vi.advanceTimersByTimeAsync(4_999);
    let settled = false;
    void waiting.then(
      () => (settled = true),
      () => (settled = true),
    );
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await failure;
    held.open();
    await holder;
  });

  it('runs the operations of one tournament one after the other and passes results and errors on', async () => {
    const m = manager();
    const other = manager('zel:managerFacade2');
    const calls: string[] = [];
    const held = gate();
    // The engine answers through the manager's one engine call; here it is held at a waiting point.
    const spy = vi
      .spyOn(TournamentManager.prototype as unknown as { call: (op: string, args: object) => unknown }, 'call')
      .mockImplementation(function (this: TournamentManager, op: string, args: object) {
        calls.push(`${this.tournamentId} ${op}`);
        if (op === 'removeGroup')
          throw new EngineError('Error', `Group not found: ${(args as { groupId: string }).groupId}`);
        return { op };
      });
    const holder = runLocked(T, () => held.promise);
    const first = m.updateTournament({ name: 'First' });
    const second = m.removeGroup('g9');
    const third = m.switchToCheckIn();
    const elsewhere = other.switchToCheckIn();
    expect([first, second, third].every((p) => p instanceof Promise)).toBe(true);
    await elsewhere;
    expect(calls).toEqual(['zel:managerFacade2 switchToCheckIn']);
    held.open();
    await holder;
    await expect(first).resolves.toEqual({ op: 'updateTournament' });
    await expect(second).rejects.toThrow(new EngineError('Error', 'Group not found: g9'));
    await third;
    expect(calls).toEqual([
      'zel:managerFacade2 switchToCheckIn',
      `${T} updateTournament`,
      `${T} removeGroup`,
      `${T} switchToCheckIn`,
    ]);
    // the unlocked read-only operations do not wait for the lock
    const again = gate();
    const holder2 = runLocked(T, () => again.promise);
    expect(m.getMeta('table_soccer')).toEqual({ op: 'getMeta' });
    again.open();
    await holder2;
    spy.mockRestore();
  });
});

describe('TournamentManager over the engine', () => {
  it('plays a short tournament and logs every operation through the AppLogger', async () => {
    const lines: string[] = [];
    AppLogger.attachTransport((log: LogObject) => {
      if (log._meta.name?.startsWith('[TournamentManager]')) lines.push(String(log['0']));
    });
    const m = manager();
    await m.createTournament('table_soccer', { name: 'Cup' });
    const discipline = await m.addDisciplineWithStage(
      'Singles',
      'S',
      'Qualification',
      'single',
      'swiss',
      buildDefaultStageOptions(),
      {},
    );
    const d = discipline._id as string;
    await m.prepareForCheckIn(2);
    const players = [1, 2, 3, 4].map((i) => ({
      _id: `p${i}`,
      type: 'player' as const,
      firstName: 'P',
      lastName: `${i}`,
    }));
    await m.addEntriesToDiscipline(players, d);
    const stage = m.persistence.reader.stagesByDiscipline(d) as Array<{ _id: string }>;
    await m.startStages([stage[0]._id]);
    const active = m.persistence.reader.activeMatchesByTournament(T) as Array<{ matchId: string }>;
    expect(active).toHaveLength(2);
    await m.saveMatchResult(active[0].matchId, [[[7, 2]]], true);
    const match = m.persistence.reader.matchById(active[0].matchId) as { state: string; winner: number };
    expect(match.state).toBe('played');
    expect(match.winner).toBe(0);
    const meta = m.getMeta('table_soccer');
    expect(meta.numPlayers).toBe(4);
    expect(meta.state).toBe('running');
    expect(meta.disciplines[0].modes).toEqual(['swiss']);
    expect(lines).toContain(`addEntriesToDiscipline([p1, p2, p3, p4], ${d}, undefined, undefined)`);
    expect(lines).toContain(`saveMatchResult(${active[0].matchId}, ..., true, [])`);
    const names = m.persistence.createTransaction().map((t) => t.name);
    expect(names).toEqual(['CREATE_TOURNAMENT']);
  });

  it("takes the persistence service's clock for match start times and transactions by default", async () => {
    const now = Date.UTC(2030, 0, 2, 3, 4, 5);
    const repos = new TournamentRepos(T);
    const service = new PersistenceService(repos, { manualMode: true, timestampGenerator: { now: () => now } });
    open.push({ repos, service });
    const m = new TournamentManager(T, service);
    await m.createTournament('table_soccer', { name: 'Cup' });
    const d = (await m.addDisciplineWithStage('S', 'S', 'Q', 'single', 'swiss', buildDefaultStageOptions(), {}))
      ._id as string;
    await m.prepareForCheckIn(2);
    const players = [1, 2, 3, 4].map((i) => ({
      _id: `p${i}`,
      type: 'player' as const,
      firstName: 'P',
      lastName: `${i}`,
    }));
    await m.addEntriesToDiscipline(players, d);
    await m.startStages([(service.reader.stagesByDiscipline(d) as Array<{ _id: string }>)[0]._id]);
    const active = service.reader.activeMatchesByTournament(T) as Array<{ matchId: string }>;
    expect(active).toHaveLength(2);
    for (const { matchId } of active)
      expect(service.reader.matchById(matchId)).toMatchObject({
        state: 'running',
        startTime: new Date(now).toISOString(),
      });
    expect(service.createTransaction().map((t) => t.timestamp)).toEqual([now]);
  });

  it('leaves no trace of an operation refused midway: store, batch, log and streams as before', async () => {
    const m = manager();
    await m.createTournament('table_soccer');
    const discipline = await m.addDisciplineWithStage('Singles', 'S', 'Q', 'single', 'round_robin', {}, {});
    const d = discipline._id as string;
    await m.prepareForCheckIn(0);
    await m.addEntriesToDiscipline([{ _id: 'p1', type: 'player', firstName: 'P', lastName: '1' }], d);
    m.persistence.createTransaction();
    const [stage] = m.persistence.reader.stagesByDiscipline(d) as Array<{ _id: string }>;
    const comparable = () => ({ ...m.getSnapshot('test', 'table_soccer'), exportDate: '' });
    const before = comparable();
    const changes: unknown[] = [];
    const stop = onEngineEvent((event) => {
      if ((event as { type?: string }).type === 'repoChange') changes.push(event);
    });
    await expect(m.startStages([stage._id], { skipGroupCreation: true })).rejects.toMatchObject({
      name: 'NoNewRoundPossibleError',
    });
    stop();
    expect(changes).toEqual([]);
    expect(comparable()).toEqual(before);
    expect(m.persistence.createTransaction()).toEqual([]);
    // Check-in and start still work.
    await m.addEntriesToDiscipline([{ _id: 'p2', type: 'player', firstName: 'P', lastName: '2' }], d);
    await m.startStages([stage._id], { skipGroupCreation: true });
    expect((m.persistence.reader.stageById(stage._id) as { state: string }).state).toBe('running');
    expect(m.persistence.createTransaction().map((t) => t.name)).toEqual(['ADD_ENTRIES_TO_DISCIPLINE']);
  });

  it('rejects bad input with the engine error class and text, and the tournament goes on working', async () => {
    const m = manager();
    await m.createTournament('table_soccer');
    await expect(m.removeGroup('g9')).rejects.toThrow('Group not found: g9');
    const refused = m.addPreRegistration([], 'd1');
    await expect(refused).rejects.toMatchObject({
      name: 'InvalidTournamentStateError',
      message: 'ZEL_CORE-ERROR-INVALID_TOURNAMENT_STATE',
      details: { state: 'planned' },
    });
    await expect(m.resumeTournament()).rejects.toThrow('Cannot Resume: Tournament is not finished');
    await m.updateTournament({ name: 'Still working' });
    expect(m.getMeta('table_soccer').name).toBe('Still working');
  });
});
