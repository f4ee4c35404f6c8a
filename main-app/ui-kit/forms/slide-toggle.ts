import { ChangeDetectionStrategy, Component } from '@angular/core';
import { ReactiveFormsModule } from '@angular/forms';
import { MatSlideToggleModule } from '@angular/material/slide-toggle';

import { SelfBoundControl } from './self-binding';

/** A slide toggle bound to the host's form control. */
@Component({
  selector: 'zel-slide-toggle',
  imports: [ReactiveFormsModule, MatSlideToggleModule],
  host: { class: 'zel-slide-toggle' },
  template: `<mat-slide-toggle [formControl]="control()" />`,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelSlideToggle extends SelfBoundControl<boolean> {}
