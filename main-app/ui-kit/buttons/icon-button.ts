import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { MatTooltip } from '@angular/material/tooltip';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon } from '../icons/icon';
import { swallowClick } from './button';

/** A button that shows only an icon; `label` (a translation key) names it for the tooltip and screen readers. */
@Component({
  selector: 'zel-icon-button',
  imports: [MatTooltip, TranslatePipe, ZelIcon],
  host: { '[class.disabled]': 'disabled()' },
  template: `
    <button
      type="button"
      [class]="'zel-icon-button ' + size()"
      [disabled]="disabled()"
      [attr.tabindex]="tabindex() ?? null"
      [attr.aria-label]="label() ? (label() | translate) : null"
      [matTooltip]="label() ? (label() | translate) : ''"
      (click)="onClick($event)"
    >
      <zel-icon [icon]="icon()" />
    </button>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelIconButton {
  readonly icon = input.required<string>();
  readonly size = input<string>('large');
  readonly disabled = input(false);
  readonly tabindex = input<number | undefined>(undefined);
  readonly label = input('');
  readonly click = output<MouseEvent>();

  protected onClick(event: MouseEvent): void {
    swallowClick(event);
    if (!this.disabled()) this.click.emit(event);
  }
}
