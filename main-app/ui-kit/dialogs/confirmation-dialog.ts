import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelButton } from '../buttons/button';
import { ZelMarkdown } from '../widgets/markdown';
import { ZelSpotlightDialog, ZelSpotlightDialogActions } from './spotlight-dialog';

export interface ConfirmationDialogData {
  icon?: string;
  headline: string;
  headlineParams?: Record<string, unknown>;
  /** Translation key of a markdown text, or a text that is shown unchanged. */
  message?: string;
  messageParams?: Record<string, unknown>;
  mainButtonLabel: string;
  cancelButtonLabel?: string;
  hideCancelButton?: boolean;
}

/**
 * Asks one yes/no question. Closes with true (main button), false (cancel) or
 * no value (close button, Escape, click beside the dialog).
 */
@Component({
  selector: 'zel-confirmation-dialog',
  imports: [ZelSpotlightDialog, ZelSpotlightDialogActions, ZelButton, ZelMarkdown, TranslatePipe],
  template: `
    <zel-spotlight-dialog iconTone="danger" [icon]="data.icon ?? 'warning'" (closeClick)="dialogRef.close()">
      <h2 class="zel-confirmation-headline">{{ data.headline | translate: data.headlineParams ?? {} }}</h2>
      @if (data.message) {
        <zel-markdown
          class="zel-confirmation-message"
          [text]="data.message"
          [translateParams]="data.messageParams ?? {}"
        />
      }
      <zel-spotlight-dialog-actions>
        @if (!data.hideCancelButton) {
          <zel-button
            class="cancel"
            appearance="tertiary"
            color="tertiary"
            size="large"
            [tabindex]="-1"
            [label]="data.cancelButtonLabel ?? 'COMMON-BTN-CANCEL'"
            (click)="dialogRef.close(false)"
          />
        }
        <zel-button
          class="primary"
          appearance="primary"
          color="error"
          size="large"
          [label]="data.mainButtonLabel"
          (click)="dialogRef.close(true)"
        />
      </zel-spotlight-dialog-actions>
    </zel-spotlight-dialog>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelConfirmationDialog {
  protected readonly data = inject<ConfirmationDialogData>(MAT_DIALOG_DATA);
  protected readonly dialogRef = inject<MatDialogRef<ZelConfirmationDialog, boolean>>(MatDialogRef);
}
