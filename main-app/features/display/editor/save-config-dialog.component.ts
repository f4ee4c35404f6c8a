import { ChangeDetectionStrategy, Component, ElementRef, inject, viewChild } from '@angular/core';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';

import { AppLogger } from '@zel/engine';
import { ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader } from '../../../ui-kit';
import { CONFIG_TEXT_MAX_LENGTH } from './load-config-dialog.component';

/** The editor's output as JSON text, to copy. */
@Component({
  selector: 'display-app-save-config-dialog',
  imports: [
    MatFormFieldModule,
    MatInputModule,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="SAve Data" (close)="ref.close()" />
      <zel-dialog-content>
        <mat-form-field appearance="outline" class="json" subscriptSizing="dynamic">
          <mat-label>JSON</mat-label>
          <textarea
            #json
            matInput
            rows="16"
            data-testid="save-json"
            [value]="text"
            [attr.maxlength]="maxLength"
          ></textarea>
        </mat-form-field>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button
          data-testid="save-copy"
          label="Copy"
          appearance="primary"
          color="primary"
          icon="content_copy"
          (click)="copy()"
        />
        <zel-button data-testid="save-close" label="Close" appearance="tertiary" (click)="ref.close()" />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .json {
      width: 100%;
      min-width: 480px;
    }
    textarea {
      font-family: monospace;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SaveConfigDialogComponent {
  private readonly logger = AppLogger.get('SaveConfigDialogComponent');
  protected readonly text = inject<string>(MAT_DIALOG_DATA);
  protected readonly ref = inject<MatDialogRef<SaveConfigDialogComponent>>(MatDialogRef);
  protected readonly maxLength = CONFIG_TEXT_MAX_LENGTH;
  private readonly json = viewChild.required<ElementRef<HTMLTextAreaElement>>('json');

  /** Writes the text area's current text to the clipboard. */
  async copy(): Promise<void> {
    try {
      await navigator.clipboard.writeText(this.json().nativeElement.value);
    } catch (error) {
      this.logger.error('Could not copy text: ', error);
    }
  }
}
