import { ChangeDetectionStrategy, Component, ElementRef, computed, inject, input, output, signal } from '@angular/core';
import { MatMenuModule } from '@angular/material/menu';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelButtonAppearance, ZelButtonColor, ZelButtonSize, swallowClick } from '../buttons/button';
import { ZelLinkButton } from '../buttons/link-button';
import { ZelIcon } from '../icons/icon';
import { ZelMenuTriggerOpen } from './menu-trigger-open';

export interface DropdownItem<T = unknown> {
  label: string;
  value: T;
  icon?: string;
}

/** Width of a split button's list: the whole control, measured when the list opens. */
function useControlWidth() {
  const host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  const width = signal(0);
  return { width, measure: () => width.set(host.getBoundingClientRect().width) };
}

/** A split button: the first item is the main button, the others form the list. */
@Component({
  selector: 'zel-dropdown-button',
  imports: [MatMenuModule, TranslatePipe, ZelIcon, ZelLinkButton, ZelMenuTriggerOpen],
  host: { class: 'zel-split-button', '[class.disabled]': 'disabled()' },
  template: `
    <button
      type="button"
      [class]="classes() + ' main'"
      [disabled]="disabled()"
      [attr.tabindex]="tabindex() ?? null"
      (click)="onMain($event)"
    >
      @if (main()?.icon; as icon) {
        <zel-icon [icon]="icon" />
      }
      @if (main()?.label; as label) {
        <span class="zel-button-label">{{ label | translate }}</span>
      }
    </button>
    <button
      type="button"
      [class]="classes() + ' arrow'"
      [disabled]="disabled()"
      tabindex="-1"
      zelMenuTriggerOpen
      [matMenuTriggerFor]="menu"
      (menuOpened)="width.measure()"
    >
      <zel-icon icon="arrow_drop_down" />
    </button>
    <mat-menu #menu="matMenu" xPosition="before" class="zel-split-button-menu">
      <div class="zel-split-button-list" [style.width.px]="width.width()">
        @for (item of rest(); track $index) {
          <button mat-menu-item zelLinkButton (click)="buttonClicked.emit(item.value)">
            @if (item.icon) {
              <zel-icon [icon]="item.icon" />
            }
            <span>{{ item.label | translate }}</span>
          </button>
        }
      </div>
    </mat-menu>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelDropdownButton<T = unknown> {
  readonly disabled = input(false);
  readonly color = input<ZelButtonColor>('secondary');
  readonly size = input<ZelButtonSize>('medium');
  readonly appearance = input<ZelButtonAppearance>('secondary');
  readonly tabindex = input<number | undefined>(undefined);
  readonly items = input<DropdownItem<T>[]>([]);
  readonly buttonClicked = output<T>();

  protected readonly width = useControlWidth();
  protected readonly main = computed<DropdownItem<T> | undefined>(() => this.items()[0]);
  protected readonly rest = computed(() => this.items().slice(1));
  protected readonly classes = computed(
    () => `zel-btn appearance-${this.appearance()} color-${this.color()} size-${this.size()}`,
  );

  protected onMain(event: MouseEvent): void {
    swallowClick(event);
    const main = this.main();
    if (!this.disabled() && main) this.buttonClicked.emit(main.value);
  }
}

/** A split button whose list offers the numbers `min`..`max`. */
@Component({
  selector: 'zel-number-dropdown-button',
  imports: [MatMenuModule, TranslatePipe, ZelIcon, ZelLinkButton, ZelMenuTriggerOpen],
  host: { class: 'zel-split-button', '[class.disabled]': 'disabled()' },
  template: `
    <button
      type="button"
      [class]="classes() + ' main'"
      [disabled]="disabled()"
      [attr.tabindex]="tabindex() ?? null"
      (click)="onMain($event)"
    >
      @if (icon(); as icon) {
        <zel-icon [icon]="icon" />
      }
      @if (label()) {
        <span class="zel-button-label">{{ label() | translate }}</span>
      }
    </button>
    <button
      type="button"
      [class]="classes() + ' arrow'"
      [disabled]="disabled()"
      tabindex="-1"
      zelMenuTriggerOpen
      [matMenuTriggerFor]="menu"
      (menuOpened)="width.measure()"
    >
      <zel-icon icon="arrow_drop_down" />
    </button>
    <mat-menu #menu="matMenu" xPosition="before" class="zel-split-button-menu">
      <div class="zel-split-button-list" [style.width.px]="width.width()">
        @for (n of numbers(); track n) {
          <button mat-menu-item zelLinkButton (click)="click.emit(n)">
            @if (icon(); as icon) {
              <zel-icon [icon]="icon" />
            }
            <span>
              @if (optionLabel(); as key) {
                {{ key | translate: { value: n } }}
              } @else {
                {{ n }}
              }
            </span>
          </button>
        }
      </div>
    </mat-menu>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelNumberDropdownButton {
  readonly disabled = input(false);
  readonly label = input('');
  readonly icon = input<string | undefined>(undefined);
  readonly color = input<ZelButtonColor>('secondary');
  readonly size = input<ZelButtonSize>('medium');
  readonly appearance = input<ZelButtonAppearance>('secondary');
  readonly tabindex = input<number | undefined>(undefined);
  readonly optionLabel = input<string | undefined>(undefined);
  readonly min = input(1);
  readonly max = input(10);
  readonly click = output<number>();

  protected readonly width = useControlWidth();
  protected readonly numbers = computed(() => {
    const numbers: number[] = [];
    for (let n = this.min(); n <= this.max(); n++) numbers.push(n);
    return numbers;
  });
  protected readonly classes = computed(
    () => `zel-btn appearance-${this.appearance()} color-${this.color()} size-${this.size()}`,
  );

  protected onMain(event: MouseEvent): void {
    swallowClick(event);
    if (!this.disabled()) this.click.emit(this.min());
  }
}
