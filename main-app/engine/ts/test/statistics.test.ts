import { afterEach, describe, expect, it } from 'vitest';

import {
  PersistenceService,
  TournamentRepos,
  TournamentStatistics,
  type TournamentStatisticsSnapshot,
} from '../../dist/index.mjs';
import { CUP, CUP_GROUP, CUP_STAGE, buildCup, destroyCup } from './cup-fixture';

const NOW = 1760000000000;
const open: PersistenceService[] = [];
const statistics: TournamentStatistics[] = [];
afterEach(() => {
  statistics.splice(0).forEach((s) => s.destroy());
  open.splice(0).forEach(destroyCup);
});

function cup(): PersistenceService {
  const p = buildCup();
  open.push(p);
  p.setStreamsEnabled(true);
  return p;
}

function statisticsOf(p: PersistenceService): TournamentStatistics {
  const s = new TournamentStatistics(p.streams, p.reader, { timestampGenerator: { now: () => NOW } });
  statistics.push(s);
  return s;
}

describe('TournamentStatistics', () => {
  it('reports counts, durations and the expected end of the whole tournament', () => {
    const s = statisticsOf(cup()).updateStatistics(CUP);
    expect(s).toMatchObject({
      tournamentId: CUP,
      numStages: 1,
      numStagesFinished: 0,
      numGroups: 1,
      numRounds: 3,
      numMatches: 3,
      numMatchesFinished: 1,
      numMatchesLeft: 2,
      averageMatchDuration: 12 * 60_000,
      expectedEndTime: new Date(NOW + 2 * 12 * 60_000).toISOString(),
    });
    const stage = s.stages[0];
    expect(stage).toMatchObject({ stageId: CUP_STAGE, name: 'Qualifying', numGroups: 1, numMatches: 3 });
    expect(stage.disciplines).toEqual([{ _id: 'zel:ioDisc00000001', name: 'Singles', shortName: 'S' }]);
    const group = stage.groups[0];
    expect(group).toMatchObject({ groupId: CUP_GROUP, name: 'Group A', numRounds: 3 });
    expect(group.rounds.map((r) => [r.roundId, r.numMatches, r.numMatchesFinished, r.duration])).toEqual([
      ['zel:ioRound000000', 2, 1, 12 * 60_000],
      ['zel:ioRound000001', 1, 0, 0],
      ['zel:ioRound000002', 0, 0, 0],
    ]);
  });

  it('counts the expected matches of every round of a pre-drawing group', () => {
    const p = cup();
    p.writer.updateGroup(CUP_GROUP, { options: { pointsForWin: 3, preDrawMatches: true } });
    const s = statisticsOf(p).updateStatistics(CUP);
    // four entries: two matches a round, whether drawn yet or not
    expect(s.stages[0].groups[0].rounds.map((r) => r.numMatches)).toEqual([2, 2, 2]);
    expect(s.numMatches).toBe(6);
  });

  it('has no expected end time before any match is played', () => {
    const repos = new TournamentRepos('zel:statsEmpty0001');
    const p = new PersistenceService(repos, { manualMode: true });
    open.push(p);
    p.writer.addTournament({ _id: 'zel:statsEmpty0001', name: 'Empty', state: 'planned', options: {} });
    const s = statisticsOf(p).updateStatistics('zel:statsEmpty0001');
    expect(s.numMatches).toBe(0);
    expect(s.averageMatchDuration).toBe(0);
    expect('expectedEndTime' in s).toBe(false);
  });

  it('statistics$ gives the report at once, follows match changes and completes on destroy', async () => {
    const p = cup();
    const s = statisticsOf(p);
    const seen: Array<TournamentStatisticsSnapshot | undefined> = [];
    let completed = false;
    s.statistics$.subscribe({ next: (value) => seen.push(value), complete: () => (completed = true) });
    expect(seen.map((v) => v?.numMatchesFinished)).toEqual([1]);

    p.writer.updateMatch('m2', {
      state: 'played',
      encounters: [[[7, 5]]],
      points: [2, 0],
      winner: 0,
      startTime: '2025-10-09T09:00:00.000Z',
      endTime: '2025-10-09T09:20:00.000Z',
    });
    const last = seen[seen.length - 1]!;
    expect(last.numMatchesFinished).toBe(2);
    expect(last.averageMatchDuration).toBe(16 * 60_000);
    expect(last.stages[0].groups[0].numRoundsFinished).toBe(2);

    // a court change is no trigger
    const count = seen.length;
    p.writer.addCourts([{ _id: 'c9', number: 9, name: '9' }]);
    expect(seen).toHaveLength(count);

    // two matches changed by one command: one new report, counting both
    await p.writer.updateMatches([
      { _id: 'm2', endTime: '2025-10-09T09:24:00.000Z' },
      {
        _id: 'm3',
        state: 'played',
        points: [2, 0],
        winner: 0,
        startTime: '2025-10-09T09:30:00.000Z',
        endTime: '2025-10-09T09:40:00.000Z',
      },
    ]);
    expect(seen).toHaveLength(count + 1);
    expect(seen.at(-1)!.numMatchesFinished).toBe(3);

    s.destroy();
    expect(completed).toBe(true);
    p.writer.updateMatch('m3', { state: 'running' });
    expect(seen).toHaveLength(count + 1);
  });

  it('with a schedule, computes once when the schedule runs it, for every change since it was asked', () => {
    const p = cup();
    const asked: Array<() => void> = [];
    const s = new TournamentStatistics(p.streams, p.reader, {
      timestampGenerator: { now: () => NOW },
      schedule: (compute) => asked.push(compute),
    });
    statistics.push(s);
    const seen: number[] = [];
    s.statistics$.subscribe((value) => seen.push(value!.numMatchesFinished));
    // the first report is computed at once
    expect(seen).toEqual([1]);

    p.writer.updateMatch('m2', { state: 'played', points: [2, 0], winner: 0 });
    p.writer.updateMatch('m3', { state: 'played', points: [2, 0], winner: 0 });
    expect(asked).toHaveLength(1);
    expect(seen).toEqual([1]);

    asked[0]();
    expect(seen).toEqual([1, 3]);
    // the next change asks again
    p.writer.updateMatch('m3', { state: 'running' });
    expect(asked).toHaveLength(2);

    // a computation that runs after destroy gives nothing
    s.destroy();
    asked[1]();
    expect(seen).toEqual([1, 3]);
  });
});
