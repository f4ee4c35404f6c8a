import type { TranslateService } from '@ngx-translate/core';

import { safeInstant } from '../forms/safe-instant';

export interface DisciplineNameParts {
  name?: string | null;
  shortName?: string | null;
}

/** "[D] Doubles", "[D]", "Doubles" or empty. */
export function disciplineDisplayName(discipline: DisciplineNameParts | null | undefined): string {
  if (!discipline) return '';
  const { name, shortName } = discipline;
  if (shortName && name) return `[${shortName}] ${name}`;
  if (shortName) return `[${shortName}]`;
  return name ?? '';
}

export interface RoundNameParts {
  index: number;
  name?: string | null;
  nameParams?: Record<string, unknown> | null;
}

export interface RoundNameOptions {
  short?: boolean;
  defaultKey?: string;
}

export const DEFAULT_ROUND_NAME_KEY = 'COMMON-TOURNAMENT-ROUND_NAME';

/** The round's own name key, else the numbered default ("Round {index}"). */
export function translateRoundName(
  translator: TranslateService,
  round: RoundNameParts,
  { short = false, defaultKey = DEFAULT_ROUND_NAME_KEY }: RoundNameOptions = {},
): string {
  const prefix = short ? 'SHORT_' : '';
  if (round.name) return safeInstant(translator, prefix + round.name, round.nameParams ?? undefined);
  return safeInstant(translator, prefix + defaultKey, { index: round.index + 1 });
}
