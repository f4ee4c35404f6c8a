import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import {
  EliminationTreeOptions,
  TreeCanvasComponent,
  type EliminationTreeOptionsInit,
  type TreeLayout,
  type TreeMatchLike,
  layoutEliminationTree,
} from '../../display';
import { ZelEntryNamePlaceholder } from '../../../ui-kit';

/** A side of a preview box: the entry, or nothing. */
function previewSide(side: unknown): string | string[] | null {
  if (typeof side === 'string' && side) return side;
  if (Array.isArray(side)) {
    const players = side.filter((p): p is string => typeof p === 'string' && p !== '');
    return players.length ? players : null;
  }
  return null;
}

/** A light match box of the preview: the two sides, "vs" while the match is open. */
@Component({
  selector: 'app-elimination-tree-box-preview',
  imports: [TranslatePipe, ZelEntryNamePlaceholder],
  host: {
    class: 'app-elimination-tree-box-preview',
    '[style.top.px]': 'top()',
    '[style.left.px]': 'left()',
    '[style.width.px]': 'width()',
    '[style.height.px]': 'height()',
  },
  template: `
    <div class="names">
      @for (side of sides(); track $index) {
        <div class="side">
          @if (side) {
            <zel-entry-name-placeholder [entryId]="side" [vertical]="true" />
          } @else if (match().state === 'bye') {
            <span class="bye">{{ 'COMMON-BYE' | translate }}</span>
          }
        </div>
      }
    </div>
    @if (match().state === 'open') {
      <div class="right">{{ 'COMMON-VS' | translate }}</div>
    }
  `,
  styles: `
    :host {
      position: absolute;
      box-sizing: border-box;
      display: flex;
      border-radius: 8px;
      font-size: 14px;
      background: var(--background-bg-cards);
      border: 1px solid var(--foreground-fg-lines);
    }
    .names {
      flex: 1;
      min-width: 0;
      display: flex;
      flex-direction: column;
      justify-content: space-around;
      padding: 6px 8px 6px 12px;
    }
    .side {
      overflow: hidden;
    }
    .bye {
      color: var(--foreground-fg-muted);
    }
    .right {
      width: 40px;
      display: flex;
      align-items: center;
      justify-content: center;
      color: var(--foreground-fg-muted);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EliminationTreeBoxPreviewComponent {
  readonly match = input.required<TreeMatchLike>();
  readonly top = input(0);
  readonly left = input(0);
  readonly width = input(0);
  readonly height = input(0);
  protected readonly sides = computed(() => [0, 1].map((i) => previewSide(this.match().entries[i])));
}

/** The tree of the create-elimination page, drawn from the test rounds. */
@Component({
  selector: 'app-elimination-tree-preview',
  imports: [EliminationTreeBoxPreviewComponent, TreeCanvasComponent],
  host: {
    class: 'app-elimination-tree-preview',
    '[style.width.px]': 'treeOptions().fixedWidth ? layout().width - shift() : null',
    '[style.height.px]': 'treeOptions().fixedWidth ? layout().height : null',
    '[attr.data-layout]': 'layout().kind',
  },
  template: `
    <div
      [zelTreeCanvas]="layout()"
      [boxWidth]="treeOptions().boxWidth"
      [labelHeight]="treeOptions().labelHeight"
      [style.margin-left.px]="-shift()"
    >
      @for (box of layout().boxes; track $index) {
        <app-elimination-tree-box-preview
          [match]="box.match"
          [top]="box.y"
          [left]="box.x"
          [width]="treeOptions().boxWidth ?? 0"
          [height]="treeOptions().boxHeight ?? 0"
        />
      }
    </div>
  `,
  styles: `
    :host {
      display: block;
      overflow: hidden;
    }
    .canvas {
      position: relative;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EliminationTreePreviewComponent {
  readonly matches = input<TreeMatchLike[][]>([]);
  readonly options = input<EliminationTreeOptions | EliminationTreeOptionsInit>({});

  protected readonly treeOptions = computed(() => {
    const options = this.options();
    return options instanceof EliminationTreeOptions ? options : new EliminationTreeOptions(options ?? {});
  });
  readonly layout = computed<TreeLayout>(() => {
    const rounds = this.matches() ?? [];
    if (!rounds.length) {
      return { kind: 'single', boxes: [], labels: [], linePaths: [], width: 0, height: 0, baseRoundPosition: 0 };
    }
    const options = this.treeOptions();
    const layout = layoutEliminationTree(rounds, options);
    return options.showLabels ? layout : { ...layout, labels: [] };
  });
  /** How far a fixed-size double-elimination canvas moves left: to half a box before its base round. */
  protected readonly shift = computed(() => {
    const options = this.treeOptions();
    const layout = this.layout();
    if (!options.fixedWidth || layout.kind !== 'double') return 0;
    return layout.baseRoundPosition - (options.boxWidth ?? 0) / 2;
  });
}
