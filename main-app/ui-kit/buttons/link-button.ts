import { Directive, input } from '@angular/core';

/** Marks an element as a link-styled button; `hover` while `hoverEffect` is on. */
@Directive({
  selector: '[zelLinkButton]',
  host: { class: 'zel-link-button', '[class.hover]': 'hoverEffect()' },
})
export class ZelLinkButton {
  readonly hoverEffect = input(false);
}
