// The faces of other parts that the problem report reads. The application binds
// each to its real service; the defaults are what the report uses while unbound
// (the tournament export has none: it is read only when a report attaches the tournament).
import { Injectable } from '@angular/core';
import { Observable, of } from 'rxjs';

import type { TournamentId } from '@zel/engine';
import type { TournamentDump } from '../../storage';

/** The header that marks a request to the online service; the session's interceptor swaps it for the token. */
export const BACKEND_MARKER_HEADER = 'auth';

/** The signed-in user in its stored form. */
export interface ReportUser {
  _id: string;
  email?: string;
  [field: string]: unknown;
}

/** The session: the signed-in user, or null while signed out. Unbound: always signed out. */
@Injectable({ providedIn: 'root', useFactory: () => new SignedOut() })
export abstract class ReportSession {
  abstract readonly user$: Observable<ReportUser | null | undefined>;
}

class SignedOut extends ReportSession {
  readonly user$ = of(null);
}

/** The user settings as the report lists them. Unbound: not loaded. */
@Injectable({ providedIn: 'root', useFactory: () => new NoUserSettings() })
export abstract class ReportUserSettings {
  abstract loaded(): boolean;
  abstract settings(): unknown;
}

class NoUserSettings extends ReportUserSettings {
  loaded(): boolean {
    return false;
  }
  settings(): unknown {
    return null;
  }
}

/** The open tournament's stored transactions and meta data, attached to a report on request. */
export abstract class ReportTournamentExport {
  abstract exportDatabaseDump(tournamentId: TournamentId): Promise<TournamentDump>;
}
