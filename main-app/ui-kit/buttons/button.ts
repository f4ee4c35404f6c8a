import { ChangeDetectionStrategy, Component, ElementRef, computed, input, output, viewChild } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon } from '../icons/icon';

export type ZelButtonAppearance = 'primary' | 'secondary' | 'tertiary';
export type ZelButtonColor = 'primary' | 'secondary' | 'tertiary' | 'error' | 'text';
export type ZelButtonSize = 'large' | 'medium' | 'small';

/** Stops a click on a kit button: no default action and no parent sees it. */
export function swallowClick(event: Event): void {
  event.preventDefault();
  event.stopPropagation();
}

/** The kit's text button; `click` is emitted only while enabled. */
@Component({
  selector: 'zel-button',
  imports: [ZelIcon, TranslatePipe],
  host: { '[class.disabled]': 'disabled()' },
  template: `
    <button
      #button
      [attr.type]="type()"
      [class]="classes()"
      [disabled]="disabled()"
      [attr.tabindex]="tabindex() ?? null"
      (click)="onClick($event)"
    >
      @if (icon(); as icon) {
        <zel-icon [icon]="icon" />
      }
      @if (label()) {
        <span class="zel-button-label">{{ label() | translate }}</span>
      }
    </button>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelButton {
  readonly type = input<'button' | 'submit' | 'reset'>('button');
  readonly disabled = input(false);
  readonly label = input('');
  readonly icon = input<string | undefined>(undefined);
  readonly color = input<ZelButtonColor>('secondary');
  readonly size = input<ZelButtonSize>('medium');
  readonly appearance = input<ZelButtonAppearance>('secondary');
  readonly tabindex = input<number | undefined>(undefined);
  readonly click = output<MouseEvent>();

  private readonly button = viewChild.required<ElementRef<HTMLButtonElement>>('button');

  protected readonly classes = computed(
    () => `zel-btn appearance-${this.appearance()} color-${this.color()} size-${this.size()}`,
  );

  focus(): void {
    this.button().nativeElement.focus();
  }

  protected onClick(event: MouseEvent): void {
    swallowClick(event);
    if (!this.disabled()) this.click.emit(event);
  }
}
