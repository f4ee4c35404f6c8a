// Texts of the match rows on venue screens: discipline and group, round, reannounced sides.
import { TranslateService } from '@ngx-translate/core';

import type { MatchLabels, MatchSide, Reannouncement } from '@zel/engine';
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

/** "[short] " with several disciplines and `showDiscipline`, then the group's name with `showGroup`. */
export function disciplineGroupText(
  translate: TranslateService,
  labels: MatchLabels | null,
  parts: MatchRowParts,
  multiDiscipline: boolean,
): string {
  let text = '';
  if (parts.showDiscipline && multiDiscipline && labels?.shortName) text += `[${labels.shortName}] `;
  const group = labels?.group;
  if (parts.showGroup && group)
    text += group.name
      ? safeInstant(translate, group.name)
      : safeInstant(translate, 'COMMON-TOURNAMENT-GROUP_NAME', { index: group.order + 1 });
  return text;
}

/** The round's short name with `showRound`, else "". */
export function roundText(translate: TranslateService, labels: MatchLabels | null, parts: MatchRowParts): string {
  const round = labels?.round;
  if (!parts.showRound || !round) return '';
  return translateRoundName(translate, round, { short: true });
}
