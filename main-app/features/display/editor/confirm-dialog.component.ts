import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';

import { ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent } from '../../../ui-kit';

export interface ConfirmDialogData {
  message: string;
}

/** A question with "No" and "Yes"; closes with true for "Yes". */
@Component({
  selector: 'display-app-confirm-dialog',
  imports: [ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent],
  template: `
    <zel-dialog>
      <zel-dialog-content>
        <p class="message" data-testid="confirm-message">{{ data.message }}</p>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button data-testid="confirm-no" label="No" appearance="tertiary" (click)="ref.close(false)" />
        <zel-button
          data-testid="confirm-yes"
          label="Yes"
          appearance="primary"
          color="primary"
          (click)="ref.close(true)"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .message {
      font-size: 16px;
      margin: 8px 0;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ConfirmDialogComponent {
  protected readonly data = inject<ConfirmDialogData>(MAT_DIALOG_DATA);
  protected readonly ref = inject<MatDialogRef<ConfirmDialogComponent, boolean>>(MatDialogRef);
}
