import { ChangeDetectionStrategy, Component, DestroyRef, ErrorHandler, inject, signal } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { MAT_DIALOG_DATA, MatDialog, MatDialogRef } from '@angular/material/dialog';
import { combineLatest, distinctUntilChanged, switchMap } from 'rxjs';

import {
  AppLogger,
  padEncounters,
  summarizeMatchResult,
  type Match,
  type MatchConfiguration,
  type MatchEncounters,
  type MatchSet,
  type MatchSide,
  type MatchSummary,
} from '@zel/engine';

import { TournamentService } from '../../../storage';
import { DIALOG_LEFT_CLASS, ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent } from '../../../ui-kit';
import { hasCompleteEntries } from '../../display';
import { applySetChange, effectiveOptions } from './result-entry';
import { ResultEntryNames } from './result-entry-names.port';
import { SetPointsInputComponent, SetQuickEntryComponent } from './set-inputs.component';

const copy = (encounters: MatchEncounters): MatchEncounters => encounters.map((sets) => sets.map((set) => [...set]));
const sideText = (value: number | null) => (value === null || value === undefined ? '-' : String(value));

/** Entry ids of one side of a match: the entry, or the players of a team formed for the match. */
function sideIds(side: MatchSide | undefined): string[] {
  if (Array.isArray(side)) return side.filter((id): id is string => typeof id === 'string' && id !== '');
  return typeof side === 'string' && side ? [side] : [];
}

/** Enters or corrects the result of one match, set by set. */
@Component({
  selector: 'app-points-input-dialog',
  imports: [ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, SetPointsInputComponent, SetQuickEntryComponent],
  template: `
    <zel-dialog class="points-input-dialog">
      <div class="points-header" data-testid="points-header">
        <span class="names left" data-testid="left-names">{{ names()[0] }}</span>
        <span class="running-result" data-testid="running-result">{{ resultText() }}</span>
        <span class="names right" data-testid="right-names">{{ names()[1] }}</span>
      </div>
      <zel-dialog-content>
        @for (sets of encounters(); track e; let e = $index) {
          @if (configurations()[e]; as config) {
            <section class="encounter" data-testid="encounter">
              @if (encounters().length > 1) {
                <h3 class="encounter-name" data-testid="encounter-name">{{ config.name }}</h3>
              }
              @for (set of sets; track s; let s = $index) {
                @if (config.quickEntry) {
                  <app-set-quick-entry
                    data-testid="set-row"
                    [set]="set"
                    [config]="config"
                    [entries]="names()"
                    (pointsChanged)="onSetChanged(e, s, $event)"
                  />
                } @else {
                  <app-set-points-input
                    data-testid="set-row"
                    [set]="set"
                    [config]="config"
                    (pointsChanged)="onSetChanged(e, s, $event)"
                  />
                }
              }
            </section>
          }
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button
          data-testid="cancel"
          appearance="tertiary"
          label="COMMON-BTN-CANCEL"
          [tabindex]="-1"
          (click)="cancel()"
        />
        <zel-button
          data-testid="save"
          appearance="primary"
          color="primary"
          label="COMMON-BTN-SAVE"
          [tabindex]="-1"
          (click)="save()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .points-header {
      display: flex;
      align-items: center;
      height: 56px;
      margin: 0 16px;
      border-bottom: 1px solid var(--foreground-fg-lines-darker);
      gap: 8px;
    }
    .names {
      flex: 1 1 0;
      min-width: 0;
      overflow: hidden;
      white-space: nowrap;
      text-overflow: ellipsis;
    }
    .names.left {
      text-align: right;
    }
    .running-result {
      flex: 0 0 100px;
      text-align: center;
      font-family: 'Roboto Condensed', sans-serif;
      font-size: 18px;
    }
    .encounter {
      display: flex;
      flex-direction: column;
      align-items: center;
      gap: 4px;
      margin-bottom: 8px;
    }
    .encounter-name {
      text-align: center;
      margin: 8px 0 4px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PointsInputDialogComponent {
  private readonly logger = AppLogger.get('PointsInputDialogComponent');
  private readonly matchId = inject<string | null | undefined>(MAT_DIALOG_DATA, { optional: true });
  private readonly dialogRef = inject<MatDialogRef<PointsInputDialogComponent>>(MatDialogRef);
  private readonly tournaments = inject(TournamentService);
  private readonly entryNames = inject(ResultEntryNames);
  private readonly errors = inject(ErrorHandler);

  /** The rows shown, and the result as it would be saved. */
  readonly encounters = signal<MatchEncounters>([]);
  readonly configurations = signal<MatchConfiguration[]>([]);
  readonly result = signal<MatchSummary>([null, null]);
  /** The entry ids of both sides; the header's names follow them and every rename. */
  private readonly sides = signal<[string[], string[]]>([[], []]);
  readonly names = toSignal(
    toObservable(this.sides).pipe(
      distinctUntilChanged((a, b) => JSON.stringify(a) === JSON.stringify(b)),
      switchMap(([left, right]) =>
        combineLatest([this.entryNames.getStringFromIds(left), this.entryNames.getStringFromIds(right)]),
      ),
    ),
    { initialValue: ['', ''] as [string, string] },
  );
  protected readonly resultText = () => `${sideText(this.result()[0])} : ${sideText(this.result()[1])}`;

  private working: MatchEncounters = [];
  private match: Match | undefined;
  private closed = false;
  /** While a save runs: the match as it last came, shown only if the save is refused. */
  private saving: { latest?: Match } | undefined;

  constructor() {
    if (!this.matchId) {
      this.dialogRef.close();
      throw new Error('No match id given');
    }
    const subscription = this.tournaments.streams.matchById(this.matchId).subscribe({
      // The saved result comes back while the save runs: a dialog that then closes draws it no more.
      next: (match) => (this.saving ? (this.saving.latest = match) : this.follow(match)),
      error: (error) => {
        this.logger.error('Match not found', error);
        this.close();
      },
    });
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  /** The working copy that Save stores. */
  get workingCopy(): MatchEncounters {
    return copy(this.working);
  }

  private follow(match: Match): void {
    this.match = match;
    if (!hasCompleteEntries(match)) {
      this.close();
      return;
    }
    const reader = this.tournaments.reader;
    const stage = reader.stageById(match.stageId);
    const group = reader.groupById(match.groupId);
    const options = effectiveOptions(stage.options, group.options);
    this.configurations.set((options.matchConfigurations as MatchConfiguration[] | undefined) ?? []);
    const padded = padEncounters(match.encounters ?? [], options);
    this.encounters.set(copy(padded));
    this.working = copy(padded);
    this.result.set(summarizeMatchResult(match.encounters ?? []));
    this.sides.set([sideIds(match.entries[0]), sideIds(match.entries[1])]);
  }

  /** Stores the changed set and brings the encounter's rows to what its result needs. */
  onSetChanged(encounterIndex: number, setIndex: number, set: MatchSet): void {
    this.working = applySetChange(this.working, this.configurations(), encounterIndex, setIndex, set);
    this.encounters.set(copy(this.working));
    this.result.set(summarizeMatchResult(this.working));
  }

  cancel(): void {
    this.close();
  }

  /** Saves the working copy with the organiser's confirmation; a refused save keeps the dialog open. */
  async save(): Promise<void> {
    const match = this.match;
    if (!match || !hasCompleteEntries(match) || !this.matchId) {
      this.close();
      return;
    }
    const saving: { latest?: Match } = {};
    this.saving = saving;
    try {
      await this.tournaments.manager.saveMatchResult(this.matchId, this.workingCopy as number[][][], true);
      this.close();
    } catch (error) {
      this.errors.handleError(error);
    } finally {
      this.saving = undefined;
      if (!this.closed && saving.latest) this.follow(saving.latest);
    }
  }

  private close(): void {
    if (this.closed) return;
    this.closed = true;
    this.dialogRef.close();
  }
}

/**
 * Opens the result dialog of a match. It leaves without an exit animation: after Save the page
 * behind it shows the court's next match in the next frame, with no fading panel above it.
 */
export function openPointsInputDialog(dialog: MatDialog, matchId: string): MatDialogRef<PointsInputDialogComponent> {
  const ref = dialog.open(PointsInputDialogComponent, {
    data: matchId,
    width: '828px',
    maxWidth: '95vw',
    exitAnimationDuration: 0,
  });
  // Hidden as it starts to close (before its container changes state): the frame that shows the
  // page behind it spends nothing on the leaving dialog's content.
  ref.beforeClosed().subscribe(() => ref.addPanelClass(DIALOG_LEFT_CLASS));
  return ref;
}
