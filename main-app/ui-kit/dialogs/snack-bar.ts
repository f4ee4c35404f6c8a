import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelButton, type ZelButtonColor } from '../buttons/button';
import { ZelIcon } from '../icons/icon';
import { DropdownItem, ZelDropdownButton } from '../menus/dropdown-button';

/** An inline notification bar that pages place in their own layout. */
@Component({
  selector: 'zel-snack-bar',
  imports: [ZelIcon, ZelButton, ZelDropdownButton, TranslatePipe],
  host: { '[class]': "'zel-snack-bar ' + color()" },
  template: `
    @if (icon(); as icon) {
      <zel-icon class="zel-snack-bar-icon" [icon]="icon" />
    }
    <div class="zel-snack-bar-text">
      @if (headline()) {
        <div class="zel-snack-bar-headline">{{ headline()! | translate: headlineTranslationData() }}</div>
      }
      @if (message()) {
        <div class="zel-snack-bar-message">{{ message()! | translate }}</div>
      }
    </div>
    @if (secondaryAction() || primaryAction() || primaryActions()) {
      <div class="zel-snack-bar-actions">
        @if (secondaryAction(); as label) {
          <zel-button
            class="secondary-button"
            appearance="secondary"
            color="text"
            [label]="label"
            (click)="secondaryActionClick.emit()"
          />
        }
        @if (primaryActions(); as items) {
          <zel-dropdown-button
            appearance="primary"
            [color]="color()"
            [items]="items"
            (buttonClicked)="primaryActionClick.emit($event)"
          />
        } @else if (primaryAction(); as label) {
          <zel-button
            appearance="primary"
            [color]="color()"
            [label]="label"
            (click)="primaryActionClick.emit(undefined)"
          />
        }
      </div>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelSnackBar<T = unknown> {
  readonly icon = input<string | undefined>(undefined);
  readonly headline = input<string | undefined>(undefined);
  readonly headlineTranslationData = input<Record<string, unknown>>({});
  readonly message = input<string | undefined>(undefined);
  readonly primaryAction = input<string | undefined>(undefined);
  readonly primaryActions = input<DropdownItem<T>[] | undefined>(undefined);
  readonly secondaryAction = input<string | undefined>(undefined);
  readonly color = input<ZelButtonColor>('secondary');
  /** The chosen action's value; nothing for the single action. */
  readonly primaryActionClick = output<T | undefined>();
  readonly secondaryActionClick = output<void>();
}
