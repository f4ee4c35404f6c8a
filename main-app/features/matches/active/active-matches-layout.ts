// The page layout chosen in this browser tab, per tournament.
export type ActiveMatchesLayout = 'default' | 'noheader';

export const LAYOUT_KEY_PREFIX = 'zel-active-matches-view-';

/** The stored layout of a tournament; anything but "noheader" counts as "default". */
export function readLayout(storage: Storage | undefined, tournamentId: string): ActiveMatchesLayout {
  try {
    return storage?.getItem(LAYOUT_KEY_PREFIX + tournamentId) === 'noheader' ? 'noheader' : 'default';
  } catch {
    return 'default';
  }
}

export function writeLayout(storage: Storage | undefined, tournamentId: string, layout: ActiveMatchesLayout): void {
  try {
    storage?.setItem(LAYOUT_KEY_PREFIX + tournamentId, layout);
  } catch {
    // a storage that refuses keeps the layout for this page only
  }
}

/** The side pane's width after a drag: between 285 and 700 px. */
export function clampPaneWidth(width: number): number {
  return Math.min(700, Math.max(285, Math.round(width)));
}
