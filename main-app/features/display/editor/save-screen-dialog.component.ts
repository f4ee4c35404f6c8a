import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { FormControl, ReactiveFormsModule, Validators } from '@angular/forms';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { MatRadioModule } from '@angular/material/radio';

import type { ScreenConfig } from '../../../shell';
import {
  NAME_MAX_LENGTH,
  ZelButton,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
} from '../../../ui-kit';

export interface SaveScreenResult {
  action: 'override' | 'new';
  name: string;
}

/** Asks whether a screen replaces its stored version or is stored as a new screen under a name. */
@Component({
  selector: 'display-app-save-screen-dialog',
  imports: [
    MatFormFieldModule,
    MatInputModule,
    MatRadioModule,
    ReactiveFormsModule,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="Save Screen" (close)="ref.close()" />
      <zel-dialog-content>
        <p>I want to:</p>
        <mat-radio-group class="choices" [formControl]="action">
          <mat-radio-button value="override" data-testid="save-override"
            >Override the "{{ screen.name }}" Screen</mat-radio-button
          >
          <mat-radio-button value="new" data-testid="save-new">Save it a a new Screen</mat-radio-button>
        </mat-radio-group>
        <mat-form-field appearance="outline" class="name" subscriptSizing="dynamic">
          <mat-label>Name</mat-label>
          <input matInput data-testid="save-name" [formControl]="name" [maxlength]="maxLength" />
          @if (name.invalid) {
            <mat-error>You must enter a value</mat-error>
          }
        </mat-form-field>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button data-testid="save-cancel" label="Cancel" appearance="tertiary" (click)="ref.close()" />
        <zel-button data-testid="save-screen" label="save" appearance="primary" color="primary" (click)="save()" />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .choices {
      display: flex;
      flex-direction: column;
      gap: 8px;
    }
    .name {
      width: 100%;
      margin-top: 12px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SaveScreenDialogComponent {
  protected readonly screen = inject<ScreenConfig>(MAT_DIALOG_DATA);
  protected readonly ref = inject<MatDialogRef<SaveScreenDialogComponent, SaveScreenResult>>(MatDialogRef);
  protected readonly maxLength = NAME_MAX_LENGTH;
  readonly action = new FormControl<'override' | 'new'>('override', { nonNullable: true });
  readonly name = new FormControl(
    { value: '', disabled: true },
    { nonNullable: true, validators: Validators.required },
  );

  constructor() {
    this.action.valueChanges.subscribe((action) => {
      if (action === 'new') this.name.enable();
      else this.name.disable();
    });
  }

  save(): void {
    const action = this.action.value;
    if (action === 'new' && !this.name.value.trim()) {
      this.name.markAsTouched();
      return;
    }
    this.ref.close({ action, name: this.name.value });
  }
}
