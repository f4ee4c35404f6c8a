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

/** A partner service's request about one tournament for its remote displays ("/export", "/displays/config"). */
export function remoteDisplayTournamentPath(tournamentId: string, rest: '/export' | '/displays/config'): string {
  return `/tournaments/${segment(tournamentId)}${rest}`;
}
