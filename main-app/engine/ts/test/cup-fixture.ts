// The small running tournament of the engine's export tests (test/io/io_fixture.hpp), built
// through the facade with the same fixed ids, times and change records, so both builds must
// give the same export.
import { PersistenceService, RecordHasher, TournamentRepos } from '../../dist/index.mjs';

export const CUP = 'zel:ioCup000000001';
export const CUP_DISCIPLINE = 'zel:ioDisc00000001';
export const CUP_STAGE = 'zel:ioStage0000001';
export const CUP_GROUP = 'zel:ioGroup0000001';

export function buildCup(): PersistenceService {
  const repos = new TournamentRepos(CUP, false);
  const p = new PersistenceService(repos, { manualMode: true, timestampGenerator: { now: () => 1760000000000 } });
  const apply = (change: string, payload: object) => p.changeHandler.applyChange({ ...payload, change });
  p.writer.addTournament({
    _id: CUP,
    code: 'CUP1',
    sport: 'table_soccer',
    name: 'Spring Cup',
    description: 'Open singles',
    startTime: '2025-10-09T08:00:00.000Z',
    entryFee: false,
    options: { matchAnnouncement: 'automatic', activeMatchSize: 'normal' },
    state: 'running',
    ownerId: 'user-1',
    adminIds: ['user-1'],
    createdAt: '2025-10-01T10:00:00.000Z',
    updatedAt: '2025-10-09T08:00:00.000Z',
  });
  p.writer.addEntries([
    { _id: 'p1', type: 'player', firstName: 'Anna Maria', lastName: 'Smith', categories: [], reference: [] },
    { _id: 'p2', type: 'player', firstName: 'Ben', lastName: 'Jones', categories: [], reference: [] },
    { _id: 'p3', type: 'player_name', name: 'Carl' },
    { _id: 'p4', type: 'player_name', name: 'Dora' },
    { _id: 'p1_p2', type: 'team', players: ['p1', '', 'p2'] },
    { _id: '<zel-no-partner>', type: 'pre-registration-no-partner' },
  ]);
  apply('ADD_DISCIPLINE', {
    discipline: {
      _id: CUP_DISCIPLINE,
      tournamentId: CUP,
      order: 0,
      name: 'Singles',
      shortName: 'S',
      entryType: 'single',
    },
  });
  apply('ADD_STAGE', {
    stage: {
      _id: CUP_STAGE,
      tournamentId: CUP,
      disciplineIds: [CUP_DISCIPLINE],
      order: 0,
      state: 'running',
      name: 'Qualifying',
      tournamentMode: 'swiss',
      options: { pointsForWin: 2, pointsForDraw: 1, byeRating: 'normal' },
      standingsConfig: {
        columns: [
          { _id: 'points', visible: true, sort: true },
          { _id: 'matches', visible: true, sort: false },
        ],
        direction: 'rtl',
        hidePaused: false,
        hideRemoved: true,
      },
    },
  });
  apply('ADD_GROUP', {
    group: {
      _id: CUP_GROUP,
      tournamentId: CUP,
      disciplineIds: [CUP_DISCIPLINE],
      stageId: CUP_STAGE,
      order: 0,
      name: 'Group A',
      state: 'running',
      options: { pointsForWin: 3 },
    },
  });
  p.writer.assignEntries(['p1', 'p2', 'p3', 'p4'], CUP, CUP_DISCIPLINE, CUP_STAGE, CUP_GROUP, false);
  const rounds = [
    { _id: 'zel:ioRound000000', index: 0 },
    { _id: 'zel:ioRound000001', index: 1, name: 'FINALS', nameParams: { denominator: 4 } },
    { _id: 'zel:ioRound000002', index: 2 },
  ];
  rounds.forEach((round, order) =>
    apply('ADD_ROUND', {
      round: { ...round, tournamentId: CUP, stageId: CUP_STAGE, groupId: CUP_GROUP, groupOrder: 0, order },
    }),
  );
  p.writer.addMatches(CUP, CUP_STAGE, CUP_GROUP, 'zel:ioRound000000', 0, [
    {
      _id: 'm1',
      entries: ['p1', 'p3'],
      entryIds: ['p1', 'p3'],
      state: 'played',
      encounters: [[[7, 3]]],
      points: [2, 0],
      winner: 0,
      draw: false,
      startTime: '2025-10-09T09:00:00.000Z',
      endTime: '2025-10-09T09:12:00.000Z',
      adminConfirmation: true,
      confirmations: [['p1']],
    },
    { _id: 'm2', entries: ['p2', 'p4'], entryIds: ['p2', 'p4'], state: 'open', encounters: [] },
  ]);
  p.writer.addMatches(CUP, CUP_STAGE, CUP_GROUP, 'zel:ioRound000001', 1, [
    { _id: 'm3', entries: ['p1', 'p2'], entryIds: ['p1', 'p2'], state: 'open', encounters: [] },
  ]);
  p.writer.addCourts([
    { _id: 'c1', number: 1, name: '1' },
    { _id: 'c2', number: 2, name: 'Centre' },
    { _id: 'c3', number: 3, name: '3' },
  ]);
  p.writer.saveCourtAssignments([
    {
      _id: `c1_${CUP}`,
      tournamentId: CUP,
      courtId: 'c1',
      active: true,
      disciplineIds: [CUP_DISCIPLINE],
      groupIds: [CUP_GROUP],
    },
    {
      _id: `c2_${CUP}`,
      tournamentId: CUP,
      courtId: 'c2',
      active: true,
      disciplineIds: [CUP_DISCIPLINE],
      groupIds: [CUP_GROUP],
    },
  ]);
  // m1 is still on court 1 (announced), m2 only planned on court 2.
  apply('ADD_ACTIVE_MATCHES', {
    activeMatches: [
      {
        courtId: 'c1',
        matchId: 'm1',
        tournamentId: CUP,
        stageId: CUP_STAGE,
        groupId: CUP_GROUP,
        entryIds: ['p1', 'p3'],
        announced: true,
      },
      {
        courtId: 'c2',
        matchId: 'm2',
        tournamentId: CUP,
        stageId: CUP_STAGE,
        groupId: CUP_GROUP,
        entryIds: ['p2', 'p4'],
        announced: false,
      },
    ],
  });
  p.writer.reannounce('p3', 'm1');
  const row = RecordHasher.assignHash({
    _id: `${CUP_GROUP}_p1`,
    groupId: CUP_GROUP,
    entryId: 'p1',
    order: 0,
    matches: 1,
    points: 3,
  });
  p.writer.updateStandings(CUP_GROUP, [row]);
  return p;
}

export function destroyCup(p: PersistenceService): void {
  p.destroy();
  p.store.destroy();
}
