// The paths of the online service's requests, relative to the backend URL. Tournament ids
// and other values from outside are encoded as one path segment each, so that no value can
// change which path a request goes to.

/** The socket namespace of the fast synchronisation. */
export const SYNC_NAMESPACE = '/sync';
/** The socket event carrying transactions in both directions. */
export const TRANSACTION_UPDATE_EVENT = 'tournament-transaction-update';

/** Server time (no token). */
export const TIME_SYNC_PATH = '/time-sync';
/** Problem reports (multipart, token). */
export const BUG_REPORTS_PATH = '/bug-reports';
/** The changelog (no token). */
export const CHANGELOG_PATH = '/changelog';

const segment = (value: string) => encodeURIComponent(value);

/** Comparing the tournament lists (token). */
export function tournamentListPath(sport: string): string {
  return `/${segment(sport)}/tournaments/sync/tournament-list`;
}

/** Comparing one tournament's log (token). */
export function tournamentSyncPath(sport: string, tournamentId: string): string {
  return `/${segment(sport)}/tournaments/sync/tournament/${segment(tournamentId)}`;
}

/** Sending the transactions the service lacks (token). */
export function missingTransactionsPath(sport: string, tournamentId: string): string {
  return `${tournamentSyncPath(sport, tournamentId)}/missing`;
}

/** Joining or leaving a partner organisation (token). */
export function organizationGroupPath(group: string): string {
  return `/users/me/groups/${segment(group)}`;
}

/** Below this path live the user's API tokens, webhooks and result page (token). */
export function userRecordsPath(sport: string, userId: string): string {
  return `/${segment(sport)}/user/${segment(userId)}`;
}

/** The user's API tokens; with an id, one of them (token). */
export function apiTokenPath(sport: string, userId: string, tokenId?: string): string {
  const base = `${userRecordsPath(sport, userId)}/api-token`;
  return tokenId === undefined ? base : `${base}/${segment(tokenId)}`;
}

/** The user's webhooks; with an id, one of them, and then `/enable` or `/logs` (token). */
export function webhookPath(sport: string, userId: string, webhookId?: string, action?: 'enable' | 'logs'): string {
  const base = `${userRecordsPath(sport, userId)}/webhooks`;
  if (webhookId === undefined) return base;
  return `${base}/${segment(webhookId)}${action ? `/${action}` : ''}`;
}

/** The user's result page (token). */
export function resultPagePath(sport: string, userId: string): string {
  return `${userRecordsPath(sport, userId)}/result/page`;
}

/** The logo of one theme of the user's result page (multipart upload, token). */
export function resultPageImagePath(sport: string, userId: string, themeId: string): string {
  return `${resultPagePath(sport, userId)}/theme/${segment(themeId)}/image`;
}

/** Whether an address name of a result page is taken (no token). */
export function resultPageSlugExistsPath(sport: string, slug: string): string {
  return `/${segment(sport)}/result/page/${segment(slug)}/exists`;
}

/** A message to participants of a tournament (token). */
export function tournamentMessagePath(tournamentId: string): string {
  return `/tournaments/${segment(tournamentId)}/message`;
}

/** The checked-in participants of a tournament in the registration service (no token). */
export function checkedInRegistrationsPath(tournamentId: string): string {
  return `/tournaments/${segment(tournamentId)}/teams/checked-in`;
}

/** A partner service's request about one tournament for its remote displays ("/export", "/displays/config"). */
export function remoteDisplayTournamentPath(tournamentId: string, rest: '/export' | '/displays/config'): string {
  return `/tournaments/${segment(tournamentId)}${rest}`;
}
