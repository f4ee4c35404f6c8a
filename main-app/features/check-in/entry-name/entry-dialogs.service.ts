import { Injectable, inject } from '@angular/core';
import { MatDialog, MatDialogRef } from '@angular/material/dialog';

import type { EntryId } from '@zel/engine';
import { EditEntryDialogComponent } from './edit-entry-dialog.component';
import type { EditEntryDialogData } from './edit-entry';
import type { NamedEntry } from '../../../players';
import { RemoveEntryDialogComponent } from './remove-entry-dialog.component';
import { ViewEntryFeePaymentsDialogComponent } from './view-entry-fee-payments-dialog.component';

/** Opens the three entry dialogs. */
@Injectable({ providedIn: 'root' })
export class EntryDialogs {
  private readonly dialog = inject(MatDialog);

  openEditEntry(data: EditEntryDialogData): MatDialogRef<EditEntryDialogComponent> {
    return this.dialog.open(EditEntryDialogComponent, { data, autoFocus: false, width: '824px', maxWidth: '95vw' });
  }

  openEntryFees(entryIds: EntryId[]): MatDialogRef<ViewEntryFeePaymentsDialogComponent> {
    return this.dialog.open(ViewEntryFeePaymentsDialogComponent, {
      data: { entryIds },
      width: '750px',
      maxWidth: '95vw',
    });
  }

  openRemoveEntry(entry: NamedEntry): MatDialogRef<RemoveEntryDialogComponent> {
    return this.dialog.open(RemoveEntryDialogComponent, { data: entry, width: '750px', maxWidth: '95vw' });
  }
}
