import { ChangeDetectionStrategy, Component, inject, input, signal } from '@angular/core';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatSelectModule } from '@angular/material/select';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';

import { safeInstant } from '../forms/safe-instant';
import { dirtyErrorStateMatcher } from '../forms/self-binding';
import { ValueFollowingControl } from './select';

const isEmpty = (value: unknown) => value === null || value === undefined || value === '';

/**
 * Numbers to choose. The option list holds only the current value until the
 * pointer enters the select or its panel opens; then the full list is built.
 */
@Component({
  selector: 'zel-number-select',
  imports: [ReactiveFormsModule, MatFormFieldModule, MatSelectModule, TranslatePipe],
  host: { class: 'zel-number-select', '(pointerenter)': 'loadFullList()' },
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
        (openedChange)="loadFullList()"
      >
        @for (n of numbers(); track n) {
          <mat-option [value]="n">{{ labelOf(n) }}</mat-option>
        }
      </mat-select>
    </mat-form-field>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelNumberSelect extends ValueFollowingControl<number> {
  readonly label = input<string | undefined>(undefined);
  readonly class = input('');
  readonly placeholder = input('');
  readonly optionLabel = input<string | undefined>(undefined);
  readonly min = input(1);
  readonly max = input(100);
  readonly options = input<number[] | undefined>(undefined);
  readonly labelHook = input<((n: number) => string) | undefined>(undefined);

  protected readonly errorStateMatcher = dirtyErrorStateMatcher;
  private readonly translate = inject(TranslateService);
  /** The numbers offered right now. */
  readonly numbers = signal<number[]>([]);
  private source: string | null = null;

  protected override controlBound(control: FormControl<number | null>): void {
    super.controlBound(control);
    if (this.source === null) this.numbers.set(isEmpty(control.value) ? [] : [control.value as number]);
  }

  protected override valueChanged(value: number | null): void {
    // A single-value list follows the control; 0 is a value like any other.
    if (this.numbers().length <= 1 && !isEmpty(value)) this.numbers.set([value as number]);
  }

  /** Builds the full list, once per source (the options, or the range). */
  loadFullList(): void {
    const options = this.options() ?? [];
    const source = options.length > 0 ? options.join(',') : `${this.min()}-${this.max()}`;
    if (source === this.source) return;
    this.source = source;
    if (options.length > 0) {
      this.numbers.set([...options]);
      const control = this.control();
      if (!options.includes(control.value as number)) control.setValue(options[0], { emitEvent: false });
      this.value.set(control.value);
      return;
    }
    const numbers: number[] = [];
    for (let n = this.min(); n <= this.max(); n++) numbers.push(n);
    this.numbers.set(numbers);
  }

  protected labelOf(n: number): string {
    const hook = this.labelHook();
    const key = this.optionLabel();
    if (key) return safeInstant(this.translate, key, { value: hook ? hook(n) : n });
    return hook ? hook(n) : String(n);
  }
}
