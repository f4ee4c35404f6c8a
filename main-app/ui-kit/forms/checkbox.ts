import { ChangeDetectionStrategy, Component, effect, input, untracked } from '@angular/core';
import { ReactiveFormsModule } from '@angular/forms';
import { MatCheckboxModule } from '@angular/material/checkbox';
import { TranslatePipe } from '@ngx-translate/core';

import { SelfBoundControl } from './self-binding';

/** Checkbox with a translated label and optional explanation. */
@Component({
  selector: 'zel-checkbox',
  imports: [ReactiveFormsModule, MatCheckboxModule, TranslatePipe],
  host: { class: 'zel-checkbox' },
  template: `
    <mat-checkbox [formControl]="control()" [aria-label]="label() | translate" />
    <div class="zel-checkbox-label" (click)="toggle()">
      @if (label()) {
        <span class="zel-checkbox-text">{{ label() | translate }}</span>
      }
      @if (explanation()) {
        <span class="zel-checkbox-explanation">{{ explanation() | translate }}</span>
      }
      <ng-content />
    </div>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelCheckbox extends SelfBoundControl<boolean> {
  readonly label = input('');
  readonly explanation = input('');
  readonly checked = input<boolean | undefined>(undefined);

  constructor() {
    super();
    // Stand-alone use: the private control follows `checked` without events.
    effect(() => {
      const checked = this.checked();
      if (this.ngControl) return;
      untracked(() => this.privateControl.setValue(checked ?? false, { emitEvent: false }));
    });
  }

  protected toggle(): void {
    const control = this.control();
    if (control.disabled) return;
    control.setValue(!control.value);
    control.markAsDirty();
    control.markAsTouched();
  }
}
