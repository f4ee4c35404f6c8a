import { Injectable, computed, signal } from '@angular/core';
import { Subject, filter, type Observable } from 'rxjs';

import { AppLogger, type TournamentId } from '@zel/engine';

/** The synchronisation state shared by the full and the fast synchronisation and their users. */
@Injectable({ providedIn: 'root' })
export class SyncState {
  private readonly logger = AppLogger.get('SyncState');

  private readonly runs = signal(0);
  /** A full or per-tournament synchronisation or a fast push is running. */
  readonly isSyncing = computed(() => this.runs() > 0);
  /** When the last full synchronisation of all tournaments ended without failure. */
  readonly lastFullSync = signal<Date | undefined>(undefined);
  /** When the last fast push was acknowledged. */
  readonly lastFastSync = signal<Date | undefined>(undefined);
  /** A full synchronisation of more than 10 tournaments is running. */
  readonly initialSyncRunning = signal(false);
  /** 1-based position of the tournament being synchronised. */
  readonly fullSyncProgress = signal(0);
  /** Number of tournaments of the running full synchronisation. */
  readonly fullSyncProgressMax = signal(0);

  private readonly fullSync = new Subject<void>();
  private readonly fullTournamentSync = new Subject<TournamentId>();
  private readonly reload = new Subject<TournamentId>();

  readonly triggerFullSync$: Observable<void> = this.fullSync.asObservable();
  readonly triggerFullTournamentSync$: Observable<TournamentId> = this.fullTournamentSync.asObservable();
  readonly tournamentReload$: Observable<TournamentId> = this.reload.asObservable();

  /**
   * Counts a run (full, per tournament or push) as going until the returned function is
   * called; calling it again does nothing. Overlapping runs keep `isSyncing` set until the
   * last of them ends.
   */
  startRun(): () => void {
    this.runs.update((n) => n + 1);
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      this.runs.update((n) => n - 1);
    };
  }

  /** Requests a full synchronisation of all tournaments. */
  triggerFullSync(): void {
    this.logger.info('triggerFullSync');
    this.fullSync.next();
  }

  /** Requests the synchronisation of one tournament. */
  triggerFullTournamentSync(tournamentId: TournamentId): void {
    this.logger.info(`triggerFullTournamentSync(${tournamentId})`);
    this.fullTournamentSync.next(tournamentId);
  }

  /** Requests that the open tournament with this id be reloaded. */
  requestTournamentReload(tournamentId: TournamentId): void {
    this.reload.next(tournamentId);
  }

  /** The reload requests of one tournament. */
  tournamentReloadFeed(tournamentId: TournamentId): Observable<TournamentId> {
    return this.tournamentReload$.pipe(filter((id) => id === tournamentId));
  }
}
