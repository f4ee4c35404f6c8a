import { NgTemplateOutlet } from '@angular/common';
import {
  ChangeDetectionStrategy,
  Component,
  Directive,
  TemplateRef,
  computed,
  contentChild,
  inject,
  input,
} from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import type { TreeBox, TreeLayout, TreeMatchLike } from './tree-layouts';

/** What a box template of a tree canvas is given: the laid-out box. */
export interface TreeBoxContext<M extends TreeMatchLike> {
  $implicit: TreeBox<M>;
}

/** Marks the template that draws one box of a tree canvas; `zelTreeBox` names the layout it draws. */
@Directive({ selector: 'ng-template[zelTreeBox]' })
export class TreeBoxTemplate<M extends TreeMatchLike> {
  /** The layout whose boxes the template draws (types the template's box). */
  readonly zelTreeBox = input.required<TreeLayout<M>>();
  readonly template = inject<TemplateRef<TreeBoxContext<M>>>(TemplateRef);

  static ngTemplateContextGuard<M extends TreeMatchLike>(
    _dir: TreeBoxTemplate<M>,
    _context: unknown,
  ): _context is TreeBoxContext<M> {
    return true;
  }
}

/**
 * The drawing of a knock-out tree: its lines behind, its column labels, and each box through the
 * `zelTreeBox` template given inside. Its styles are in the global stylesheet (elimination-tree.css),
 * scoped by the tree that holds it.
 */
@Component({
  selector: 'div[zelTreeCanvas]',
  imports: [NgTemplateOutlet, TranslatePipe],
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
    @for (one of layout().boxes; track $index) {
      <ng-container *ngTemplateOutlet="box().template; context: { $implicit: one }" />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TreeCanvasComponent<M extends TreeMatchLike> {
  readonly layout = input.required<TreeLayout<M>>({ alias: 'zelTreeCanvas' });
  readonly boxWidth = input<number | undefined>(undefined);
  readonly labelHeight = input<number | undefined>(undefined);
  protected readonly box = contentChild.required<TreeBoxTemplate<M>>(TreeBoxTemplate);
  protected readonly lines = computed(() => this.layout().linePaths.join(' '));
}
