import {
  AfterViewInit,
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  contentChildren,
  effect,
  forwardRef,
  inject,
  input,
  model,
  output,
  signal,
  untracked,
} from '@angular/core';
import { ControlValueAccessor, NG_VALUE_ACCESSOR } from '@angular/forms';
import { TranslatePipe } from '@ngx-translate/core';
import { Subscription } from 'rxjs';
import { outputToObservable } from '@angular/core/rxjs-interop';

/** One card of a decision select. */
@Component({
  selector: 'zel-decision-select-item',
  imports: [TranslatePipe],
  host: { class: 'zel-decision-select-item', '[class.selected]': 'selected()', '(click)': 'chosen.emit(value())' },
  template: `
    @if (image(); as image) {
      <svg class="zel-decision-image" viewBox="0 0 64 64" aria-hidden="true"><use [attr.href]="image + '#icon'" /></svg>
    }
    <div class="zel-decision-text">
      <div class="zel-decision-title">{{ title() | translate }}</div>
      <div class="zel-decision-description">{{ description() | translate }}</div>
    </div>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelDecisionSelectItem {
  readonly image = input<string | undefined>(undefined);
  readonly title = input('');
  readonly description = input('');
  readonly value = model<unknown>(undefined);
  readonly selected = model(false);
  readonly chosen = output<unknown>();
}

/** Chooses one of its projected cards; a form value accessor. */
@Component({
  selector: 'zel-decision-select',
  providers: [{ provide: NG_VALUE_ACCESSOR, useExisting: forwardRef(() => ZelDecisionSelect), multi: true }],
  host: { class: 'zel-decision-select', '[class.disabled]': 'disabled()' },
  template: '<ng-content />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelDecisionSelect implements ControlValueAccessor, AfterViewInit {
  private readonly items = contentChildren(ZelDecisionSelectItem);
  private readonly value = signal<unknown>(undefined);
  protected readonly disabled = signal(false);
  private readonly viewReady = signal(false);
  private onChange: (value: unknown) => void = () => {};
  private onTouched: () => void = () => {};
  private touched = false;
  private subscriptions: Subscription[] = [];

  constructor() {
    // Re-register whenever the set of items changes.
    effect(() => {
      const items = this.items();
      untracked(() => {
        this.subscriptions.forEach((s) => s.unsubscribe());
        this.subscriptions = items.map((item) =>
          outputToObservable(item.chosen).subscribe((value) => this.choose(value)),
        );
      });
    });
    // Mark exactly the item with the chosen value (once the view exists).
    effect(() => {
      if (!this.viewReady()) return;
      const value = this.value();
      this.items().forEach((item) => item.selected.set(item.value() === value));
    });
    inject(DestroyRef).onDestroy(() => this.subscriptions.forEach((s) => s.unsubscribe()));
  }

  ngAfterViewInit(): void {
    this.viewReady.set(true);
  }

  writeValue(value: unknown): void {
    this.value.set(value);
  }
  registerOnChange(fn: (value: unknown) => void): void {
    this.onChange = fn;
  }
  registerOnTouched(fn: () => void): void {
    this.onTouched = fn;
  }
  setDisabledState(disabled: boolean): void {
    this.disabled.set(disabled);
  }

  private choose(value: unknown): void {
    if (this.disabled()) return;
    this.value.set(value);
    this.onChange(value);
    if (!this.touched) {
      this.touched = true;
      this.onTouched();
    }
  }
}
