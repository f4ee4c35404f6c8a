import { ChangeDetectionStrategy, Component, input } from '@angular/core';

/** A round colour swatch drawn on a button (`<button zelColorCircle color="red">`). */
@Component({
  selector: '[zelColorCircle]',
  host: { class: 'zel-color-circle', '[class]': "'bg-modi-' + color()" },
  template: '<ng-content />',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelColorCircle {
  readonly color = input.required<string>();
}
