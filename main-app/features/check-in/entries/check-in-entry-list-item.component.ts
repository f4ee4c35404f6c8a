// One row of the check-in and pre-registration lists: number, name, buckets or disciplines, and
// the remove button with its confirmation popover.
import { ChangeDetectionStrategy, Component, computed, inject, input, output } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { MatMenuModule } from '@angular/material/menu';
import { TranslatePipe } from '@ngx-translate/core';
import { combineLatest, map, of, switchMap } from 'rxjs';

import type { DisciplineId, EntryId, EntryRelation, PreRegistration, Stage, TournamentState } from '@zel/engine';

import { TournamentServiceBase } from '../../../storage';
import { ZelButton, ZelIcon, ZelIconButton } from '../../../ui-kit';
import { EntryNameService } from '../../../players';
import { EntryNameComponent, type LiveTournament } from '../entry-name';
import { CheckInBucketBadgesComponent, bucketCategories } from './bucket-badges.component';
import {
  type DisciplineAssignment,
  type DisciplineRemoval,
  DisciplineTagListComponent,
} from './discipline-tag.component';
import { NO_LIMIT, safeStream, shortLabel, tournamentStream } from './live';

/** Whether a row may be removed: by its stage's state, else by the tournament's state and the list. */
export function removalAllowed(
  stage: Pick<Stage, 'state'> | null | undefined,
  tournamentState: TournamentState | undefined,
  preRegistration: boolean,
): boolean {
  if (stage) return stage.state === 'planned';
  return tournamentState === 'pre-registration' || (tournamentState === 'check-in' && !preRegistration);
}

/** The first record per discipline, in order. */
function onePerDiscipline<T extends { disciplineId: DisciplineId }>(records: readonly T[]): T[] {
  const seen = new Set<DisciplineId>();
  return records.filter((r) => !seen.has(r.disciplineId) && seen.add(r.disciplineId));
}

type Assignment = EntryRelation | PreRegistration;

@Component({
  selector: 'app-check-in-entry-list-item',
  imports: [
    CheckInBucketBadgesComponent,
    DisciplineTagListComponent,
    EntryNameComponent,
    MatMenuModule,
    TranslatePipe,
    ZelButton,
    ZelIcon,
    ZelIconButton,
  ],
  host: {
    class: 'app-check-in-entry-list-item',
    '[class.checked-in]': 'checkedIn()',
    '[class.waitlist]': 'waitlist()',
    '[class.no-delete]': '!removeAllowed()',
    '[attr.data-entry-id]': 'entryId()',
  },
  template: `
    <span class="number" data-testid="row-number">{{ index() + 1 }}</span>
    <app-entry-name
      class="row-name"
      [entryId]="entryId()"
      [checkIn]="true"
      [disciplineId]="disciplineId()"
      [entryFeeEnabled]="entryFeeEnabled()"
      [preRegistration]="preRegistration()"
    />
    @if (disciplineId(); as d) {
      @if (hasBuckets()) {
        <app-check-in-bucket-badges
          [entryId]="entryId()"
          [disciplineId]="d"
          [stage]="stage()"
          [isPreRegistration]="preRegistration()"
        />
      }
    } @else {
      <app-discipline-tag-list
        [assignments]="tags()"
        [entryId]="entryId()"
        [removeEnabled]="removeAllowed()"
        (remove)="removeFromDiscipline.emit($event)"
      />
    }
    @if (removeAllowed()) {
      <zel-icon-button
        icon="delete"
        size="small"
        class="remove-button"
        data-testid="row-remove"
        #confirmTrigger="matMenuTrigger"
        [matMenuTriggerFor]="confirm"
      />
      <mat-menu #confirm="matMenu" class="zel-menu">
        <div class="remove-popover" (click)="$event.stopPropagation()">
          <div class="remove-title">{{ 'CHECK_IN-DIALOG_TITLE-REMOVE_ENTRY' | translate: { name: name() } }}</div>
          @if (partners().length) {
            <div class="partners-warning" data-testid="partners-warning">
              <zel-icon icon="report_problem" />{{ 'CHECK_IN-DIALOG_TEXT-PARTNERS_REMOVED' | translate }}
            </div>
            @for (line of partners(); track line) {
              <div class="partner-line" data-testid="partner-line">{{ line }}</div>
            }
          }
          <div class="remove-actions">
            <zel-button label="COMMON-BTN-CLOSE" data-testid="remove-close" (click)="closeMenu(confirmTrigger)" />
            <zel-button
              label="COMMON-BTN-DELETE"
              icon="delete"
              color="error"
              appearance="primary"
              data-testid="remove-confirm"
              (click)="closeMenu(confirmTrigger); remove.emit(entryId())"
            />
          </div>
        </div>
      </mat-menu>
    }
  `,
  styles: `
    :host {
      display: flex;
      align-items: center;
      gap: 8px;
      min-height: 36px;
      padding: 2px 8px;
      border-bottom: 1px solid var(--foreground-fg-lines-darker);
      background: var(--background-bg-cards);
    }
    :host(.waitlist) {
      background: repeating-linear-gradient(
        -45deg,
        var(--background-bg-cards),
        var(--background-bg-cards) 6px,
        var(--background-bg-on-cards) 6px,
        var(--background-bg-on-cards) 12px
      );
      opacity: 0.7;
    }
    :host(.checked-in) .row-name {
      opacity: 0.5;
    }
    .number {
      width: 28px;
      text-align: right;
      color: var(--foreground-fg-muted);
      font-variant-numeric: tabular-nums;
    }
    .row-name {
      flex: 1;
      min-width: 0;
    }
    .remove-popover {
      padding: 8px 16px;
      max-width: 320px;
    }
    .remove-title {
      font-weight: 600;
      margin-bottom: 8px;
    }
    .partners-warning {
      display: flex;
      align-items: center;
      gap: 4px;
      color: rgb(var(--modi-orange));
    }
    .remove-actions {
      display: flex;
      justify-content: flex-end;
      gap: 8px;
      margin-top: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CheckInEntryListItemComponent {
  private readonly tournament = inject(TournamentServiceBase) as LiveTournament;
  private readonly entryNames = inject(EntryNameService);

  readonly entryId = input.required<EntryId>();
  readonly disciplineId = input<DisciplineId | undefined>(undefined);
  readonly stage = input<Stage | undefined>(undefined);
  readonly index = input.required<number>();
  readonly preRegistration = input(false);
  readonly preRegistrationLimit = input(NO_LIMIT);
  readonly entryFeeEnabled = input(false);
  readonly remove = output<EntryId>();
  /** A discipline chip's removal: the entry leaves that discipline only. */
  readonly removeFromDiscipline = output<DisciplineRemoval>();

  private readonly tournamentState = toSignal(
    tournamentStream<TournamentState | undefined>(
      this.tournament,
      (id) => this.tournament.streams.tournamentState(id),
      undefined,
    ),
  );
  protected readonly removeAllowed = computed(() =>
    removalAllowed(this.stage(), this.tournamentState(), this.preRegistration()),
  );
  protected readonly waitlist = computed(() => this.index() + 1 > this.preRegistrationLimit());
  protected readonly hasBuckets = computed(() => bucketCategories(this.stage()).length > 0);

  private readonly entryAndMode$ = combineLatest([toObservable(this.entryId), toObservable(this.preRegistration)]);

  protected readonly checkedIn = toSignal(
    this.entryAndMode$.pipe(
      switchMap(([entryId, pre]) =>
        pre
          ? safeStream(() => this.tournament.streams.isEntryCheckedIn(this.tournament.tournamentId, entryId), false)
          : of(false),
      ),
    ),
    { initialValue: false },
  );

  protected readonly name = toSignal(
    toObservable(this.entryId).pipe(switchMap((id) => this.entryNames.getStringFromIds([id]))),
    { initialValue: '' },
  );

  /** The player's disciplines: its relations, or in pre-registration its pre-registrations. */
  protected readonly tags = toSignal(
    combineLatest([this.entryAndMode$, toObservable(this.disciplineId)]).pipe(
      switchMap(([[entryId, pre], disciplineId]) => {
        if (disciplineId) return of<DisciplineAssignment[]>([]);
        const tournamentId = this.tournament.tournamentId;
        return safeStream<Assignment[]>(
          () =>
            pre
              ? this.tournament.streams.preRegistrationsByPlayerId(tournamentId, entryId)
              : this.tournament.streams.disciplineAssignmentsByPlayerId(tournamentId, entryId),
          [],
        ).pipe(map((records) => onePerDiscipline(records)));
      }),
    ),
    { initialValue: [] as DisciplineAssignment[] },
  );

  /** The entry's records in multi-player relations (or pre-registrations). */
  private readonly teamRecords = toSignal(
    this.entryAndMode$.pipe(
      switchMap(([entryId, pre]) => {
        const tournamentId = this.tournament.tournamentId;
        const streams = this.tournament.streams;
        if (!pre) return safeStream<Assignment[]>(() => streams.assignmentsByEntryId(tournamentId, [entryId]), []);
        return combineLatest([
          safeStream<Assignment[]>(() => streams.preRegistrationsByEntryId(tournamentId, entryId), []),
          safeStream<Assignment[]>(() => streams.preRegistrationsByPlayerId(tournamentId, entryId), []),
        ]).pipe(map(([own, held]) => [...own, ...held.filter((h) => !own.some((o) => o._id === h._id))]));
      }),
    ),
    { initialValue: [] as Assignment[] },
  );

  /** "[short name] partners" per discipline whose partners would go too; only the row's discipline when given. */
  protected readonly partners = computed(() => {
    const entryId = this.entryId();
    const disciplineId = this.disciplineId();
    const records = this.teamRecords().filter(
      (r) => r.playerIds.length > 1 && (!disciplineId || r.disciplineId === disciplineId),
    );
    return onePerDiscipline(records).map((r) => {
      let discipline = null;
      try {
        discipline = this.tournament.reader.disciplineById(r.disciplineId);
      } catch {
        discipline = null;
      }
      const names = r.playerIds.filter((id) => id !== entryId).map((id) => this.entryNames.getEntryNameString(id));
      return `${shortLabel(discipline)} ${names.join(' / ')}`;
    });
  });

  protected closeMenu(trigger: { closeMenu(): void } | undefined): void {
    trigger?.closeMenu();
  }
}
