import {
  ChangeDetectionStrategy,
  Component,
  computed,
  effect,
  forwardRef,
  input,
  linkedSignal,
  model,
  output,
  signal,
  untracked,
} from '@angular/core';
import { ControlValueAccessor, NG_VALUE_ACCESSOR } from '@angular/forms';
import { UpperCasePipe } from '@angular/common';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon } from '../icons/icon';

export interface ButtonBarValue {
  /** Translation key. */
  name: string;
}

/** A row of equal buttons, one of them active. */
@Component({
  selector: 'zel-button-bar',
  imports: [TranslatePipe, UpperCasePipe],
  host: { class: 'zel-button-bar' },
  template: `
    @for (value of values() ?? []; track $index) {
      <button
        type="button"
        class="zel-button-bar-button"
        [class.active]="$index === activeIndex()"
        (click)="choose($index, value)"
      >
        {{ value.name | translate | uppercase }}
      </button>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelButtonBar {
  readonly values = input<ButtonBarValue[] | undefined>(undefined);
  readonly selected = input<ButtonBarValue | undefined>(undefined);
  readonly selectedChange = output<ButtonBarValue>();

  private readonly clicked = signal<number | null>(null);
  protected readonly activeIndex = computed(() => {
    const values = this.values();
    if (!values) return -1;
    const clicked = this.clicked();
    if (clicked !== null) return clicked;
    const selected = this.selected();
    return selected ? values.findIndex((v) => v.name === selected.name) : 0;
  });

  constructor() {
    // A new selection from outside wins over an earlier click.
    effect(() => {
      this.selected();
      this.values();
      untracked(() => this.clicked.set(null));
    });
  }

  protected choose(index: number, value: ButtonBarValue): void {
    this.clicked.set(index);
    this.selectedChange.emit(value);
  }
}

export interface SwitcherItem<T = unknown> {
  value: T;
  icon: string;
}

/** A row of icons choosing one value; a form value accessor. */
@Component({
  selector: 'zel-switcher',
  imports: [ZelIcon],
  providers: [{ provide: NG_VALUE_ACCESSOR, useExisting: forwardRef(() => ZelSwitcher), multi: true }],
  host: { '[class]': "'zel-switcher ' + size()" },
  template: `
    @for (item of items(); track $index) {
      <button type="button" class="zel-switcher-item" [class.active]="item.value === current()" (click)="select(item)">
        <zel-icon [icon]="item.icon" />
      </button>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelSwitcher implements ControlValueAccessor {
  readonly items = input<SwitcherItem[]>([]);
  readonly value = model<unknown>(undefined);
  readonly size = input('small');
  /** The shown value: follows `value` and takes form writes without emitting. */
  protected readonly current = linkedSignal(() => this.value());

  private onChange: (value: unknown) => void = () => {};
  private onTouched: () => void = () => {};

  constructor() {
    effect(() => {
      const items = this.items();
      const value = untracked(this.current);
      if (items.length > 0 && !items.some((i) => i.value === value)) untracked(() => this.select(items[0]));
    });
  }

  writeValue(value: unknown): void {
    this.current.set(value);
  }
  registerOnChange(fn: (value: unknown) => void): void {
    this.onChange = fn;
  }
  registerOnTouched(fn: () => void): void {
    this.onTouched = fn;
  }

  protected select(item: SwitcherItem): void {
    this.current.set(item.value);
    this.value.set(item.value);
    this.onChange(item.value);
    this.onTouched();
  }
}

/** A group of icon buttons; a click on another item emits its value (the parent sets `value`). */
@Component({
  selector: 'zel-view-switcher',
  imports: [ZelIcon],
  host: { class: 'zel-view-switcher', role: 'group' },
  template: `
    @for (item of items(); track $index) {
      <button
        type="button"
        class="segment"
        [class.active]="item.value === value()"
        [attr.aria-pressed]="item.value === value()"
        (click)="choose(item)"
      >
        <zel-icon [icon]="item.icon" />
      </button>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelViewSwitcher<T = unknown> {
  readonly items = input.required<SwitcherItem<T>[]>();
  readonly value = input.required<T>();
  readonly valueChange = output<T>();

  protected choose(item: SwitcherItem<T>): void {
    if (item.value !== this.value()) this.valueChange.emit(item.value);
  }
}
