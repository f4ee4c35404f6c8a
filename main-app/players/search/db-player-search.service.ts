// The shared player source `db-players` over the merged list of the enabled
// player databases.
import { DestroyRef, Injectable, inject, signal } from '@angular/core';
import { TranslateService } from '@ngx-translate/core';

import { PlayerDbLoaderService, type SearchPlayer } from '../data';
import { CommandSearchItem, DbPlayerSearchItem } from './search-items';
import { createSearchSource } from './search-sources';
import type { SearchItem, SearchSource } from './search-types';

export const DB_PLAYERS_SOURCE_ID = 'db-players';
export const NO_DATABASE_COMMAND_ID = 'no-database';

const emptySource = () => createSearchSource({ id: DB_PLAYERS_SOURCE_ID, items: [] });

@Injectable({ providedIn: 'root' })
export class DbPlayerSearchService {
  private readonly translate = inject(TranslateService);
  private readonly sourceSignal = signal<SearchSource>(emptySource());
  private readonly loadedSignal = signal(false);
  private readonly everLoadedSignal = signal(false);
  private generation = 0;

  /** The player source over the current list (20 items per search). */
  readonly source = this.sourceSignal.asReadonly();
  /** False while a new list is being taken over. */
  readonly loaded = this.loadedSignal.asReadonly();
  /**
   * True once the first list is taken over. A search box waits for this, not for `loaded`: a
   * later list replaces the current one in one step, so the box stays usable while it is built
   * (disabling the input would take the focus from someone typing, and the rest of the name).
   */
  readonly everLoaded = this.everLoadedSignal.asReadonly();

  constructor() {
    const subscription = inject(PlayerDbLoaderService).players$.subscribe((players) => this.takeOver(players));
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  /** The command that adds the typed text as a name without database link. */
  get noDatabaseCommand(): SearchItem {
    return CommandSearchItem.fromData(
      NO_DATABASE_COMMAND_ID,
      'link_off',
      this.translate.instant('CHECK_IN-COMMAND-ENTRY_NO_DATABASE'),
      'muted',
    );
  }

  private takeOver(players: readonly SearchPlayer[]): void {
    const generation = ++this.generation;
    this.loadedSignal.set(false);
    // The index is built after the current task, so the view can show the loading state first.
    setTimeout(() => {
      if (generation !== this.generation) return;
      this.sourceSignal.set(
        createSearchSource({ id: DB_PLAYERS_SOURCE_ID, items: players.map((p) => DbPlayerSearchItem.fromPlayer(p)) }),
      );
      this.loadedSignal.set(true);
      this.everLoadedSignal.set(true);
    });
  }
}
