import { Component, Directive, input, numberAttribute, signal } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { FORM_ERROR_KEY_PREFIX } from './self-binding';
import { NAME_MAX_LENGTH, refuseOverlongPaste } from './text-limits';

/**
 * The length limit of a plain input or text area (one without a form control): sets
 * `maxlength` and refuses a longer paste whole, as the kit's fields do, instead of the
 * browser's silent cut. `refused` holds until the next input; show it with `zel-length-error`.
 */
@Directive({
  selector: 'input[zelLengthLimit], textarea[zelLengthLimit]',
  exportAs: 'zelLengthLimit',
  host: {
    '[attr.maxlength]': 'zelLengthLimit()',
    '[attr.aria-invalid]': 'refused() || null',
    '(paste)': 'onPaste($event)',
    '(input)': 'refused.set(false)',
    '(blur)': 'refused.set(false)',
  },
})
export class ZelLengthLimit {
  readonly zelLengthLimit = input(NAME_MAX_LENGTH, {
    transform: (value: unknown) => numberAttribute(value, NAME_MAX_LENGTH),
  });
  /** Whether the last paste was refused as too long. */
  readonly refused = signal(false);

  protected onPaste(event: Event): void {
    if (refuseOverlongPaste(event as ClipboardEvent, this.zelLengthLimit())) this.refused.set(true);
  }
}

/** The field's length error text, shown while its `ZelLengthLimit` has refused a paste. */
@Component({
  selector: 'zel-length-error',
  imports: [TranslatePipe],
  host: { class: 'zel-length-error', '[attr.role]': 'limit().refused() ? "alert" : null' },
  template: `@if (limit().refused()) {
    {{ key | translate }}
  }`,
  styles: `
    :host {
      display: block;
      font-size: 0.75rem;
      color: var(--accent-error);
    }
    :host:empty {
      display: none;
    }
  `,
})
export class ZelLengthError {
  readonly limit = input.required<ZelLengthLimit>();
  protected readonly key = FORM_ERROR_KEY_PREFIX + 'maxlength';
}
