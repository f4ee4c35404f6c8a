import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  EngineError,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  notSetBucket,
  runLocked,
} from '../../dist/index.mjs';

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
