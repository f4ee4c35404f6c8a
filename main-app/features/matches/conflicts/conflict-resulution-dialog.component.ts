import { ChangeDetectionStrategy, Component, DestroyRef, inject, signal } from '@angular/core';
import { MAT_DIALOG_DATA, MatDialog, MatDialogRef } from '@angular/material/dialog';

import { AppLogger, type TournamentId } from '@zel/engine';

import { ConflictResolutionService, type ConflictResolutionResult, type StoredTransaction } from '../../../storage';
import {
  ZelButton,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelMarkdown,
} from '../../../ui-kit';
import { TransactionTimelineComponent } from './transaction-timeline.component';

/** What the dialog needs: at least the tournament (the loader hands over the whole chain error). */
export interface ConflictResulutionDialogData {
  tournamentId: TournamentId;
  [field: string]: unknown;
}

/**
 * Shows every stored transaction of a tournament as a graph, lets the user pick one path from
 * transaction 0 and keeps only that path. It cannot be dismissed: Cancel or Resolve closes it.
 */
@Component({
  selector: 'app-conflict-resulution-dialog',
  imports: [
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelMarkdown,
    TransactionTimelineComponent,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="SYNC-DIALOG_TITLE-CONFLICT_RESOLUTION" [closeButtonVisible]="false" />
      <zel-dialog-content>
        <zel-markdown text="SYNC-DIALOG_MESSAGE-CONFLICT_RESOLUTION" />
        @if (transactions().length > 0) {
          <app-transaction-timeline [transactions]="transactions()" (branchSelected)="path.set($event)" />
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button label="COMMON-BTN-CANCEL" data-testid="conflict-cancel" (click)="cancel()" />
        <zel-button
          label="SYNC-BTN-CONFLICT_RESOLUTION_RESOLVE"
          appearance="primary"
          color="primary"
          data-testid="conflict-resolve"
          [disabled]="path().length === 0 || resolving()"
          (click)="resolve()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ConflictResulutionDialogComponent {
  private readonly logger = AppLogger.get('ConflictResulutionDialogComponent');
  private readonly ref =
    inject<MatDialogRef<ConflictResulutionDialogComponent, ConflictResolutionResult>>(MatDialogRef);
  private readonly data = inject<ConflictResulutionDialogData>(MAT_DIALOG_DATA);
  private readonly conflicts = inject(ConflictResolutionService);

  readonly transactions = signal<StoredTransaction[]>([]);
  /** The internal ids of the chosen path; empty while none is chosen. */
  readonly path = signal<string[]>([]);
  protected readonly resolving = signal(false);

  constructor() {
    const subscription = this.conflicts.transactions(this.data.tournamentId).subscribe({
      next: (rows) => this.transactions.set(rows),
      error: (error) => console.error('Loading the transactions failed', error),
    });
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  cancel(): void {
    this.ref.close({ action: 'cancel' });
  }

  async resolve(): Promise<void> {
    if (this.path().length === 0) return;
    this.resolving.set(true);
    try {
      const result = await this.conflicts.resolve(this.data.tournamentId, this.path());
      if (result) this.ref.close(result);
    } finally {
      this.resolving.set(false);
    }
  }
}

/** Opens the conflict dialog, not dismissable, and answers its close value. */
export function openConflictResulutionDialog(
  dialog: MatDialog,
  data: ConflictResulutionDialogData,
): MatDialogRef<ConflictResulutionDialogComponent, ConflictResolutionResult> {
  return dialog.open<ConflictResulutionDialogComponent, ConflictResulutionDialogData, ConflictResolutionResult>(
    ConflictResulutionDialogComponent,
    { data, disableClose: true, width: '900px', maxWidth: '95vw' },
  );
}
