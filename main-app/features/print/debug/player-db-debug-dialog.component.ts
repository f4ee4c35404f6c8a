// The player database's debug dialog: a repair of the user's own player records.
import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';
import { AppDebugService } from './app-debug.service';

@Component({
  selector: 'app-tournament-list-debug-dialog',
  imports: [TranslatePipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <header class="debug-head"><h2>Debug</h2></header>
    <div class="actions">
      <button type="button" class="fix-source" [disabled]="running()" (click)="fixPlayerDBSource()">
        Fix LocalDB Source
      </button>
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
    footer {
      margin-top: 16px;
      text-align: right;
    }
  `,
})
export class PlayerDbDebugDialogComponent {
  private readonly logger = AppLogger.get('PlayerDbDebugDialogComponent');
  private readonly debug = inject(AppDebugService);
  private readonly dialogRef = inject(MatDialogRef<PlayerDbDebugDialogComponent>, { optional: true });
  protected readonly running = signal(false);

  async fixPlayerDBSource(): Promise<void> {
    this.running.set(true);
    try {
      const fixed = await this.debug.fixPlayerDBSource();
      this.logger.info('Fixed the source of players:', fixed);
    } catch (error) {
      this.logger.error('Fixing the player DB source failed', error);
    } finally {
      this.running.set(false);
    }
  }

  close(): void {
    this.dialogRef?.close();
  }
}
