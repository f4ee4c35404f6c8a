import { ChangeDetectionStrategy, Component, ViewEncapsulation, computed, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { MatDialog } from '@angular/material/dialog';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { combineLatest, distinctUntilChanged, map, of, shareReplay, switchMap, type Observable } from 'rxjs';

import {
  type ActiveMatch,
  type Court,
  type Group,
  type Match,
  type Reannouncement,
  type Round,
  type Tournament,
  type TournamentStatisticsSnapshot,
} from '@zel/engine';

import { TournamentService } from '../../../storage';
import {
  ContextMenuService,
  ZelButton,
  ZelDatePipe,
  ZelDuration,
  ZelEntryNamePlaceholder,
  ZelHighlightAnimation,
  ZelIconButton,
  ZelLinkButton,
  ZelRoundName,
} from '../../../ui-kit';
import { openPointsInputDialog } from '../results/points-input-dialog.component';
import {
  ActiveMatchContextMenuContentComponent,
  type ActiveMatchMenuData,
} from './active-match-context-menu.component';
import { ChangeMatchModalComponent, type ChangeMatchData } from './change-match-modal.component';
import { ZelLongMatchIndicator } from './long-match-indicator.directive';
import {
  averageMatchDurationOf,
  entryNameInput,
  disciplineText,
  liveResultText,
  sideEntryIds,
  sideReannouncement,
  type SideReannouncement,
} from './match-texts';

export type ActiveMatchSize = 'normal' | 'small' | 'tiny';

interface RowModel {
  court: Court | null;
  active: ActiveMatch | null;
  match: Match | null;
  round: Round | null;
  discipline: string;
  reannouncements: [SideReannouncement | null, SideReannouncement | null];
}

const EMPTY_ROW: RowModel = {
  court: null,
  active: null,
  match: null,
  round: null,
  discipline: '',
  reannouncements: [null, null],
};

/** One court of the active matches: the match on it, its time, and what the organiser can do with it. */
@Component({
  selector: 'app-active-match-row',
  imports: [
    TranslatePipe,
    ZelButton,
    ZelDatePipe,
    ZelDuration,
    ZelEntryNamePlaceholder,
    ZelHighlightAnimation,
    ZelIconButton,
    ZelLinkButton,
    ZelLongMatchIndicator,
    ZelRoundName,
  ],
  host: {
    class: 'app-active-match-row match-row',
    '[class.first]': 'first()',
    '[class.last]': 'last()',
    '[class.active]': 'isActive()',
    '[class.planned]': 'isPlanned()',
    '[attr.data-court]': 'row().court?.number',
  },
  template: `
    @let r = row();
    <div
      class="highlight"
      zelHighlightAnimation
      [startTime]="r.match?.startTime"
      [duration]="120"
      [stepped]="true"
    ></div>
    <div class="col court">
      <span class="court-badge" [class.active]="isActive()" [class.assigned]="!!r.court" data-testid="court-name">{{
        r.court?.name || r.court?.number
      }}</span>
    </div>
    <div class="col discipline" data-testid="discipline">{{ r.discipline }}</div>
    <div class="col round" data-testid="round">
      @if (r.round) {
        <zel-round-name [round]="r.round" [short]="true" />
      }
    </div>
    <div class="col match">
      <div class="side left">
        @if (r.match?.entries?.[0]; as left) {
          <zel-entry-name-placeholder [entryId]="side(left)" align="right" [match]="r.match" />
        }
        @if (r.reannouncements[0]; as tag) {
          <span class="reannouncement-tag" data-testid="reannouncement-tag"
            >{{ 'TOURNAMENT-REANNOUNCEMENT_TAG' | translate: { num: tag.num } }} ➞
            {{ tag.time | zelDate: 'time' }}</span
          >
        }
      </div>
      <div class="centre">
        @if (isLive()) {
          <button type="button" zelLinkButton class="live-result" data-testid="live-result" (click)="enterResult()">
            <span class="live-score">{{ liveText() }}</span>
            <span class="live-label">{{ 'COMMON-LIVE' | translate }}</span>
          </button>
        } @else if (isActive()) {
          <zel-button
            data-testid="enter-result"
            appearance="tertiary"
            color="text"
            size="medium"
            label="COMMON-BTN-ENTER_RESULT"
            (click)="enterResult()"
          />
        } @else if (!r.match || isPlanned()) {
          <zel-icon-button
            icon="sync"
            size="medium"
            label="COMMON-BTN-CHANGE_MATCH"
            data-testid="replace"
            (click)="replace()"
          />
        }
      </div>
      <div class="side right">
        @if (r.match?.entries?.[1]; as right) {
          <zel-entry-name-placeholder [entryId]="side(right)" [match]="r.match" />
        }
        @if (r.reannouncements[1]; as tag) {
          <span class="reannouncement-tag" data-testid="reannouncement-tag"
            >{{ 'TOURNAMENT-REANNOUNCEMENT_TAG' | translate: { num: tag.num } }} ➞
            {{ tag.time | zelDate: 'time' }}</span
          >
        }
      </div>
    </div>
    <button
      type="button"
      zelLinkButton
      class="col time"
      data-testid="time"
      [class.planned]="isPlanned()"
      [class.running]="isActive()"
      [zelLongMatchIndicator]="r.match?.startTime"
      [averageMatchDuration]="averageDuration()"
      [thresholdMinutes]="threshold()"
      [enabled]="longMatchSwitch() && isActive()"
      (click)="openMenu($event)"
      (contextmenu)="openMenu($event)"
    >
      @if (isActive() && r.match?.startTime; as start) {
        <zel-duration [date]="start" />
      } @else if (isPlanned()) {
        <zel-icon-button
          icon="campaign"
          data-testid="announce"
          [size]="size() === 'tiny' ? 'small' : 'medium'"
          (click)="announce()"
        />
      }
    </button>
  `,
  styleUrl: './match-rows.css',
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ActiveMatchRowComponent {
  protected readonly side = entryNameInput;
  private readonly tournaments = inject(TournamentService);
  private readonly translate = inject(TranslateService);
  private readonly dialog = inject(MatDialog);
  private readonly menus = inject(ContextMenuService);

  readonly tournamentId = input.required<string>();
  readonly courtId = input.required<string>();
  readonly first = input(false);
  readonly last = input(false);
  readonly size = input<ActiveMatchSize>('normal');

  private readonly tournament$: Observable<Tournament> = toObservable(this.tournamentId).pipe(
    switchMap((id) => this.tournaments.streams.tournament(id)),
  );
  private readonly tournament = toSignal(this.tournament$);
  private readonly statistics = toSignal(this.tournaments.statistics.statistics$);

  readonly row = toSignal(
    combineLatest([toObservable(this.tournamentId), toObservable(this.courtId)]).pipe(
      switchMap(([tournamentId, courtId]) => this.rowOf(tournamentId, courtId)),
    ),
    { initialValue: EMPTY_ROW },
  );

  readonly isPlanned = computed(() => {
    const state = this.row().match?.state;
    return state === 'open' || state === 'planned';
  });
  readonly isActive = computed(() => !!this.row().match?.startTime && !!this.row().active?.announced);
  readonly isLive = computed(() => this.row().match?.state === 'running' && !!this.row().match?.isLiveResult);
  protected readonly liveText = computed(() => liveResultText(this.row().match?.encounters));
  protected readonly longMatchSwitch = computed(() => this.tournament()?.options?.longMatchIndicatorEnabled ?? true);
  protected readonly threshold = computed(() => this.tournament()?.options?.longMatchIndicatorThreshold ?? 0);
  protected readonly averageDuration = computed(() =>
    averageMatchDurationOf(
      this.statistics() as TournamentStatisticsSnapshot | undefined,
      this.row().match?.stageId,
      this.row().match?.groupId,
    ),
  );

  private rowOf(tournamentId: string, courtId: string): Observable<RowModel> {
    const streams = this.tournaments.streams;
    const active$ = streams.activeMatchByCourt(tournamentId, courtId);
    return combineLatest([streams.courtById(courtId), active$, this.tournament$]).pipe(
      switchMap(([court, active, tournament]) => {
        if (!active) return of({ ...EMPTY_ROW, court });
        const match$ = streams.matchById(active.matchId).pipe(shareReplay({ bufferSize: 1, refCount: true }));
        // A new copy of the match (its live result, "played" as it leaves the court) asks for
        // its round, group, discipline and reannouncements again only when it names others.
        const related$ = match$.pipe(
          distinctUntilChanged(
            (a, b) => a._id === b._id && a.roundId === b.roundId && a.groupId === b.groupId && a.stageId === b.stageId,
          ),
          switchMap((match) =>
            combineLatest([
              streams.roundById(match.roundId),
              streams.groupById(match.groupId),
              streams.disciplineNameByStage(match.stageId),
              streams.reannouncementsByMatch(match._id),
            ]),
          ),
        );
        return combineLatest([match$, related$]).pipe(
          map(
            ([match, [round, group, names, reannouncements]]: [
              Match,
              [Round, Group, { shortName: string }, Reannouncement[]],
            ]) => ({
              court,
              active,
              match,
              round,
              discipline: disciplineText(
                this.translate,
                !!tournament.options?.multiDisciplineTournament,
                names?.shortName,
                group,
              ),
              reannouncements: [
                sideReannouncement(reannouncements, sideEntryIds(match.entries[0])),
                sideReannouncement(reannouncements, sideEntryIds(match.entries[1])),
              ] as RowModel['reannouncements'],
            }),
          ),
        );
      }),
      distinctUntilChanged(),
    );
  }

  enterResult(): void {
    const matchId = this.row().match?._id;
    if (matchId) openPointsInputDialog(this.dialog, matchId);
  }

  async announce(): Promise<void> {
    const matchId = this.row().match?._id;
    if (matchId) await this.tournaments.manager.announceMatch(matchId);
  }

  /** Opens the replacement dialog; a chosen match goes to this court. */
  replace(): void {
    const data: ChangeMatchData = {
      tournamentId: this.tournamentId(),
      courtId: this.courtId(),
      matchId: this.row().match?._id,
    };
    const ref = this.dialog.open<ChangeMatchModalComponent, ChangeMatchData, string | undefined>(
      ChangeMatchModalComponent,
      { data, width: '900px', maxWidth: '95vw' },
    );
    ref.afterClosed().subscribe((chosen) => {
      if (!chosen) return;
      this.tournaments.manager.assignMatch(chosen, this.courtId()).catch((error) => console.error(error));
    });
  }

  /** The court's menu: announce or unannounce the match on it. */
  openMenu(event: MouseEvent): void {
    event.preventDefault();
    const row = this.row();
    if (!row.active || !row.court) return;
    const data: ActiveMatchMenuData = {
      activeMatch: this.tournaments.streams.activeMatchByCourt(this.tournamentId(), this.courtId()),
      court: this.tournaments.streams.courtById(this.courtId()),
    };
    const ref = this.menus.openFromEvent(event, {
      component: ActiveMatchContextMenuContentComponent,
      data,
      panelClass: ['zel-menu', 'zel-context-menu'],
    });
    if (!ref) return;
    const subscriptions = [
      ref.instance.announceMatch.subscribe((matchId) =>
        this.fromMenu(() => this.tournaments.manager.announceMatch(matchId)),
      ),
      ref.instance.unannounceMatch.subscribe((matchId) =>
        this.fromMenu(() => this.tournaments.manager.unannounceMatch(matchId)),
      ),
    ];
    ref.onDestroy(() => subscriptions.forEach((s) => s.unsubscribe()));
  }

  private fromMenu(action: () => Promise<void>): void {
    action()
      .catch((error) => console.error(error))
      .finally(() => this.menus.close());
  }
}
