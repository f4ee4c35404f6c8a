import { ChangeDetectionStrategy, Component, input } from '@angular/core';
import { ReactiveFormsModule } from '@angular/forms';
import { provideNativeDateAdapter } from '@angular/material/core';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { TranslatePipe } from '@ngx-translate/core';

import { SelfBoundControl, dirtyErrorStateMatcher } from './self-binding';

/** Date input with a calendar pop-up behind a toggle after the input, on the platform's dates. */
@Component({
  selector: 'zel-datepicker',
  imports: [ReactiveFormsModule, MatFormFieldModule, MatInputModule, MatDatepickerModule, TranslatePipe],
  providers: [provideNativeDateAdapter()],
  host: { class: 'zel-datepicker' },
  template: `
    <mat-form-field appearance="outline" [class]="class()" subscriptSizing="dynamic">
      @if (label()) {
        <mat-label>{{ label() | translate }}</mat-label>
      }
      <input
        matInput
        [matDatepicker]="picker"
        [formControl]="control()"
        [errorStateMatcher]="errorStateMatcher"
        [placeholder]="placeholder()"
      />
      <mat-datepicker-toggle matIconSuffix [for]="picker" />
      <mat-datepicker #picker />
    </mat-form-field>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelDatepicker extends SelfBoundControl<Date> {
  readonly label = input<string | undefined>(undefined);
  readonly class = input('wide');
  readonly placeholder = input('');
  protected readonly errorStateMatcher = dirtyErrorStateMatcher;
}
