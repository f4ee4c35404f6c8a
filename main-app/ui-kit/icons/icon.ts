import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';

import { customIconTable } from './custom-icons';

/**
 * An icon by name: one of the kit's own pictures, else a ligature of the
 * rounded symbol font (weight 400, grade 0, optical size 24; filled on request).
 */
@Component({
  selector: 'zel-icon',
  template: `
    @let picture = custom();
    @if (picture) {
      <svg class="zel-svg-icon" [attr.viewBox]="picture.viewBox" aria-hidden="true" focusable="false">
        @for (d of picture.paths; track $index) {
          <path [attr.d]="d" />
        }
        @for (d of picture.faint ?? []; track $index) {
          <path [attr.d]="d" opacity="0.35" />
        }
      </svg>
    } @else {
      <span class="material-icons" [class.filled]="filled()" aria-hidden="true">{{ icon() }}</span>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelIcon {
  readonly icon = input.required<string>();
  readonly filled = input(false);
  protected readonly custom = computed(() =>
    Object.prototype.hasOwnProperty.call(customIconTable, this.icon()) ? customIconTable[this.icon()] : undefined,
  );
}
