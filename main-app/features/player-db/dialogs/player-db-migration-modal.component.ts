import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { MatDialogRef } from '@angular/material/dialog';

import {
  ZelButton,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelMarkdown,
} from '../../../ui-kit';

/** The button that closed the notice; nothing when it was closed from its header. */
export type PlayerDbMigrationChoice = 'dismiss' | 'organizations' | undefined;

/** Tells a user whose settings still hold the earlier player database choice where it went. */
@Component({
  selector: 'app-player-db-migration-modal',
  imports: [ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader, ZelMarkdown],
  template: `
    <zel-dialog>
      <zel-dialog-header title="PLAYER_DB-MIGRATION_TITLE" (close)="dialogRef.close()" />
      <zel-dialog-content>
        <zel-markdown class="migration-text" text="PLAYER_DB-MIGRATION_DESCRIPTION" />
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button data-testid="migration-dismiss" label="COMMON-DISMISS" (click)="dialogRef.close('dismiss')" />
        <zel-button
          appearance="primary"
          color="primary"
          data-testid="migration-organizations"
          label="PLAYER_DB-MIGRATION_BTN_ORGANIZATIONS"
          (click)="dialogRef.close('organizations')"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .migration-text {
      display: block;
      padding: 16px 0;
      max-width: 560px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PlayerDbMigrationModalComponent {
  protected readonly dialogRef =
    inject<MatDialogRef<PlayerDbMigrationModalComponent, PlayerDbMigrationChoice>>(MatDialogRef);
}
