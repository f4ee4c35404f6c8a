import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import type { Match, MatchSide } from '@zel/engine';
import { ZelEntryNamePlaceholder } from '../../../ui-kit';

/** One side of a box as drawn. */
export interface BoxSide {
  entryId: string | string[] | null;
  /** An empty side of a bye. */
  bye: boolean;
  result: 'winner' | 'loser' | null;
  /** The right column's text for this side ("W", "L", points, "-"), or null. */
  score: string | null;
}

/** What the right column shows: one text per side, one text for the whole box, or nothing. */
export type BoxColumn =
  { kind: 'sides' } | { kind: 'text'; text: string; translate: boolean; primary: boolean } | { kind: 'empty' };

function sideId(side: MatchSide | undefined): string | string[] | null {
  if (side === null || side === undefined || side === '') return null;
  if (Array.isArray(side)) {
    const players = side.filter((p): p is string => typeof p === 'string' && p !== '');
    return players.length ? players : null;
  }
  return side;
}

/** The two sides of a match with their winner marks and right-column texts. */
export function boxSides(match: Match | null | undefined, quickEntry: boolean): BoxSide[] {
  const entries = match?.entries ?? [];
  const isBye = match?.state === 'bye';
  const winner = match?.winner;
  return [0, 1].map((index) => {
    const entryId = sideId(entries[index]);
    const decided = !isBye && (winner === 0 || winner === 1);
    const result = decided ? (winner === index ? 'winner' : 'loser') : null;
    let score: string | null = null;
    if (match?.state === 'played') {
      if (quickEntry) score = winner === index ? 'W' : 'L';
      else {
        const points = match.points?.[index];
        score = points === undefined || points === null ? '-' : String(points);
      }
    } else if (isBye && quickEntry) score = entryId ? 'W' : 'L';
    return { entryId, bye: isBye && !entryId, result, score };
  });
}

/** The right column of a box by the match's state; `courtNames` is empty while the match is on no court. */
export function boxColumn(
  match: Match | null | undefined,
  quickEntry: boolean,
  courtNames: string,
  showUnannouncedCourts: boolean,
): BoxColumn {
  switch (match?.state) {
    case 'played':
      return { kind: 'sides' };
    case 'running':
      return { kind: 'text', text: courtNames, translate: false, primary: true };
    case 'planned':
      return showUnannouncedCourts && courtNames
        ? { kind: 'text', text: courtNames, translate: false, primary: false }
        : { kind: 'text', text: 'COMMON-VS', translate: true, primary: false };
    case 'bye':
      return quickEntry ? { kind: 'sides' } : { kind: 'empty' };
    case 'skipped':
    case 'incomplete':
      return { kind: 'empty' };
    default:
      return { kind: 'text', text: 'vs', translate: false, primary: false };
  }
}

/**
 * Whether the right column of a box in this state names the match's courts. A match is on its
 * courts through the active matches: the match record keeps its courts only once played.
 */
export function showsCourts(match: Match | null | undefined, showUnannouncedCourts: boolean): boolean {
  return match?.state === 'running' || (match?.state === 'planned' && showUnannouncedCourts);
}

/** The classes of a box's side by its result. */
const SIDE_CLASS = { winner: 'side winner', loser: 'side loser', none: 'side' } as const;

/**
 * A match box of a knock-out tree: the two sides and, on the right, scores, courts or "vs". The
 * match comes from the tree's rounds (already live), the names of its courts from the tree (one
 * query for all its boxes: see BoxCourts).
 */
@Component({
  selector: 'zel-elimination-tree-box',
  imports: [TranslatePipe, ZelEntryNamePlaceholder],
  // The classes, and the place and size, in one write each: a tree draws a hundred boxes and more
  // at once.
  host: {
    '[className]': 'hostClass()',
    '[attr.style]': "'top:' + top() + 'px;left:' + left() + 'px;width:' + width() + 'px;height:' + height() + 'px'",
    '[attr.data-match-id]': 'match()._id',
    '[attr.data-state]': 'match()?.state',
  },
  // Written out for its two sides and without nested blocks where a binding does: a tree draws
  // every box at once, and each block is a view of its own.
  template: `
    @let s = sides();
    <div class="names">
      <div [className]="sideClass[s[0].result ?? 'none']">
        @if (s[0].entryId) {
          <zel-entry-name-placeholder [entryId]="s[0].entryId" [vertical]="true" [match]="match()" />
        } @else if (s[0].bye) {
          <span class="bye">{{ 'COMMON-BYE' | translate }}</span>
        }
      </div>
      <div [className]="sideClass[s[1].result ?? 'none']">
        @if (s[1].entryId) {
          <zel-entry-name-placeholder [entryId]="s[1].entryId" [vertical]="true" [match]="match()" />
        } @else if (s[1].bye) {
          <span class="bye">{{ 'COMMON-BYE' | translate }}</span>
        }
      </div>
    </div>
    @let c = column();
    <div [className]="c.kind === 'text' && c.primary ? 'right primary' : 'right'">
      @switch (c.kind) {
        @case ('sides') {
          <span [className]="s[0].result === 'loser' ? 'score loser' : 'score'">{{ s[0].score }}</span>
          <span [className]="s[1].result === 'loser' ? 'score loser' : 'score'">{{ s[1].score }}</span>
        }
        @case ('text') {
          <span class="text">{{ c.translate ? (c.text | translate) : c.text }}</span>
        }
      }
    </div>
    @if (numberBadge(); as badge) {
      <span class="badge number">{{ badge }}</span>
    }
    @if (sourceBadges(); as badges) {
      <span class="badge source first">{{ badges[0] }}</span>
      <span class="badge source second">{{ badges[1] }}</span>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EliminationTreeBoxComponent {
  readonly match = input.required<Match>();
  readonly quickEntry = input(false);
  readonly top = input(0);
  readonly left = input(0);
  readonly width = input(0);
  readonly height = input(0);
  readonly clickable = input(false);
  readonly mirrored = input(false);
  readonly showUnannouncedCourts = input(false);
  /** The names of the courts the box names, joined by ","; empty while it names none. */
  readonly courtNames = input('');
  readonly numberBadge = input<string | undefined>(undefined);
  readonly sourceBadges = input<readonly [string, string] | undefined>(undefined);

  protected readonly sides = computed(() => boxSides(this.match(), this.quickEntry()));
  protected readonly column = computed(() =>
    boxColumn(this.match(), this.quickEntry(), this.courtNames(), this.showUnannouncedCourts()),
  );
  protected readonly hostClass = computed(
    () =>
      'zel-elimination-tree-box' +
      (this.mirrored() ? ' mirrored' : '') +
      (this.clickable() ? ' clickable' : '') +
      (this.numberBadge() || this.sourceBadges() ? ' badged' : ''),
  );
  protected readonly sideClass = SIDE_CLASS;
}
