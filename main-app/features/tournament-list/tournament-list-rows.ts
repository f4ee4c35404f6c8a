import { Injectable, inject } from '@angular/core';
import { debounceTime, map, merge, shareReplay, startWith, switchMap, type Observable } from 'rxjs';

import { StorageAuth, TournamentDbService, type StoredTournamentMeta } from '../../storage';
import { prepareRow } from './tournament-table-sort';

/** Quiet time after the last summary change or user change before the rows are read again. */
export const ROWS_DELAY_MS = 100;

/** The rows of the tournament list: every stored summary, read afresh after each change. */
@Injectable({ providedIn: 'root' })
export class TournamentListRows {
  private readonly db = inject(TournamentDbService);
  private readonly auth = inject(StorageAuth);

  readonly rows$: Observable<StoredTournamentMeta[]> = merge(
    this.db.metaUpdated$.pipe(startWith(null)),
    this.auth.user$,
  ).pipe(
    debounceTime(ROWS_DELAY_MS),
    switchMap(() => this.db.listTournamentMeta()),
    map((rows) => rows.map(prepareRow)),
    shareReplay({ bufferSize: 1, refCount: true }),
  );
}
