import { DestroyRef, type Signal, inject, signal } from '@angular/core';
import { type Observable, type Subscription, combineLatest, map } from 'rxjs';

import type { MatchCourts, Match } from '@zel/engine';
import { TournamentServiceBase } from '../../../storage';
import { showsCourts } from './tree-boxes';

const NO_COURTS: ReadonlyMap<string, string> = new Map();

/**
 * The court names of the boxes that name courts, by match id ("1,2"), for a tree or a bracket:
 * one query per group instead of one per box. Made in the injection context of the component that
 * draws the boxes; `follow` is called when its matches change, before the boxes are drawn, so that
 * they show their courts in the same pass that draws them.
 */
export class BoxCourts {
  private readonly tournament = inject(TournamentServiceBase);
  private readonly names = signal(NO_COURTS);
  /** The groups followed ("a,b"), or "" while no box names courts. */
  private groups = '';
  private subscription?: Subscription;

  constructor() {
    inject(DestroyRef).onDestroy(() => this.subscription?.unsubscribe());
  }

  /** The names by match id. */
  get courtNames(): Signal<ReadonlyMap<string, string>> {
    return this.names.asReadonly();
  }

  /** Follows the groups of the matches whose boxes name courts. */
  follow(rounds: readonly (readonly Match[])[], showUnannouncedCourts: boolean): void {
    const groupIds = new Set<string>();
    for (const round of rounds)
      for (const match of round)
        if (match.groupId && showsCourts(match, showUnannouncedCourts)) groupIds.add(match.groupId);
    const groups = [...groupIds].sort().join(',');
    if (groups === this.groups) return;
    this.groups = groups;
    this.subscription?.unsubscribe();
    this.subscription = undefined;
    this.names.set(NO_COURTS);
    if (!groups) return;
    const answers: Observable<MatchCourts[]>[] = [...groupIds]
      .sort()
      .map((id) => this.tournament.streams.courtsByGroupMatches(id));
    this.subscription = combineLatest(answers)
      .pipe(map((lists) => new Map(lists.flat().map((one) => [one.matchId, courtNames(one)]))))
      .subscribe({
        next: (names) => this.names.set(names),
        error: () => this.names.set(NO_COURTS),
      });
  }
}

function courtNames({ courts }: MatchCourts): string {
  return courts.map((court) => court.name ?? String(court.number)).join(',');
}
