import { Injectable, inject } from '@angular/core';
import { MatDialog, type MatDialogRef } from '@angular/material/dialog';

import { SearchEntryDialogComponent } from './search-entry-dialog.component';

/** The entry search over the whole window, toggled by Ctrl+K (Cmd+K). */
@Injectable({ providedIn: 'root' })
export class TournamentSearchService {
  private readonly dialog = inject(MatDialog);
  private dialogRef: MatDialogRef<SearchEntryDialogComponent> | undefined;

  /** The key "k" with Ctrl or Meta toggles the search; the browser's own meaning of it is dropped. */
  onGlobalKeyDown(event: KeyboardEvent): void {
    if (event.key === 'k' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      this.openSearch();
    }
  }

  /** Opens the search, or closes it when it is open. */
  openSearch(): void {
    if (this.dialogRef) {
      this.dialogRef.close();
      return;
    }
    const ref = this.dialog.open(SearchEntryDialogComponent, {
      panelClass: 'zel-search-overlay',
      maxWidth: '100vw',
      autoFocus: false,
    });
    this.dialogRef = ref;
    ref.afterClosed().subscribe(() => {
      if (this.dialogRef === ref) this.dialogRef = undefined;
    });
  }

  /** Whether the search dialog is open. */
  isOpen(): boolean {
    return this.dialogRef !== undefined;
  }
}
