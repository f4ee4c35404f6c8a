import { ChangeDetectionStrategy, Component, type OnChanges, computed, input, output } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import type { Match } from '@zel/engine';
import { BoxCourts, EliminationTreeBoxComponent } from '../../display';
import {
  type PouleBracketBox,
  type PouleBracketOptions,
  defaultPouleBracketOptions,
  layoutPouleBracket,
} from './poule-bracket-layout';

/** A poule's bracket: headers, match boxes with their badges, and the lines between them. */
@Component({
  selector: 'zel-poule-bracket',
  imports: [EliminationTreeBoxComponent, TranslatePipe],
  host: { class: 'zel-poule-bracket' },
  template: `
    @if (layout().boxes.length) {
      <div class="canvas" [style.width.px]="layout().width" [style.height.px]="layout().height">
        <svg
          class="lines"
          [attr.width]="layout().width"
          [attr.height]="layout().height"
          [attr.viewBox]="'0 0 ' + layout().width + ' ' + layout().height"
        >
          @for (path of layout().linePaths; track $index) {
            <path [attr.d]="path" />
          }
        </svg>
        @for (header of layout().headers; track header.key) {
          <div
            class="header"
            [attr.data-key]="header.key"
            [style.left.px]="header.x"
            [style.top.px]="header.y"
            [style.width.px]="resolved().boxWidth"
            [style.height.px]="resolved().headerHeight"
          >
            {{ header.label | translate: header.params }}
          </div>
        }
        @for (box of layout().boxes; track box.match._id) {
          <zel-elimination-tree-box
            [match]="box.match"
            [quickEntry]="quickEntry()"
            [top]="box.y"
            [left]="box.x"
            [width]="resolved().boxWidth"
            [height]="resolved().boxHeight"
            [clickable]="box.clickable"
            [mirrored]="false"
            [courtNames]="courts.courtNames().get(box.match._id) ?? ''"
            [numberBadge]="box.numberBadge"
            [sourceBadges]="box.sourceBadges"
            (click)="boxClicked($event, box)"
          />
        }
      </div>
    }
  `,
  styles: `
    :host {
      display: block;
      overflow: auto;
    }
    .canvas {
      position: relative;
    }
    /* the text a tree's boxes take from the tree's canvas */
    .canvas > zel-elimination-tree-box {
      font-size: 14px;
      color: var(--foreground-fg-default);
    }
    .lines {
      position: absolute;
      inset: 0;
      pointer-events: none;
    }
    .lines path {
      fill: none;
      stroke: var(--foreground-fg-elimination-lines, var(--foreground-fg-lines));
      stroke-width: 2px;
    }
    .header {
      position: absolute;
      box-sizing: border-box;
      display: flex;
      align-items: center;
      padding: 0 12px;
      border-radius: 8px;
      background: var(--background-bg-inverted);
      color: var(--accent-on-dark);
      font-weight: 600;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PouleBracketComponent implements OnChanges {
  readonly matches = input<Match[][]>([]);
  readonly quickEntry = input(false);
  readonly options = input<Partial<PouleBracketOptions>>(defaultPouleBracketOptions);
  readonly matchClicked = output<string>();

  protected readonly resolved = computed(() => ({ ...defaultPouleBracketOptions, ...this.options() }));
  readonly layout = computed(() => layoutPouleBracket(this.matches() ?? [], this.resolved()));

  protected readonly courts = new BoxCourts();

  /** Before the boxes are drawn: they show their courts in the pass that draws them. */
  ngOnChanges(): void {
    this.courts.follow(this.matches() ?? [], false);
  }

  protected boxClicked(event: Event, box: PouleBracketBox<Match>): void {
    event.stopPropagation();
    if (box.clickable) this.matchClicked.emit(box.match._id);
  }
}
