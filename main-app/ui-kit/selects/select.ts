import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  Directive,
  computed,
  inject,
  input,
  signal,
} from '@angular/core';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatSelectModule } from '@angular/material/select';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { Subscription } from 'rxjs';

import { safeInstant } from '../forms/safe-instant';
import { SelfBoundControl, dirtyErrorStateMatcher } from '../forms/self-binding';

export interface SelectOption<T = unknown> {
  value: T;
  label: string;
  description?: string;
}

/** Follows the bound control's value as a signal. */
@Directive()
export abstract class ValueFollowingControl<T> extends SelfBoundControl<T> {
  protected readonly value = signal<T | null>(null);
  private valueSubscription?: Subscription;

  constructor() {
    super();
    inject(DestroyRef).onDestroy(() => this.valueSubscription?.unsubscribe());
  }

  protected override controlBound(control: FormControl<T | null>): void {
    this.valueSubscription?.unsubscribe();
    this.value.set(control.value);
    this.valueSubscription = control.valueChanges.subscribe((value) => {
      this.value.set(value);
      this.valueChanged(value);
    });
  }

  protected valueChanged(_value: T | null): void {}
}

/** An option list bound to the host's form control. */
@Component({
  selector: 'zel-select',
  imports: [ReactiveFormsModule, MatFormFieldModule, MatSelectModule, TranslatePipe],
  host: { class: 'zel-select' },
  template: `
    <mat-form-field appearance="outline" [class]="class()" subscriptSizing="dynamic">
      @if (label()) {
        <mat-label>{{ label() | translate }}</mat-label>
      }
      <mat-select
        [formControl]="control()"
        [errorStateMatcher]="errorStateMatcher"
        [placeholder]="placeholder()"
        [hideSingleSelectionIndicator]="true"
      >
        <mat-select-trigger>{{ selectedLabel() }}</mat-select-trigger>
        @for (option of options(); track $index) {
          <mat-option [value]="option.value">
            @if (option.description) {
              <span class="zel-select-title">{{ option.label | translate }}</span>
              <span class="zel-select-description">{{ option.description | translate }}</span>
            } @else {
              {{ option.label | translate }}
            }
          </mat-option>
        }
      </mat-select>
    </mat-form-field>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelSelect extends ValueFollowingControl<unknown> {
  readonly label = input<string | undefined>(undefined);
  readonly class = input('');
  readonly placeholder = input('');
  readonly options = input<readonly SelectOption[]>([]);

  protected readonly errorStateMatcher = dirtyErrorStateMatcher;
  private readonly translate = inject(TranslateService);
  protected readonly selectedLabel = computed(() => {
    const value = this.value();
    const option = this.options().find((o) => o.value === value);
    return option ? safeInstant(this.translate, option.label) : '';
  });
}
