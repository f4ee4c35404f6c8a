// What the check-in box needs to know about the tournament's disciplines: whether an entry
// belongs to one discipline chosen after its players, and how many players form an entry.
import type { Discipline, DisciplineEntryType, TournamentId, TournamentReader } from '@zel/engine';

export interface CheckInConfig {
  /** Single-discipline mode can be offered: one entry type, one team size, and teams or several disciplines. */
  sdcPossible: boolean;
  /** Single-discipline mode is on: an entry belongs to exactly one discipline, chosen after the players. */
  sdc: boolean;
  /** The entry type of the first discipline. */
  globalEntryType: DisciplineEntryType | undefined;
  /** The first team size found over all stages of all disciplines; 2 when none. */
  playersPerTeam: number;
  /** The tournament has more than one discipline. */
  multiDiscipline: boolean;
  /** At least one discipline takes players (not only team names). */
  playerInputPossible: boolean;
}

export const DEFAULT_CHECK_IN_CONFIG: CheckInConfig = Object.freeze({
  sdcPossible: false,
  sdc: false,
  globalEntryType: undefined,
  playersPerTeam: 2,
  multiDiscipline: false,
  playerInputPossible: false,
});

/** The configuration of the tournament as the reader holds it now. */
export function computeCheckInConfig(reader: TournamentReader, tournamentId: TournamentId): CheckInConfig {
  const tournament = reader.tournamentById(tournamentId);
  const disciplines = reader.disciplinesByTournament(tournamentId);
  const teamSizes = disciplines
    .flatMap((discipline) => reader.stagesByDiscipline(discipline._id))
    .map((stage) => stage.options?.numPlayersPerTeam);
  const globalEntryType = disciplines[0]?.entryType;
  const sameEntryType = disciplines.every((discipline) => discipline.entryType === globalEntryType);
  const sameTeamSize = teamSizes.every((size) => size === teamSizes[0]);
  const sdcPossible =
    disciplines.length > 0 && sameEntryType && sameTeamSize && (globalEntryType === 'byp' || disciplines.length > 1);
  const firstSize = teamSizes.find((size) => typeof size === 'number');
  return {
    sdcPossible,
    sdc: sdcPossible && !tournament.options?.disableSingleDisciplineCheckInMode,
    globalEntryType,
    playersPerTeam: firstSize ?? 2,
    multiDiscipline: disciplines.length > 1,
    playerInputPossible: disciplines.some((discipline) => discipline.entryType !== 'team_name'),
  };
}

/**
 * Players per entry of a discipline: a team discipline takes the team size of its latest stage
 * (2 when that stage names none), every other entry type one; without a discipline, the
 * configuration's team size.
 */
export function requiredPlayersForTeam(
  reader: TournamentReader,
  config: Pick<CheckInConfig, 'playersPerTeam'>,
  discipline: Pick<Discipline, '_id' | 'entryType'> | undefined,
): number {
  if (!discipline) return config.playersPerTeam;
  if (discipline.entryType !== 'byp') return 1;
  return reader.latestStageOrNullByDiscipline(discipline._id)?.options?.numPlayersPerTeam ?? 2;
}
