// The print data of one stage, read from the open tournament.
import type { TranslateService } from '@ngx-translate/core';

import {
  StandingsCalculator,
  isEliminationMode,
  summarizeMatchResult,
  type EntryId,
  type Group,
  type GroupId,
  type Match,
  type MatchSide,
  type Stage,
  type StageId,
  type StageOptions,
  type TournamentId,
  type TournamentReader,
} from '@zel/engine';
import { safeInstant, translateRoundName } from '../../../ui-kit';
import type { FinalRankingTree, PrintEncounterScore, PrintMatch, PrintRound, StandingsPrintGroup } from './pdf-model';
import type { PrintEntryNames } from './print-entry-names';
import { scoreLabels } from './score-sheets';

/** The separator between the names of one side. */
export const ENTRY_NAME_SEPARATOR = ' / ';
export const GROUP_NAME_KEY = 'COMMON-TOURNAMENT-GROUP_NAME';

export interface PrintSource {
  reader: TournamentReader;
  tournamentId: TournamentId;
  translate: TranslateService;
  names: PrintEntryNames;
}

/** A stage's or group's options with the group's own laid over the stage's. */
export function groupOptions(stage: Stage, group: Group | null | undefined): StageOptions {
  return { ...(stage.options ?? {}), ...(group?.options ?? {}) };
}

export function groupName(translate: TranslateService, group: Group): string {
  return group.name
    ? safeInstant(translate, group.name)
    : safeInstant(translate, GROUP_NAME_KEY, { index: group.order + 1 });
}

/** The groups printed: the one given, or all of the stage by order. */
export function selectedGroups(reader: TournamentReader, stageId: StageId, groupId?: GroupId): Group[] {
  if (groupId) return [reader.groupById(groupId)];
  return [...reader.groupsByStage(stageId)].sort((a, b) => a.order - b.order);
}

/** Whether the tournament is set up as one of several disciplines (its option, not its count). */
export function isMultiDisciplineTournament(reader: TournamentReader, tournamentId: string): boolean {
  return reader.tournamentById(tournamentId).options?.multiDisciplineTournament === true;
}

/** The disciplines' short names (in a multi-discipline tournament) and the stage name, joined by " - ". */
export function stagePrintName(source: PrintSource, stage: Stage): string | undefined {
  const { reader, translate } = source;
  const parts: string[] = [];
  if (isMultiDisciplineTournament(reader, source.tournamentId)) {
    for (const discipline of reader.disciplinesByStage(stage._id))
      if (discipline.shortName) parts.push(discipline.shortName);
  }
  if (stage.name) parts.push(safeInstant(translate, stage.name));
  return parts.length > 0 ? parts.join(' - ') : undefined;
}

function sideIds(side: MatchSide | undefined): EntryId[] {
  if (side === null || side === undefined) return [];
  return (Array.isArray(side) ? side : [side]).filter((id): id is string => typeof id === 'string' && id !== '');
}

function sideNames(names: PrintEntryNames, side: MatchSide | undefined): { name?: string; players: string[] } {
  const ids = sideIds(side);
  if (ids.length === 0) return { players: [] };
  const entries = names.getEntriesInstant(ids).filter((entry) => entry !== undefined);
  if (entries.length === 0) return { players: [] };
  const players = entries.flatMap((entry) => entry.names);
  return { name: players.join(ENTRY_NAME_SEPARATOR), players };
}

/** The court of the match's active-match record, else its planned courts joined by ", ". */
export function courtName(reader: TournamentReader, match: Match): string | undefined {
  const courtText = (court: { name?: string; number: number }) => court.name ?? String(court.number);
  const active = reader.activeMatchByMatchId(match._id)[0];
  if (active) {
    const court = reader.courtById(active.courtId);
    if (court) return courtText(court);
  }
  const planned = reader.courtsByIds(match.courts ?? []);
  return planned.length > 0 ? planned.map(courtText).join(', ') : undefined;
}

function encounterScores(match: Match): PrintEncounterScore[] {
  return (match.encounters ?? []).map((sets) => {
    const scored = sets.filter((set) => typeof set?.[0] === 'number' || typeof set?.[1] === 'number');
    if (scored.length === 0) return undefined;
    return scored.reduce<[number, number]>((sum, set) => [sum[0] + (set[0] ?? 0), sum[1] + (set[1] ?? 0)], [0, 0]);
  });
}

/** The match's points with two values, else its encounters' summary when both sides have one. */
export function matchPoints(match: Match): Array<number | null | undefined> | undefined {
  if (match.points && match.points.length >= 2) return match.points;
  if (match.encounters) {
    const summary = summarizeMatchResult(match.encounters);
    if (summary[0] !== null && summary[1] !== null) return summary;
  }
  return match.points;
}

/** The rounds of the selected groups (only the round with `roundIndex` when given), with their matches. */
export function printRounds(source: PrintSource, stage: Stage, groupId?: GroupId, roundIndex?: number): PrintRound[] {
  const { reader, translate } = source;
  const allGroups = reader.groupsByStage(stage._id);
  const prefixGroup = !groupId && allGroups.length > 1;
  const active = new Set(reader.activeMatchesByTournament(source.tournamentId).map((a) => a.matchId));
  const rounds: PrintRound[] = [];
  for (const group of selectedGroups(reader, stage._id, groupId)) {
    const gName = groupName(translate, group);
    for (const round of reader.roundsByGroup(group._id)) {
      if (roundIndex !== undefined && round.index !== roundIndex) continue;
      const full = translateRoundName(translate, round);
      const short = translateRoundName(translate, round, { short: true });
      const name = prefixGroup ? `${gName} - ${full}` : full;
      const shortName = prefixGroup ? `${gName} - ${short}` : short;
      const matches = reader.matchesByRound(round._id).map((match): PrintMatch => {
        const home = sideNames(source.names, match.entries[0]);
        const away = sideNames(source.names, match.entries[1]);
        return {
          homeName: home.name,
          awayName: away.name,
          homePlayerNames: home.players,
          awayPlayerNames: away.players,
          active: active.has(match._id),
          courtName: courtName(reader, match),
          roundName: name,
          state: match.state,
          winner: match.winner,
          draw: match.draw,
          points: matchPoints(match),
          encounters: encounterScores(match),
        };
      });
      rounds.push({
        name,
        shortName,
        index: round.index,
        groupName: gName,
        matches,
        scoreLabels: scoreLabels(groupOptions(stage, group).matchConfigurations),
      });
    }
  }
  return rounds;
}

/** The stage's own score labels; each round carries those of its group (group options over the stage's). */
export function stageScoreLabels(stage: Stage): string[] {
  return scoreLabels(stage.options?.matchConfigurations);
}

function entryName(names: PrintEntryNames, entryId: EntryId): string {
  return names.getEntriesInstant([entryId])[0]?.names.join(ENTRY_NAME_SEPARATOR) ?? '';
}

/** The standings columns and rows of each selected group. */
export function standingsGroups(source: PrintSource, stage: Stage, groupId?: GroupId): StandingsPrintGroup[] {
  const { reader, translate } = source;
  const config = stage.standingsConfig;
  return selectedGroups(reader, stage._id, groupId).map((group) => {
    const mode = group.tournamentMode ?? stage.tournamentMode;
    const columns = StandingsCalculator.getSelectedColumns(mode, groupOptions(stage, group), config?.columns ?? [])
      .filter((column) => column.visible && column._id !== 'name' && column._id !== 'result')
      .map((column) => {
        const key = `STANDINGS-TABLE_HEAD_${column._id}`;
        const text = safeInstant(translate, key);
        return { id: column._id, header: text && text !== key ? text : column._id };
      });
    const rows = reader
      .standingsByGroup(group._id, { includeDeactivated: !config?.hideRemoved, includePaused: !config?.hidePaused })
      .map((row) => {
        const values: Record<string, number | string | boolean | undefined> = {};
        for (const column of columns) {
          const value = row[column.id];
          if (typeof value === 'number' || typeof value === 'string' || typeof value === 'boolean')
            values[column.id] = value;
        }
        return { rank: row.rank, result: row.result, name: entryName(source.names, row.entryId), values };
      });
    return { name: groupName(translate, group), columns, rows };
  });
}

/** The rows with a final result of every tree of the stage, tree by tree in group order. */
export function finalRankingTrees(source: PrintSource, stage: Stage): FinalRankingTree[] {
  return selectedGroups(source.reader, stage._id).map((group) => ({
    name: groupName(source.translate, group),
    rows: source.reader
      .standingsByGroup(group._id, { includeDeactivated: true, includePaused: true })
      .filter((row) => row.finalResult)
      .map((row) => ({ result: row.result, order: row.order, name: entryName(source.names, row.entryId) })),
  }));
}

export function isEliminationStage(stage: Stage): boolean {
  return isEliminationMode(stage.tournamentMode);
}
