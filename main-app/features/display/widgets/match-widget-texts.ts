// Texts of the match rows on venue screens: discipline and group, round, reannounced sides.
import { TranslateService } from '@ngx-translate/core';

import type { Match, MatchSide, Reannouncement, TournamentReaderQueries } from '@zel/engine';
import { safeInstant, translateRoundName } from '../../../ui-kit';

/** The colour of a side whose entries were called again. */
export const REANNOUNCED_COLOR = '#e6403c';
/** How long a row stays highlighted after its match started, in seconds. */
export const NEW_MATCH_HIGHLIGHT_S = 300;

/** Which parts of the row text are shown. */
export interface MatchRowParts {
  showDiscipline: boolean;
  showGroup: boolean;
  showRound: boolean;
}

/** Entry ids of one side: the entry, or the players of a team formed for the match. */
export function sideIds(side: MatchSide | undefined | null): string[] {
  if (Array.isArray(side)) return side.filter((id): id is string => typeof id === 'string' && id !== '');
  return typeof side === 'string' && side ? [side] : [];
}

/** A side as the entry-name component takes it. */
export function sideInput(side: MatchSide | undefined | null): string | string[] {
  if (Array.isArray(side)) return side.filter((id): id is string => typeof id === 'string');
  return side ?? '';
}

/** The reannouncement of a side: its entry with the most calls gives the count and the last call's time. */
export function sideCall(
  reannouncements: readonly Reannouncement[],
  entryIds: readonly string[],
): { num: number; time: string } | null {
  let best: Reannouncement | null = null;
  for (const record of reannouncements) {
    if (!entryIds.includes(record.entryId)) continue;
    if (!best || record.reannouncements.length > best.reannouncements.length) best = record;
  }
  if (!best || best.reannouncements.length === 0) return null;
  return { num: best.reannouncements.length, time: best.reannouncements[best.reannouncements.length - 1].time };
}

/** The reader's queries the row texts ask. */
export type RowTextQueries = Pick<
  TournamentReaderQueries,
  'disciplineNameByStage' | 'groupOrNullById' | 'roundOrNullById'
>;

const taskReaders = new WeakMap<RowTextQueries, RowTextQueries>();

/**
 * The reader's answers for the row texts, kept until the current task's microtasks run: the rows
 * one redraw makes (the court's new match, the next match that entered the list) mostly share
 * their group and round, and an engine query costs far more than a lookup.
 */
export function rowTextReader(reader: RowTextQueries): RowTextQueries {
  const kept = taskReaders.get(reader);
  if (kept) return kept;
  const answers = new Map<string, unknown>();
  const once = <T>(key: string, read: () => T): T => {
    if (!answers.has(key)) answers.set(key, read());
    return answers.get(key) as T;
  };
  const memo: RowTextQueries = {
    disciplineNameByStage: (stageId) => once('stage ' + stageId, () => reader.disciplineNameByStage(stageId)),
    groupOrNullById: (id) => once('group ' + id, () => reader.groupOrNullById(id)),
    roundOrNullById: (id) => once('round ' + id, () => reader.roundOrNullById(id)),
  };
  taskReaders.set(reader, memo);
  queueMicrotask(() => taskReaders.delete(reader));
  return memo;
}

/** "[short] " with several disciplines and `showDiscipline`, then the group's name with `showGroup`. */
export function disciplineGroupText(
  translate: TranslateService,
  reader: Pick<TournamentReaderQueries, 'disciplineNameByStage' | 'groupOrNullById'>,
  match: Pick<Match, 'stageId' | 'groupId'>,
  parts: MatchRowParts,
  multiDiscipline: boolean,
): string {
  let text = '';
  if (parts.showDiscipline && multiDiscipline) {
    const shortName = reader.disciplineNameByStage(match.stageId).shortName;
    if (shortName) text += `[${shortName}] `;
  }
  if (parts.showGroup) {
    const group = reader.groupOrNullById(match.groupId);
    if (group)
      text += group.name
        ? safeInstant(translate, group.name)
        : safeInstant(translate, 'COMMON-TOURNAMENT-GROUP_NAME', { index: group.order + 1 });
  }
  return text;
}

/** The round's short name with `showRound`, else "". */
export function roundText(
  translate: TranslateService,
  reader: Pick<TournamentReaderQueries, 'roundOrNullById'>,
  match: Pick<Match, 'roundId'>,
  parts: MatchRowParts,
): string {
  if (!parts.showRound) return '';
  const round = reader.roundOrNullById(match.roundId);
  return round ? translateRoundName(translate, round, { short: true }) : '';
}
