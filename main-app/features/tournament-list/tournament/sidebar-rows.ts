// The tournament frame's sidebar: which entries a tournament shows and which one is active.
import type { TournamentState } from '@zel/engine';

export type FrameAction =
  | 'navigateActiveMatches'
  | 'navigateTournament'
  | 'navigateCheckIn'
  | 'navigateCourts'
  | 'navigateMessages'
  | 'navigateScreens'
  | 'navigateSettings';

export interface SidebarRow {
  /** The icon, or none for the separator. */
  icon?: string;
  action?: FrameAction;
  separator?: boolean;
  active: boolean;
}

const BEFORE_PLAY: readonly string[] = ['planned', 'check-in', 'pre-registration'];

/** The page key of an address inside the tournament: its last part, the settings pages as "settings". */
export function routeKey(lastSegment: string | undefined): string {
  const key = lastSegment ?? '';
  return key === 'info' || key === 'expert' ? 'settings' : key;
}

export function sidebarRows(state: TournamentState | string, isPublic: boolean, currentRoute: string): SidebarRow[] {
  const playing = !BEFORE_PLAY.includes(state);
  const rows: SidebarRow[] = [];
  if (playing) {
    rows.push(
      { icon: 'star', action: 'navigateActiveMatches', active: currentRoute === 'active' },
      { icon: 'emoji_events', action: 'navigateTournament', active: currentRoute === 'main' },
      { separator: true, active: false },
    );
  }
  if (state !== 'planned') {
    rows.push({
      icon: 'add-player',
      action: 'navigateCheckIn',
      active: currentRoute === 'check-in' || currentRoute === 'pre-registration',
    });
  }
  rows.push({ icon: 'foosball', action: 'navigateCourts', active: currentRoute === 'courts' });
  if (isPublic) rows.push({ icon: 'chat', action: 'navigateMessages', active: currentRoute === 'messages' });
  rows.push(
    { icon: 'tv', action: 'navigateScreens', active: currentRoute === 'displays' },
    { icon: 'settings', action: 'navigateSettings', active: currentRoute === 'settings' },
  );
  return rows;
}
