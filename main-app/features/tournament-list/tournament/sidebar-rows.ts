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
  /** Tooltip and accessible name, a translation key (none for the separator). */
  label?: string;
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
      {
        icon: 'star',
        label: 'COMMON-NAV-ACTIVE_MATCHES',
        action: 'navigateActiveMatches',
        active: currentRoute === 'active',
      },
      {
        icon: 'emoji_events',
        label: 'COMMON-NAV-DISCIPLINES',
        action: 'navigateTournament',
        active: currentRoute === 'main',
      },
      { separator: true, active: false },
    );
  }
  if (state !== 'planned') {
    rows.push({
      icon: 'add-player',
      label: 'COMMON-NAV-PARTICIPANTS',
      action: 'navigateCheckIn',
      active: currentRoute === 'check-in' || currentRoute === 'pre-registration',
    });
  }
  rows.push({
    icon: 'foosball',
    label: 'COMMON-NAV-COURTS',
    action: 'navigateCourts',
    active: currentRoute === 'courts',
  });
  if (isPublic)
    rows.push({
      icon: 'chat',
      label: 'COMMON-NAV-MESSAGES',
      action: 'navigateMessages',
      active: currentRoute === 'messages',
    });
  rows.push(
    { icon: 'tv', label: 'COMMON-NAV-SCREENS', action: 'navigateScreens', active: currentRoute === 'displays' },
    { icon: 'settings', label: 'COMMON-NAV-SETTINGS', action: 'navigateSettings', active: currentRoute === 'settings' },
  );
  return rows;
}
