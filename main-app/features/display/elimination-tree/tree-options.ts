// The drawing options of a knock-out tree.

/** The options as a plain object; every field may be left out. */
export interface EliminationTreeOptionsInit {
  boxWidth?: number;
  boxHeight?: number;
  columnGap?: number;
  rowGap?: number;
  pairGap?: number;
  paddingTopBottom?: number;
  paddingLeftRight?: number;
  labelGap?: number;
  labelHeight?: number;
  centered?: boolean;
  showLoserBracket?: boolean;
  showWinnerBracket?: boolean;
  showLabels?: boolean;
  labelTopPosition?: boolean;
  limitLooserLevels?: number;
  fixedWidth?: boolean;
  doubleElimination?: boolean;
  directPlayoffs?: boolean;
  thirdPlaceMatch?: boolean;
  clickEnabled?: boolean;
  showUnannouncedCourts?: boolean;
}

/** Tree options with their defaults filled in; lengths are pixels. */
export class EliminationTreeOptions {
  boxWidth?: number;
  boxHeight?: number;
  columnGap?: number;
  rowGap?: number;
  pairGap = 16;
  paddingTopBottom?: number;
  paddingLeftRight?: number;
  labelGap = 30;
  labelHeight = 16;
  centered = false;
  showLoserBracket = true;
  showWinnerBracket = true;
  showLabels = true;
  labelTopPosition = true;
  /** Kept with the options; no layout reads it. */
  limitLooserLevels?: number;
  fixedWidth?: boolean;
  doubleElimination?: boolean;
  directPlayoffs?: boolean;
  thirdPlaceMatch?: boolean;
  clickEnabled = true;
  showUnannouncedCourts = false;

  constructor(init: EliminationTreeOptionsInit = {}) {
    for (const [key, value] of Object.entries(init)) {
      if (value !== undefined) (this as Record<string, unknown>)[key] = value;
    }
  }
}

/** The height of a match box for teams of `playersPerTeam` players (at least one). */
export function eliminationBoxHeight(playersPerTeam?: number | null): number {
  return 77 + 17 * Math.max(1, playersPerTeam ?? 1);
}
