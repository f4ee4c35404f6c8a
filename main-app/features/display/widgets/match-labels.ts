// Where the matches of the venue screens' rows are played: one shared answer per stage, group and
// round for every row naming them.
import { DestroyRef, Injectable, type Signal, inject, signal, untracked } from '@angular/core';
import type { Subscription } from 'rxjs';

import type { Match, MatchLabels } from '@zel/engine';
import { TournamentServiceBase, sameData } from '../../../storage';

interface Followed {
  value: Signal<MatchLabels | null>;
  subscription: Subscription;
}

/**
 * The labels of the matches' places, followed live: the rows of one round share one answer, which
 * is asked again only after a change of its stage, group, round or a discipline (a result is none),
 * so a row made for another match of a known round asks nothing. Dropped when the tournament closes.
 */
@Injectable({ providedIn: 'root' })
export class MatchLabelSource {
  private readonly tournament = inject(TournamentServiceBase);
  private readonly followed = new Map<string, Followed>();

  constructor() {
    const destroyed = this.tournament.tournamentDestroyed$.subscribe(() => this.drop());
    inject(DestroyRef).onDestroy(() => {
      destroyed.unsubscribe();
      this.drop();
    });
  }

  /** The labels of the match's place (null only before the store's first answer). */
  of(match: Pick<Match, 'stageId' | 'groupId' | 'roundId'>): Signal<MatchLabels | null> {
    const key = `${match.stageId ?? ''}|${match.groupId ?? ''}|${match.roundId ?? ''}`;
    const known = this.followed.get(key);
    if (known) return known.value;
    // An answer equal to the last (after a change of another stage's discipline) changes no row.
    const value = signal<MatchLabels | null>(null, { equal: sameData });
    // Subscribing answers at once: keep the caller's reactive context out of it.
    const subscription = untracked(() =>
      this.tournament.streams
        .matchLabels(match.stageId ?? null, match.groupId ?? null, match.roundId ?? null)
        .subscribe((labels) => value.set(labels)),
    );
    const followed = { value: value.asReadonly(), subscription };
    this.followed.set(key, followed);
    return followed.value;
  }

  private drop(): void {
    for (const followed of this.followed.values()) followed.subscription.unsubscribe();
    this.followed.clear();
  }
}
