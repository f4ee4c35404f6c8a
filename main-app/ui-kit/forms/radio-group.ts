import { ChangeDetectionStrategy, Component, input } from '@angular/core';
import { ReactiveFormsModule } from '@angular/forms';
import { MatRadioModule } from '@angular/material/radio';
import { TranslatePipe } from '@ngx-translate/core';

import { SelfBoundControl } from './self-binding';

export interface RadioOption {
  label: string;
  value: unknown;
  explanation?: string;
  additionalElement?: boolean;
}

/** One radio button per option; projected content stands under the option marked `additionalElement`. */
@Component({
  selector: 'zel-radio-group',
  imports: [ReactiveFormsModule, MatRadioModule, TranslatePipe],
  host: { class: 'zel-radio-group' },
  template: `
    <mat-radio-group [formControl]="control()">
      @for (option of options(); track $index) {
        <div class="zel-radio-option">
          <mat-radio-button [value]="option.value" [aria-label]="option.label | translate" />
          <div class="zel-radio-label" (click)="choose(option)">
            <span class="zel-radio-text">{{ option.label | translate }}</span>
            @if (option.explanation) {
              <span class="zel-radio-explanation">{{ option.explanation | translate }}</span>
            }
          </div>
        </div>
        @if (option.additionalElement) {
          <div class="zel-radio-additional"><ng-content /></div>
        }
      }
    </mat-radio-group>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelRadioGroup extends SelfBoundControl {
  readonly options = input<RadioOption[]>([]);

  protected choose(option: RadioOption): void {
    const control = this.control();
    if (control.disabled) return;
    control.setValue(option.value);
    control.markAsDirty();
    control.markAsTouched();
  }
}
