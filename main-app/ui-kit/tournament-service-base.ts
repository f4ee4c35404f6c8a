import type { Observable } from 'rxjs';

import type { TournamentReader, TournamentStreams } from '@zel/engine';

/**
 * The tournament that is open in this window, whichever service holds it (the
 * organiser's live tournament or a display window's replica). Used as an
 * injection token by every shared component that shows tournament data.
 */
export abstract class TournamentServiceBase {
  /** The open tournament's id; the empty id when none is open. Emits the current id on subscription. */
  abstract readonly currentTournamentId$: Observable<string>;
  /** Emits the id of the open tournament when it is torn down. */
  abstract readonly tournamentDestroyed$: Observable<string>;
  abstract readonly reader: TournamentReader;
  abstract readonly streams: TournamentStreams;
}
