// The tournament list's debug dialog: repairs of the local tournament database.
import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';
import type { StoredTransaction } from '../../../storage';
import { AppDebugService } from './app-debug.service';

/** The tournament the fix button repairs. */
export const FIX_TOURNAMENT_ID = 'zel:NOd9svZEQ6sM9';

@Component({
  selector: 'app-tournament-list-debug-dialog',
  imports: [TranslatePipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <header class="debug-head"><h2>Debug</h2></header>
    <div class="actions">
      <button type="button" class="recalculate" (click)="recalculateMeta()">Recalculate Tournament Meta</button>
      <button type="button" class="fix" (click)="fixTournament()">Fix {{ fixId }}</button>
      <select #removedSelect class="removed" (change)="selectedId.set(removedSelect.value)">
        <option value=""></option>
        @for (t of removed(); track t._id) {
          <option [value]="t.tournamentId">{{ t.tournamentId }}</option>
        }
      </select>
      <button type="button" class="restore" (click)="restoreTournament()">Restore Tournament</button>
    </div>
    <footer>
      <button type="button" class="cancel" (click)="close()">{{ 'COMMON-BTN-CANCEL' | translate }}</button>
    </footer>
  `,
  styles: `
    :host {
      display: block;
      padding: 16px;
    }
    h2 {
      margin: 0 0 12px;
      font-size: 18px;
    }
    .actions {
      display: flex;
      flex-direction: column;
      gap: 8px;
      align-items: flex-start;
    }
    footer {
      margin-top: 16px;
      text-align: right;
    }
  `,
})
export class TournamentListDebugDialogComponent {
  private readonly logger = AppLogger.get('TournamentListDebugDialogComponent');
  private readonly debug = inject(AppDebugService);
  private readonly dialogRef = inject(MatDialogRef<TournamentListDebugDialogComponent>, { optional: true });
  readonly fixId = FIX_TOURNAMENT_ID;
  readonly removed = signal<StoredTransaction[]>([]);
  readonly selectedId = signal('');

  constructor() {
    void this.loadRemoved();
  }

  async loadRemoved(): Promise<void> {
    try {
      this.removed.set(await this.debug.getRemovedTournaments());
    } catch (error) {
      this.logger.error('Could not list the removed tournaments', error);
    }
  }

  async recalculateMeta(): Promise<void> {
    this.logger.info('Recalculating tournament meta');
    try {
      await this.debug.recalculateMeta();
    } catch (error) {
      this.logger.error('Recalculating tournament meta failed', error);
    }
  }

  async fixTournament(): Promise<void> {
    this.logger.info('Fixing tournament');
    try {
      await this.debug.fixTournament(FIX_TOURNAMENT_ID);
    } catch (error) {
      this.logger.error('Fixing tournament failed', error);
    }
  }

  async restoreTournament(): Promise<void> {
    const id = this.selectedId();
    if (!id) return;
    this.logger.info('Restoring tournament');
    try {
      await this.debug.restoreTournament(id);
      this.selectedId.set('');
      await this.loadRemoved();
    } catch (error) {
      this.logger.error('Restoring tournament failed', error);
    }
  }

  close(): void {
    this.dialogRef?.close();
  }
}
