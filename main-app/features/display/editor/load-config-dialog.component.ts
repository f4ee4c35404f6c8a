import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';

import { ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader } from '../../../ui-kit';

/** Longest configuration text the dialog takes (images travel inside it as base64). */
export const CONFIG_TEXT_MAX_LENGTH = 50_000_000;

const isEmptyList = (value: unknown) => !Array.isArray(value) || value.length === 0;

/**
 * Reads pasted JSON: text that is not JSON is refused; otherwise the missing parts are named,
 * in order, and the parsed object comes back.
 */
export function readConfigText(text: string, alert: (message: string) => void): Record<string, unknown> | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    alert('Invalid JSON');
    return null;
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) {
    alert('Invalid JSON');
    return null;
  }
  const config = parsed as Record<string, unknown>;
  if (isEmptyList(config['screens'])) alert('No screens found in config file');
  if (isEmptyList(config['themes'])) alert('No themes found in config file');
  if (!('_attachments' in config)) alert('No attachments found in config file');
  return config;
}

/** A text area for a configuration's JSON; "load" hands back the parsed object. */
@Component({
  selector: 'display-app-load-config-dialog',
  imports: [
    MatFormFieldModule,
    MatInputModule,
    ReactiveFormsModule,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="Load Data" (close)="ref.close()" />
      <zel-dialog-content>
        <mat-form-field appearance="outline" class="json" subscriptSizing="dynamic">
          <mat-label>JSON</mat-label>
          <textarea matInput rows="16" data-testid="load-json" [formControl]="text" [maxlength]="maxLength"></textarea>
        </mat-form-field>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button data-testid="load-cancel" label="Cancel" appearance="tertiary" (click)="ref.close()" />
        <zel-button data-testid="load-load" label="load" appearance="primary" color="primary" (click)="load()" />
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
export class LoadConfigDialogComponent {
  protected readonly ref = inject<MatDialogRef<LoadConfigDialogComponent, Record<string, unknown>>>(MatDialogRef);
  protected readonly maxLength = CONFIG_TEXT_MAX_LENGTH;
  readonly text = new FormControl('', { nonNullable: true });

  load(): void {
    const config = readConfigText(this.text.value, (message) => window.alert(message));
    if (config) this.ref.close(config);
  }
}
