// Values the match rows derive from the records: texts, sides, averages and reannouncements.
import { TranslateService } from '@ngx-translate/core';

import type { MatchSide, Reannouncement, TournamentStatisticsSnapshot } from '@zel/engine';

import { safeInstant } from '../../../ui-kit';

/** Entry ids of one side of a match: the entry, or the players of a team formed for the match. */
export function sideEntryIds(side: MatchSide | undefined | null): string[] {
  if (Array.isArray(side)) return side.filter((id): id is string => typeof id === 'string' && id !== '');
  return typeof side === 'string' && side ? [side] : [];
}

/** A side as the entry-name component takes it: the entry id, or the team's players without empty places. */
export function entryNameInput(side: MatchSide | undefined | null): string | string[] {
  if (Array.isArray(side)) return side.filter((id): id is string => typeof id === 'string');
  return side ?? '';
}

/** The discipline column: "[short] " in a multi-discipline tournament, then the group's name. */
export function disciplineText(
  translate: TranslateService,
  multiDiscipline: boolean,
  shortName: string | undefined,
  group: { name?: string | null; order: number } | undefined,
): string {
  if (!shortName || !group) return '';
  const groupName = group.name
    ? safeInstant(translate, group.name)
    : safeInstant(translate, 'COMMON-TOURNAMENT-GROUP_NAME', { index: group.order + 1 });
  return (multiDiscipline ? `[${shortName}] ` : '') + groupName;
}

/** The average match duration a row compares with: its group's, else its stage's, else the tournament's. */
export function averageMatchDurationOf(
  statistics: TournamentStatisticsSnapshot | undefined,
  stageId: string | undefined,
  groupId: string | undefined,
): number {
  if (!statistics) return 0;
  const stage = statistics.stages.find((s) => s.stageId === stageId);
  const group = stage?.groups.find((g) => g.groupId === groupId);
  for (const average of [group?.averageMatchDuration, stage?.averageMatchDuration, statistics.averageMatchDuration])
    if (typeof average === 'number' && average > 0) return average;
  return 0;
}

export interface SideReannouncement {
  num: number;
  time: string;
}

/** A side's reannouncement: the one of its entries with the most calls (the first on a tie). */
export function sideReannouncement(
  reannouncements: readonly Reannouncement[],
  entryIds: readonly string[],
): SideReannouncement | null {
  let best: Reannouncement | null = null;
  for (const record of reannouncements) {
    if (!entryIds.includes(record.entryId)) continue;
    if (!best || record.reannouncements.length > best.reannouncements.length) best = record;
  }
  if (!best || best.reannouncements.length === 0) return null;
  return { num: best.reannouncements.length, time: best.reannouncements[best.reannouncements.length - 1].time };
}

/** The last set of the last encounter as "a : b", 0 for a missing value. */
export function liveResultText(encounters: readonly (readonly (readonly unknown[])[])[] | undefined): string {
  const lastEncounter = encounters?.[encounters.length - 1];
  const lastSet = lastEncounter?.[lastEncounter.length - 1];
  const value = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  return `${value(lastSet?.[0])} : ${value(lastSet?.[1])}`;
}
