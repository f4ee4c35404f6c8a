import { ChangeDetectionStrategy, Component, ViewEncapsulation, computed, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { MatDialog } from '@angular/material/dialog';
import { MatMenuModule } from '@angular/material/menu';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { of, switchMap } from 'rxjs';

import { AppLogger, type Match } from '@zel/engine';

import { TournamentService } from '../../../storage';
import { ZelEntryNamePlaceholder, ZelIcon, ZelIconButton, ZelLinkButton, ZelRoundName } from '../../../ui-kit';
import { ZelMatchResult } from '../results/match-result.component';
import { openPointsInputDialog } from '../results/points-input-dialog.component';
import { entryNameInput } from './match-texts';
import { matchRowTexts } from './match-row-values';

/** The header row of the next matches. */
@Component({
  selector: 'app-next-matches-header',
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
export class NextMatchesHeaderComponent {}

/** The header row of the previous matches. */
@Component({
  selector: 'app-previous-matches-header',
  imports: [TranslatePipe],
  host: { class: 'matches-header match-row' },
  template: `
    <div class="col court">{{ 'TOURNAMENT-TABLE_HEAD-COURT' | translate }}</div>
    <div class="col discipline">{{ 'TOURNAMENT-TABLE_HEAD-DISCIPLINE' | translate }}</div>
    <div class="col round">{{ 'TOURNAMENT-TABLE_HEAD-ROUND' | translate }}</div>
    <div class="col match"></div>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PreviousMatchesHeaderComponent {}

/** A waiting or running match: where, what, who, and the result dialog behind "vs". */
@Component({
  selector: 'app-next-matches-row',
  imports: [TranslatePipe, ZelEntryNamePlaceholder, ZelLinkButton, ZelRoundName],
  host: {
    class: 'app-next-matches-row match-row',
    '[class.active]': "match().state === 'running'",
    '[class.assigned]': '!!texts()?.courts',
  },
  template: `
    @let t = texts();
    <div class="col court">
      @if (t?.courts) {
        <span class="court-badge assigned">{{ t?.courts }}</span>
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
      <button type="button" zelLinkButton class="centre vs" data-testid="next-vs" (click)="enterResult()">
        {{ 'COMMON-VS' | translate }}
      </button>
      <div class="side right">
        @if (match().entries[1]; as right) {
          <zel-entry-name-placeholder [entryId]="side(right)" [match]="match()" />
        }
      </div>
    </div>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class NextMatchesRowComponent {
  protected readonly side = entryNameInput;
  private readonly tournaments = inject(TournamentService);
  private readonly translate = inject(TranslateService);
  private readonly dialog = inject(MatDialog);
  readonly match = input.required<Match>();
  protected readonly texts = toSignal(
    toObservable(this.match).pipe(
      switchMap((match) => matchRowTexts(this.tournaments.streams, this.translate, match, 'active')),
    ),
  );

  protected enterResult(): void {
    openPointsInputDialog(this.dialog, this.match()._id);
  }
}

/** A played match (or a bye) with its result, and the reset in its menu. */
@Component({
  selector: 'app-previous-matches-row',
  imports: [
    MatMenuModule,
    TranslatePipe,
    ZelEntryNamePlaceholder,
    ZelIcon,
    ZelIconButton,
    ZelLinkButton,
    ZelMatchResult,
    ZelRoundName,
  ],
  host: { class: 'app-previous-matches-row match-row', '[class.bye]': 'isBye()' },
  template: `
    @let t = texts();
    <div class="col court">
      @if (t?.courts) {
        <span class="court-badge">{{ t?.courts }}</span>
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
      <button type="button" zelLinkButton class="centre" data-testid="previous-result" (click)="enterResult()">
        @if (isBye()) {
          -
        } @else {
          <zel-match-result [encounters]="match().encounters" />
        }
      </button>
      <div class="side right">
        @if (isBye() && !match().entries[1]) {
          {{ 'COMMON-BYE' | translate }}
        } @else if (match().entries[1]; as right) {
          <zel-entry-name-placeholder [entryId]="side(right)" [match]="match()" />
        }
      </div>
    </div>
    <div class="col menu">
      @if (!isBye()) {
        <zel-icon-button icon="more_vert" size="small" data-testid="previous-menu" [matMenuTriggerFor]="menu" />
        <mat-menu #menu="matMenu" class="zel-menu">
          <button mat-menu-item data-testid="reset-match" (click)="reset()">
            <zel-icon icon="delete" />{{ 'COMMON-BTN-RESET_MATCH' | translate }}
          </button>
        </mat-menu>
      }
    </div>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PreviousMatchesRowComponent {
  protected readonly side = entryNameInput;
  private readonly logger = AppLogger.get('PreviousMatchesRowComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly translate = inject(TranslateService);
  private readonly dialog = inject(MatDialog);
  readonly match = input.required<Match>();
  protected readonly isBye = computed(() => this.match().state === 'bye');
  protected readonly texts = toSignal(
    toObservable(this.match).pipe(
      switchMap((match) => matchRowTexts(this.tournaments.streams, this.translate, match, 'own')),
    ),
  );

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

function listSize(size: string | undefined): string {
  return 'matches-list size-' + (size ?? 'normal');
}

/** The matches waiting for a court or running, in the order they come. */
@Component({
  selector: 'app-next-matches-list',
  imports: [NextMatchesRowComponent],
  host: { '[class]': 'classes()' },
  template: `
    @for (match of matches(); track match._id) {
      <app-next-matches-row [match]="match" data-testid="next-match" />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class NextMatchesListComponent {
  private readonly tournaments = inject(TournamentService);
  readonly tournamentId = input.required<string>();
  private readonly tournament = toSignal(
    toObservable(this.tournamentId).pipe(switchMap((id) => (id ? this.tournaments.streams.tournament(id) : of(null)))),
  );
  protected readonly classes = computed(() => listSize(this.tournament()?.options?.activeMatchSize));
  protected readonly matches = toSignal(
    toObservable(this.tournamentId).pipe(
      switchMap((id) => (id ? this.tournaments.streams.nextMatchesByTournament(id) : of([] as Match[]))),
    ),
    { initialValue: [] as Match[] },
  );
}

/** The played matches, newest start first. */
@Component({
  selector: 'app-previous-matches-list',
  imports: [PreviousMatchesRowComponent],
  host: { '[class]': 'classes()' },
  template: `
    @for (match of matches(); track match._id) {
      <app-previous-matches-row [match]="match" data-testid="previous-match" />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PreviousMatchesListComponent {
  private readonly tournaments = inject(TournamentService);
  readonly tournamentId = input.required<string>();
  private readonly tournament = toSignal(
    toObservable(this.tournamentId).pipe(switchMap((id) => (id ? this.tournaments.streams.tournament(id) : of(null)))),
  );
  protected readonly classes = computed(() => listSize(this.tournament()?.options?.activeMatchSize));
  protected readonly matches = toSignal(
    toObservable(this.tournamentId).pipe(
      switchMap((id) => (id ? this.tournaments.streams.previousMatchesByTournament(id) : of([] as Match[]))),
    ),
    { initialValue: [] as Match[] },
  );
}
