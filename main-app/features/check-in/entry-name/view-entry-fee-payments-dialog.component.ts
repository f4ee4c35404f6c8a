import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';
import { merge, startWith } from 'rxjs';

import type { DisciplineId, EntryId } from '@zel/engine';
import { TournamentServiceBase } from '../../../storage';
import {
  ZelButton,
  ZelCheckbox,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelTab,
  ZelTabs,
} from '../../../ui-kit';
import { disciplineLabel } from './discipline-label';
import { EntryNameService } from '../../../players';
import {
  type EntryFeeRow,
  type ViewEntryFeePaymentsDialogData,
  allFeeRows,
  feeKey,
  feePlayers,
  playerFeeRows,
  saveEntryFees,
} from './entry-fees';
import type { LiveTournament } from './live-tournament';

interface FeeControl {
  playerId: EntryId;
  disciplineId: DisciplineId;
  control: FormControl<boolean>;
}

/** Shows and changes whether the players of entries paid their entry fee per discipline. */
@Component({
  selector: 'app-view-entry-fee-payments-dialog',
  imports: [
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelCheckbox,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelTab,
    ZelTabs,
  ],
  template: `
    <zel-dialog data-testid="entry-fee-dialog">
      <zel-dialog-header title="TOURNAMENT-ENTRY_FEE_DIALOG_HEADLINE-PAYMENT" (close)="dialogRef.close()" />
      <zel-dialog-content>
        @if (players.length > 1) {
          <zel-tabs [(selectedIndex)]="tab">
            <zel-tab data-testid="fee-tab">{{ 'COMMON-ALL' | translate }}</zel-tab>
            @for (player of players; track player._id) {
              <zel-tab data-testid="fee-tab">{{ names.getPlayerName(player) }}</zel-tab>
            }
          </zel-tabs>
        }
        <table class="fee-table">
          <thead>
            <tr>
              <th></th>
              <th></th>
              <th></th>
              <th>
                <input
                  type="checkbox"
                  data-testid="fee-all"
                  [checked]="allPaid()"
                  [disabled]="shownRows().length === 0"
                  (click)="toggleAll($event)"
                />
              </th>
            </tr>
          </thead>
          <tbody>
            @for (row of shownRows(); track $index) {
              <tr data-testid="fee-row" [attr.data-state]="row.state">
                <td>
                  <span class="state-tag" [class]="row.state">{{ row.state }}</span>
                </td>
                <td class="discipline">{{ label(row) }}</td>
                <td class="players">
                  @for (player of row.players; track player._id) {
                    <div>{{ names.getPlayerName(player) }}</div>
                  }
                </td>
                <td class="paid">
                  @for (player of row.players; track player._id) {
                    <zel-checkbox
                      [formControl]="control(player._id, row.discipline._id)"
                      [attr.data-key]="player._id + row.discipline._id"
                    />
                  }
                </td>
              </tr>
            }
          </tbody>
        </table>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button
          label="COMMON-BTN-CANCEL"
          appearance="tertiary"
          color="tertiary"
          data-testid="fee-cancel"
          (click)="dialogRef.close()"
        />
        <zel-button
          label="COMMON-BTN-SAVE"
          appearance="primary"
          color="primary"
          data-testid="fee-save"
          (click)="save()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .fee-table {
      width: 100%;
      border-collapse: collapse;
    }
    .fee-table td {
      padding: 6px 8px;
      vertical-align: top;
    }
    .state-tag {
      padding: 2px 6px;
      border-radius: 4px;
      font-size: 0.75em;
      background: var(--background-bg-on-cards);
    }
    .paid {
      display: flex;
      flex-direction: column;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ViewEntryFeePaymentsDialogComponent {
  protected readonly data = inject<ViewEntryFeePaymentsDialogData>(MAT_DIALOG_DATA);
  protected readonly dialogRef = inject<MatDialogRef<ViewEntryFeePaymentsDialogComponent>>(MatDialogRef);
  private readonly tournament = inject(TournamentServiceBase) as LiveTournament;
  protected readonly names = inject(EntryNameService);

  readonly players = feePlayers(this.tournament.reader, this.data.entryIds);
  private readonly rowsByTab: EntryFeeRow[][] = [
    allFeeRows(this.tournament.reader, this.players),
    ...this.players.map((player) => playerFeeRows(this.tournament.reader, player)),
  ];
  readonly tab = signal(0);
  readonly shownRows = computed(() => this.rowsByTab[this.tab()] ?? []);
  private readonly controls = new Map<string, FeeControl>();

  /** Counts changes of any checkbox, so the header box follows them. */
  private readonly changes = toSignal(
    merge(...this.rowsByTab[0].flatMap((row) => this.rowControls(row).map((c) => c.valueChanges))).pipe(
      startWith(null),
    ),
  );

  readonly allPaid = computed(() => {
    this.changes();
    const controls = this.shownRows().flatMap((row) => this.rowControls(row));
    return controls.length > 0 && controls.every((control) => control.value);
  });

  protected label(row: EntryFeeRow): string {
    return disciplineLabel(row.discipline);
  }

  control(playerId: EntryId, disciplineId: DisciplineId): FormControl<boolean> {
    const key = feeKey(playerId, disciplineId);
    let entry = this.controls.get(key);
    if (!entry) {
      const paid = !!this.tournament.reader.entryFeePaymentByPlayerAndDiscipline(playerId, disciplineId)?.paid;
      entry = { playerId, disciplineId, control: new FormControl(paid, { nonNullable: true }) };
      this.controls.set(key, entry);
    }
    return entry.control;
  }

  private rowControls(row: EntryFeeRow): FormControl<boolean>[] {
    return row.players.map((player) => this.control(player._id, row.discipline._id));
  }

  toggleAll(event: Event): void {
    event.preventDefault();
    const paid = !this.allPaid();
    for (const row of this.shownRows()) for (const control of this.rowControls(row)) control.setValue(paid);
  }

  async save(): Promise<void> {
    await saveEntryFees(
      this.tournament.manager,
      [...this.controls.values()].map(({ playerId, disciplineId, control }) => ({
        playerId,
        disciplineId,
        paid: control.value,
      })),
    );
    this.dialogRef.close(true);
  }
}
