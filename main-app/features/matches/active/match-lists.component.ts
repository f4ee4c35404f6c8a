import { DOCUMENT } from '@angular/common';
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  ViewEncapsulation,
  computed,
  inject,
  input,
  viewChild,
} from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { MatDialog } from '@angular/material/dialog';
import { MatMenuModule } from '@angular/material/menu';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { Observable, combineLatest, distinctUntilChanged, of, scan, switchMap } from 'rxjs';

import { AppLogger, type Match } from '@zel/engine';

import { TournamentService, afterNextPaint } from '../../../storage';
import { ZelEntryNamePlaceholder, ZelIcon, ZelIconButton, ZelLinkButton, ZelRoundName } from '../../../ui-kit';
import { ZelMatchResult } from '../results/match-result.component';
import { openPointsInputDialog } from '../results/points-input-dialog.component';
import { entryNameInput } from './match-texts';
import { matchRowTexts, reuseUnchanged, sameTextSources } from './match-row-values';

/** The header row of the next and of the previous matches: court, discipline, round, the match. */
@Component({
  selector: 'app-next-matches-header, app-previous-matches-header',
  imports: [TranslatePipe],
  host: { class: 'matches-header match-row' },
  template: `
    <div class="col court">{{ 'TOURNAMENT-TABLE_HEAD-COURT' | translate }}</div>
    <div class="col discipline">{{ 'TOURNAMENT-TABLE_HEAD-DISCIPLINE' | translate }}</div>
    <div class="col round">{{ 'TOURNAMENT-TABLE_HEAD-ROUND' | translate }}</div>
    <div class="col match"></div>
  `,
  styleUrl: './match-rows.css',
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MatchesHeaderComponent {}

/**
 * The cells a next or previous match row shares: its courts, discipline and round, and the two
 * sides with the row's own centre (projected as `.centre`) between them; whatever else is
 * projected follows the match. A bye without a second entry shows "Bye" on the right.
 * `courts` says where the court names come from: the courts the match is on now ("active") or
 * the courts it was played on ("own").
 */
@Component({
  selector: 'app-match-row-cells',
  imports: [TranslatePipe, ZelEntryNamePlaceholder, ZelRoundName],
  host: { style: 'display: contents' },
  template: `
    @let t = texts();
    <div class="col court">
      @if (t?.courts) {
        <span class="court-badge" [class.assigned]="courts() === 'active'" data-testid="court-name">{{
          t?.courts
        }}</span>
      }
    </div>
    <div class="col discipline">{{ t?.discipline }}</div>
    <div class="col round">
      @if (t?.round; as round) {
        <zel-round-name [round]="round" [short]="true" />
      }
    </div>
    <div class="col match">
      <div class="side left">
        @if (match().entries[0]; as left) {
          <zel-entry-name-placeholder [entryId]="side(left)" align="right" [match]="match()" />
        }
      </div>
      <ng-content select=".centre" />
      <div class="side right">
        @if (match().state === 'bye' && !match().entries[1]) {
          {{ 'COMMON-BYE' | translate }}
        } @else if (match().entries[1]; as right) {
          <zel-entry-name-placeholder [entryId]="side(right)" [match]="match()" />
        }
      </div>
    </div>
    <ng-content />
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MatchRowCellsComponent {
  protected readonly side = entryNameInput;
  private readonly tournaments = inject(TournamentService);
  private readonly translate = inject(TranslateService);
  readonly match = input.required<Match>();
  readonly courts = input<'active' | 'own'>('active');
  // A list hands its rows a new copy of every match whenever any match changes; the texts are
  // followed again only when what they are made of changes.
  readonly texts = toSignal(
    combineLatest([toObservable(this.match), toObservable(this.courts)]).pipe(
      distinctUntilChanged(([a, courtsA], [b, courtsB]) => courtsA === courtsB && sameTextSources(a, b, courtsA)),
      switchMap(([match, courts]) => matchRowTexts(this.tournaments.streams, this.translate, match, courts)),
    ),
  );
}

/** A waiting or running match: where, what, who, and the result dialog behind "vs". */
@Component({
  selector: 'app-next-matches-row',
  imports: [MatchRowCellsComponent, TranslatePipe, ZelLinkButton],
  host: {
    class: 'app-next-matches-row match-row',
    '[class.active]': "match().state === 'running'",
    '[class.assigned]': '!!cells()?.texts()?.courts',
  },
  template: `
    <app-match-row-cells [match]="match()" courts="active">
      <button type="button" zelLinkButton class="centre vs" data-testid="next-vs" (click)="enterResult()">
        {{ 'COMMON-VS' | translate }}
      </button>
    </app-match-row-cells>
  `,
  styleUrl: './match-rows.css',
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class NextMatchesRowComponent {
  private readonly dialog = inject(MatDialog);
  readonly match = input.required<Match>();
  protected readonly cells = viewChild(MatchRowCellsComponent);

  protected enterResult(): void {
    openPointsInputDialog(this.dialog, this.match()._id);
  }
}

/** A played match (or a bye) with its result, and the reset in its menu. */
@Component({
  selector: 'app-previous-matches-row',
  imports: [
    MatMenuModule,
    MatchRowCellsComponent,
    TranslatePipe,
    ZelIcon,
    ZelIconButton,
    ZelLinkButton,
    ZelMatchResult,
  ],
  host: { class: 'app-previous-matches-row match-row', '[class.bye]': 'isBye()' },
  template: `
    <app-match-row-cells [match]="match()" courts="own">
      <button type="button" zelLinkButton class="centre" data-testid="previous-result" (click)="enterResult()">
        @if (isBye()) {
          -
        } @else {
          <zel-match-result [encounters]="match().encounters" />
        }
      </button>
      <div class="col menu">
        @if (!isBye()) {
          <zel-icon-button
            icon="more_vert"
            size="small"
            label="COMMON-BTN-MORE_OPTIONS"
            data-testid="previous-menu"
            [matMenuTriggerFor]="menu"
          />
          <mat-menu #menu="matMenu" class="zel-menu">
            <button mat-menu-item data-testid="reset-match" (click)="reset()">
              <zel-icon icon="delete" />{{ 'COMMON-BTN-RESET_MATCH' | translate }}
            </button>
          </mat-menu>
        }
      </div>
    </app-match-row-cells>
  `,
  styleUrl: './match-rows.css',
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PreviousMatchesRowComponent {
  private readonly logger = AppLogger.get('PreviousMatchesRowComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly dialog = inject(MatDialog);
  readonly match = input.required<Match>();
  protected readonly isBye = computed(() => this.match().state === 'bye');

  protected enterResult(): void {
    openPointsInputDialog(this.dialog, this.match()._id);
  }

  async reset(): Promise<void> {
    try {
      await this.tournaments.manager.resetMatch(this.match()._id);
    } catch (error) {
      this.logger.error('Error resetting match result', error);
    }
  }
}

/**
 * The rows of a list of matches: the next ones (waiting for a court or running, in the order they
 * come) or the previous ones (played, newest start first), as the stream given brings them.
 * While no part of the list is on screen (scrolled below the courts), a new answer is taken once
 * the frame in hand has been painted: the frame that shows a result on its court then lays out
 * and paints no rows out of sight (the browser draws rows near the window in advance, and a result
 * moves all of them).
 */
@Component({
  selector: 'app-matches-list',
  imports: [NextMatchesRowComponent, PreviousMatchesRowComponent],
  host: { '[class]': "'matches-list size-' + size()", '[attr.data-rows]': 'rows()' },
  template: `
    @for (match of matches(); track match._id) {
      @if (rows() === 'next') {
        <app-next-matches-row [match]="match" data-testid="next-match" />
      } @else {
        <app-previous-matches-row [match]="match" data-testid="previous-match" />
      }
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MatchesListComponent {
  /** The matches to show; a new stream replaces the old one. */
  readonly source = input.required<Observable<Match[]>>();
  readonly rows = input.required<'next' | 'previous'>();
  /** The tournament's size of the active-matches rows. */
  readonly size = input('normal');
  private readonly afterPaint = afterNextPaint(inject(DOCUMENT).defaultView);
  /** Whether any part of the list is on screen; taken as yes until the browser first tells. */
  private onScreen = true;
  protected readonly matches = toSignal(
    toObservable(this.source).pipe(
      switchMap((source) => source),
      switchMap((matches) => (this.onScreen ? of(matches) : this.painted(matches))),
      scan(reuseUnchanged, [] as readonly Match[]),
    ),
    { initialValue: [] as Match[] },
  );

  constructor() {
    if (typeof IntersectionObserver !== 'function') return;
    const observer = new IntersectionObserver(
      (entries) => (this.onScreen = entries[entries.length - 1].isIntersecting),
    );
    observer.observe(inject<ElementRef<HTMLElement>>(ElementRef).nativeElement);
    inject(DestroyRef).onDestroy(() => observer.disconnect());
  }

  /** `matches` once the next frame has been painted; a newer answer meanwhile replaces it. */
  private painted(matches: Match[]): Observable<Match[]> {
    return new Observable<Match[]>((subscriber) => {
      let wanted = true;
      this.afterPaint(() => {
        if (!wanted) return;
        subscriber.next(matches);
        subscriber.complete();
      });
      return () => (wanted = false);
    });
  }
}
