import { ChangeDetectionStrategy, Component, type OnChanges, computed, input, output } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import type { Match } from '@zel/engine';
import { BoxCourts, TreeBoxesDirective } from '../../display';
import { type PouleBracketOptions, defaultPouleBracketOptions, layoutPouleBracket } from './poule-bracket-layout';

/** A poule's bracket: headers, match boxes with their badges, and the lines between them. */
@Component({
  selector: 'zel-poule-bracket',
  imports: [TreeBoxesDirective, TranslatePipe],
  host: { class: 'zel-poule-bracket' },
  template: `
    @if (layout().boxes.length) {
      <div
        class="canvas"
        [style.width.px]="layout().width"
        [style.height.px]="layout().height"
        [zelTreeBoxes]="layout().boxes"
        [boxWidth]="resolved().boxWidth"
        [boxHeight]="resolved().boxHeight"
        [quickEntry]="quickEntry()"
        [courtNames]="courts.courtNames()"
        (matchClicked)="matchClicked.emit($event)"
      >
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
}
