import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule, Validators } from '@angular/forms';
import { MatCheckboxModule } from '@angular/material/checkbox';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslatePipe } from '@ngx-translate/core';

import type { WidgetConfig } from '../../../shell';
import {
  FREE_TEXT_MAX_LENGTH,
  ZelButton,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
} from '../../../ui-kit';
import type { WidgetDefinition, WidgetOptionDefinition } from '../widgets/widget-options';
import { ImageInputComponent } from './image-input.component';

export interface WidgetSettingsData {
  definition: WidgetDefinition;
  widget: WidgetConfig;
}

/** The value a field starts with: the widget's, else the default (a checkbox's as true or false). */
export function startValue(option: WidgetOptionDefinition, widget: WidgetConfig): unknown {
  const stored = widget.options?.[option.property];
  if (stored !== undefined && stored !== null) return stored;
  return option.type === 'checkbox' ? !!option.default : option.default;
}

/** One field per option of the widget's type; "save" hands back every value as it stands. */
@Component({
  selector: 'display-app-widget-settings-dialog',
  imports: [
    ImageInputComponent,
    MatCheckboxModule,
    MatFormFieldModule,
    MatInputModule,
    MatSelectModule,
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="Change Options" (close)="ref.close()" />
      <zel-dialog-content>
        <form class="options" [formGroup]="form" (submit)="$event.preventDefault()">
          @for (option of options; track option.property) {
            <div class="option" [class]="option.extraClass ?? ''" [attr.data-option]="option.property">
              @switch (option.type) {
                @case ('checkbox') {
                  <mat-checkbox [formControlName]="option.property">{{
                    option.translationKey | translate
                  }}</mat-checkbox>
                }
                @case ('select') {
                  <mat-form-field appearance="outline" subscriptSizing="dynamic">
                    <mat-label>{{ option.translationKey | translate }}</mat-label>
                    <mat-select [formControlName]="option.property">
                      @for (choice of option.options ?? []; track $index) {
                        <mat-option [value]="choice.value">{{ choice.label | translate }}</mat-option>
                      }
                    </mat-select>
                  </mat-form-field>
                }
                @case ('file') {
                  <div class="file-label">{{ option.translationKey | translate }}</div>
                  <display-app-image-input [formControlName]="option.property" />
                }
                @case ('textarea') {
                  <mat-form-field appearance="outline" subscriptSizing="dynamic">
                    <mat-label>{{ option.translationKey | translate }}</mat-label>
                    <textarea
                      matInput
                      rows="5"
                      [formControlName]="option.property"
                      [placeholder]="option.translationKey | translate"
                      [maxlength]="maxText"
                    ></textarea>
                  </mat-form-field>
                }
                @case ('text') {
                  <mat-form-field appearance="outline" subscriptSizing="dynamic">
                    <mat-label>{{ option.translationKey | translate }}</mat-label>
                    <input
                      matInput
                      type="text"
                      [formControlName]="option.property"
                      [placeholder]="option.translationKey | translate"
                      [maxlength]="maxText"
                    />
                  </mat-form-field>
                }
                @default {
                  <mat-form-field appearance="outline" subscriptSizing="dynamic">
                    <mat-label>{{ option.translationKey | translate }}</mat-label>
                    <input
                      matInput
                      type="number"
                      min="1"
                      [formControlName]="option.property"
                      [placeholder]="option.type === 'number' ? (option.translationKey | translate) : ''"
                    />
                    @if (option.type === 'fontSize') {
                      <span matTextSuffix>px</span>
                    } @else if (option.unit) {
                      <span matTextSuffix>{{ option.unit }}</span>
                    }
                  </mat-form-field>
                }
              }
            </div>
          }
        </form>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button data-testid="settings-cancel" label="Cancel" appearance="tertiary" (click)="ref.close()" />
        <zel-button data-testid="settings-save" label="save" appearance="primary" color="primary" (click)="save()" />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .options {
      display: flex;
      flex-direction: column;
      gap: 12px;
      min-width: 360px;
      padding-top: 8px;
    }
    .options mat-form-field {
      width: 100%;
    }
    .file-label {
      margin-bottom: 4px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class WidgetSettingsDialogComponent {
  protected readonly data = inject<WidgetSettingsData>(MAT_DIALOG_DATA);
  protected readonly ref = inject<MatDialogRef<WidgetSettingsDialogComponent, Record<string, unknown>>>(MatDialogRef);
  protected readonly maxText = FREE_TEXT_MAX_LENGTH;
  protected readonly options = this.data.definition.options ?? [];
  readonly form = new FormGroup(
    Object.fromEntries(
      this.options.map((option) => [
        option.property,
        new FormControl(startValue(option, this.data.widget), option.required ? Validators.required : []),
      ]),
    ),
  );

  save(): void {
    this.ref.close(this.form.getRawValue());
  }
}
