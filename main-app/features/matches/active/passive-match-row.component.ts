import { ChangeDetectionStrategy, Component, ViewEncapsulation, computed, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { MatDialog } from '@angular/material/dialog';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { map, of, switchMap } from 'rxjs';

import type { Match } from '@zel/engine';

import { TournamentService } from '../../../storage';
import { ZelButton, ZelDuration, ZelEntryNamePlaceholder, ZelRoundName } from '../../../ui-kit';
import { openPointsInputDialog } from '../results/points-input-dialog.component';
import { entryNameInput } from './match-texts';
import { matchRowTexts, type MatchRowTexts } from './match-row-values';

/**
 * A match row without actions on the court: where it is, what it is, and who plays it. With
 * `nonInteractive` the names are inert: their menus open neither by pointer nor by keyboard.
 */
@Component({
  selector: 'app-passive-match-row',
  imports: [TranslatePipe, ZelButton, ZelDuration, ZelEntryNamePlaceholder, ZelRoundName],
  host: { class: 'app-passive-match-row match-row' },
  template: `
    @if (view(); as v) {
      <div class="col court">
        @if (v.texts.courts) {
          <span class="court-badge assigned" data-testid="court-name">{{ v.texts.courts }}</span>
        }
      </div>
      <div class="col discipline">{{ v.texts.discipline }}</div>
      <div class="col round">
        @if (v.texts.round) {
          <zel-round-name [round]="v.texts.round" [short]="true" />
        }
      </div>
      <div class="col match">
        <div class="side left" [attr.inert]="nonInteractive() ? '' : null">
          @if (v.match.entries[0]; as left) {
            <zel-entry-name-placeholder [entryId]="side(left)" align="right" [match]="v.match" />
          }
        </div>
        <div class="centre">
          @if (!nonInteractive() && v.match.state !== 'played') {
            <zel-button
              appearance="tertiary"
              color="text"
              label="COMMON-BTN-ENTER_RESULT"
              data-testid="enter-result"
              (click)="enterResult($event, v.match)"
            />
          } @else {
            <span class="vs">{{ 'COMMON-VS' | translate }}</span>
          }
        </div>
        <div class="side right" [attr.inert]="nonInteractive() ? '' : null">
          @if (v.match.entries[1]; as right) {
            <zel-entry-name-placeholder [entryId]="side(right)" [match]="v.match" />
          }
        </div>
      </div>
      @if (showTime()) {
        <div [class]="'col time ' + v.match.state">
          @if (v.match.state === 'played' && v.match.startTime) {
            <zel-duration [date]="v.match.startTime" />
          }
        </div>
      }
    }
  `,
  styleUrl: './match-rows.css',
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PassiveMatchRowComponent {
  protected readonly side = entryNameInput;
  private readonly tournaments = inject(TournamentService);
  private readonly translate = inject(TranslateService);
  private readonly dialog = inject(MatDialog);

  readonly matchId = input.required<string>();
  readonly showTime = input(true);
  readonly nonInteractive = input(false);

  protected readonly view = toSignal<{ match: Match; texts: MatchRowTexts } | null>(
    toObservable(this.matchId).pipe(
      switchMap((id) => (id ? this.tournaments.streams.matchById(id) : of(null))),
      switchMap((match) =>
        match
          ? matchRowTexts(this.tournaments.streams, this.translate, match).pipe(map((texts) => ({ match, texts })))
          : of(null),
      ),
    ),
    { initialValue: null },
  );
  protected readonly played = computed(() => this.view()?.match.state === 'played');

  protected enterResult(event: Event, match: Match): void {
    event.stopPropagation();
    openPointsInputDialog(this.dialog, match._id);
  }
}
