import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  type OnChanges,
  afterRenderEffect,
  computed,
  inject,
  input,
  output,
  untracked,
} from '@angular/core';
import { BoxCourts } from './box-courts';
import { TreeBoxesDirective } from './tree-boxes';
import type { Match } from '@zel/engine';
import { type TreeLayout, layoutEliminationTree } from './tree-layouts';
import { TreeCanvasComponent } from './tree-canvas.component';
import { EliminationTreeOptions, type EliminationTreeOptionsInit } from './tree-options';

function emptyTree(): TreeLayout<Match> {
  return { kind: 'single', boxes: [], labels: [], linePaths: [], width: 0, height: 0, baseRoundPosition: 0 };
}

/** The tree options from options or a plain object. */
export function toTreeOptions(options: EliminationTreeOptions | EliminationTreeOptionsInit | null | undefined) {
  return options instanceof EliminationTreeOptions ? options : new EliminationTreeOptions(options ?? {});
}

/**
 * A knock-out tree: the layout the options choose, its lines drawn behind the boxes, and its column
 * labels. Scrolls sideways unless it has a fixed size; a double-elimination tree starts at its base round.
 */
@Component({
  selector: 'zel-elimination-tree',
  imports: [TreeBoxesDirective, TreeCanvasComponent],
  host: {
    class: 'zel-elimination-tree',
    '[class.label-top]': 'treeOptions().labelTopPosition',
    '[class.label-bottom]': '!treeOptions().labelTopPosition',
    '[class.centered]': 'treeOptions().centered',
    '[class.fixed-width]': 'treeOptions().fixedWidth',
    '[style.width.px]': 'treeOptions().fixedWidth ? layout().width : null',
    '[style.height.px]': 'treeOptions().fixedWidth ? layout().height : null',
    '[attr.data-layout]': 'layout().kind',
  },
  template: `
    <div
      [zelTreeCanvas]="layout()"
      [boxWidth]="treeOptions().boxWidth"
      [labelHeight]="treeOptions().labelHeight"
      [zelTreeBoxes]="layout().boxes"
      [boxHeight]="treeOptions().boxHeight"
      [quickEntry]="quickEntry()"
      [showUnannouncedCourts]="treeOptions().showUnannouncedCourts"
      [courtNames]="courts.courtNames()"
      (matchClicked)="matchClicked.emit($event)"
    ></div>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EliminationTreeComponent implements OnChanges {
  readonly matches = input<Match[][]>([]);
  readonly quickEntry = input(false);
  readonly options = input<EliminationTreeOptions | EliminationTreeOptionsInit>(new EliminationTreeOptions());
  readonly matchClicked = output<string>();

  protected readonly treeOptions = computed(() => toTreeOptions(this.options()));
  readonly layout = computed<TreeLayout<Match>>(() => {
    const rounds = this.matches() ?? [];
    if (!rounds.length) return emptyTree();
    return layoutEliminationTree(rounds, this.treeOptions());
  });

  protected readonly courts = new BoxCourts();

  constructor() {
    const host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
    // A double-elimination tree starts at its base round; later changes keep the reader's position.
    let started = false;
    afterRenderEffect(() => {
      const layout = this.layout();
      const options = untracked(() => this.treeOptions());
      if (started || options.fixedWidth || layout.kind !== 'double' || !layout.boxes.length) return;
      started = true;
      host.scrollLeft = Math.max(0, layout.baseRoundPosition - (options.boxWidth ?? 0) / 2);
    });
  }

  /** Before the boxes are drawn: they show their courts in the pass that draws them. */
  ngOnChanges(): void {
    this.courts.follow(this.matches() ?? [], this.treeOptions().showUnannouncedCourts);
  }
}
