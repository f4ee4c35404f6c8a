import { Injectable, inject } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { firstValueFrom } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { TournamentService } from '../../../storage';
import {
  applyEntryImport,
  type EntryImportResult,
  type ImportEntriesDialogData,
  type ImportTarget,
} from './entry-import';
import { ImportEntriesDialogComponent } from './import-entries-dialog.component';

/** Opens the import dialog for a list of the open tournament and stores what it returns. */
@Injectable({ providedIn: 'root' })
export class EntryImportDialogLauncher {
  private readonly dialog = inject(MatDialog);
  private readonly tournaments = inject(TournamentService);
  private readonly log = AppLogger.get('EntryImportDialogLauncher');

  /** True when entries were stored. */
  async open(target: ImportTarget): Promise<boolean> {
    const ref = this.dialog.open<ImportEntriesDialogComponent, ImportEntriesDialogData, EntryImportResult>(
      ImportEntriesDialogComponent,
      { data: { target }, width: '900px', maxWidth: '95vw' },
    );
    const result = await firstValueFrom(ref.afterClosed());
    if (!result || result.units.length === 0) return false;
    try {
      await applyEntryImport(this.tournaments.manager, result);
      return true;
    } catch (error) {
      this.log.error('Error importing entries', error);
      return false;
    }
  }
}
