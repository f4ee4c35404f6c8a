// The player table's column choice, stored with the user settings.
import { Injectable, computed, inject } from '@angular/core';

import { AppLogger } from '@zel/engine';
import { UserSettingsService } from '../../../players';
import { activatedTableColumns, availableTableColumns, type PlayerTableColumn } from './player-table';

@Injectable({ providedIn: 'root' })
export class LocalPlayerDbColumnService {
  private readonly log = AppLogger.get('LocalPlayerDbColumnService');
  private readonly settings = inject(UserSettingsService);

  readonly availableTableColumns = computed(() => availableTableColumns(this.settings.localPlayerDBSettings()));
  readonly activatedTableColumns = computed(() => activatedTableColumns(this.settings.localPlayerDBSettings()));

  /** Stores the checked columns (the player column is always shown and never stored). */
  async saveTableColumns(columns: readonly PlayerTableColumn[]): Promise<void> {
    try {
      await this.settings.saveLocalPlayerDBTableColumns(columns.filter((c) => c !== 'player'));
    } catch (error) {
      this.log.error('Error saving table columns', error);
    }
  }
}
