// Tournaments built with the real engine for the printing tests: a running swiss stage
// with courts, and an elimination of two trees played to the end.
import {
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  type DisciplineEntryType,
  type Entry,
  type Match,
  type StandingsConfig,
  type StageOptions,
  type TournamentModeId,
  type TournamentReader,
} from '@zel/engine';

export interface PrintFixture {
  tournamentId: string;
  stageId: string;
  reader: TournamentReader;
  manager: TournamentManager;
  destroy(): void;
}

/** Players with first and last names; the first names may carry a marker. */
export function players(prefix: string, count: number): Entry[] {
  return Array.from({ length: count }, (_, i) => ({
    _id: `${prefix}${String(i + 1).padStart(2, '0')}`,
    type: 'player' as const,
    firstName: `${prefix.toUpperCase()}First${i + 1}`,
    lastName: `Last${i + 1}`,
  }));
}

async function open(name: string, courts: number) {
  const repos = new TournamentRepos('zel:printTmp000001', false);
  const persistence = new PersistenceService(repos, { manualMode: true });
  const bootstrap = new TournamentManager('zel:printTmp000001', persistence);
  const tournament = await bootstrap.createTournament('table_soccer', { name });
  const manager = new TournamentManager(tournament._id, persistence);
  await manager.prepareForCheckIn(courts);
  return {
    manager,
    reader: persistence.reader,
    tournamentId: tournament._id,
    destroy: () => {
      persistence.destroy();
      repos.destroy();
    },
  };
}

function playable(reader: TournamentReader, stageId: string): Match | undefined {
  return reader
    .matchesByStage(stageId)
    .find(
      (match) =>
        ['open', 'planned', 'running'].includes(match.state) &&
        match.entries.length === 2 &&
        match.entries.every((side) => side !== null && side !== undefined),
    );
}

/** Plays up to `count` playable matches of the stage (home wins 7:n). */
export async function playMatches(fixture: PrintFixture, count = Infinity): Promise<void> {
  for (let played = 0; played < count; played++) {
    const match = playable(fixture.reader, fixture.stageId);
    if (!match) return;
    const stage = fixture.reader.stageById(match.stageId);
    const group = fixture.reader.groupById(match.groupId);
    const configurations = { ...stage.options, ...group.options }.matchConfigurations ?? [{ numSets: 1 }];
    const result = configurations.map((c) => Array.from({ length: c.numSets ?? 1 }, () => [7, played % 6]));
    await fixture.manager.saveMatchResult(match._id, result, true);
  }
}

/** One discipline of `mode` with `entries` players started on `courts` courts. */
export async function startedStage(
  name: string,
  mode: TournamentModeId,
  entries: Entry[],
  courts: number,
  {
    entryType = 'single',
    standingsConfig = {},
  }: { entryType?: DisciplineEntryType; standingsConfig?: Partial<StandingsConfig> } = {},
): Promise<PrintFixture> {
  const base = await open(name, courts);
  const options = buildDefaultStageOptions({});
  const discipline = await base.manager.addDisciplineWithStage(
    'Open',
    'O',
    'Stage 1',
    entryType,
    mode,
    options,
    standingsConfig,
  );
  const stageId = base.reader.stagesByDiscipline(discipline._id)[0]._id;
  await base.manager.addEntriesToDiscipline(entries, discipline._id);
  await base.manager.startStages([stageId], { skipGroupCreation: true });
  return { ...base, stageId };
}

/**
 * An elimination of two trees "A" and "B"; tree B plays two encounters of two winning sets,
 * the stage keeps one encounter of one set.
 */
export async function twoTreeElimination(name: string, perTree: number, courts = 4): Promise<PrintFixture> {
  const base = await open(name, courts);
  const options = buildDefaultStageOptions({});
  const discipline = await base.manager.addDisciplineWithStage('Open', 'O', 'KO', 'single', 'elimination', options, {});
  const stageId = base.reader.stagesByDiscipline(discipline._id)[0]._id;
  const entries = players('p', perTree * 2);
  await base.manager.addEntriesToDiscipline(entries, discipline._id);
  // The trees are set up while the stage is planned; starting it seeds each.
  const ids = base.reader.entryIdsByDiscipline(discipline._id);
  const stage = base.reader.stageById(stageId);
  const treeB: StageOptions = {
    ...stage.options,
    hasMatchConfiguration: true,
    matchConfigurations: [
      { name: 'E1', numSets: 2, numPoints: 7, draw: false },
      { name: 'E2', numSets: 2, numPoints: 7, draw: false },
    ],
  };
  for (const [k, groupName] of ['A', 'B'].entries()) {
    const group = await base.manager.addGroup(
      discipline._id,
      stageId,
      groupName,
      k === 0 ? (stage.options ?? {}) : treeB,
      'elimination',
    );
    await base.manager.assignEntriesToGroup(
      ids.filter((_, i) => i % 2 === k),
      stageId,
      group._id,
    );
  }
  await base.manager.startStages([stageId]);
  return { ...base, stageId };
}

/** Two disciplines: "Open" with an elimination of two trees, "Mixed" with a swiss stage. */
export async function twoDisciplines(): Promise<PrintFixture & { disciplineIds: string[]; stageIds: string[] }> {
  const first = await twoTreeElimination('Double Cup', 2);
  const options = buildDefaultStageOptions({});
  const mixed = await first.manager.addDisciplineWithStage('Mixed', 'M', 'Swiss', 'single', 'swiss', options, {});
  const swissId = first.reader.stagesByDiscipline(mixed._id)[0]._id;
  await first.manager.addEntriesToDiscipline(players('m', 4), mixed._id);
  await first.manager.startStages([swissId], { skipGroupCreation: true });
  const openId = first.reader.stageById(first.stageId).disciplineIds[0];
  return { ...first, disciplineIds: [openId, mixed._id], stageIds: [first.stageId, swissId] };
}
