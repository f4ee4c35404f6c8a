import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import type { TreeLayout, TreeMatchLike } from './tree-layouts';

/**
 * The drawing of a knock-out tree: its lines behind, its column labels, and the boxes given inside
 * it, placed by their own positions (the holder draws them in its own loop: one view per box). Its
 * styles are in the global stylesheet (elimination-tree.css), scoped by the tree that holds it.
 */
@Component({
  selector: 'div[zelTreeCanvas]',
  imports: [TranslatePipe],
  host: { class: 'canvas', '[style.width.px]': 'layout().width', '[style.height.px]': 'layout().height' },
  template: `
    <svg
      class="lines"
      [attr.width]="layout().width"
      [attr.height]="layout().height"
      [attr.viewBox]="'0 0 ' + layout().width + ' ' + layout().height"
    >
      <!-- one path for all the lines: a tree has a connector per pair of boxes -->
      <path [attr.d]="lines()" />
    </svg>
    @for (label of layout().labels; track $index) {
      <div
        class="label"
        [style.left.px]="label.x"
        [style.top.px]="label.y"
        [style.width.px]="boxWidth()"
        [style.height.px]="labelHeight()"
      >
        {{ label.key | translate: label.params }}
      </div>
    }
    <ng-content />
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TreeCanvasComponent<M extends TreeMatchLike> {
  readonly layout = input.required<TreeLayout<M>>({ alias: 'zelTreeCanvas' });
  readonly boxWidth = input<number | undefined>(undefined);
  readonly labelHeight = input<number | undefined>(undefined);
  protected readonly lines = computed(() => this.layout().linePaths.join(' '));
}
