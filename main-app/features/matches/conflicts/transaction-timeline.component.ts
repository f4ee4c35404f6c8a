import { CdkConnectedOverlay, type ConnectedPosition } from '@angular/cdk/overlay';
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  ErrorHandler,
  afterNextRender,
  computed,
  inject,
  input,
  output,
  signal,
  viewChild,
} from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { AppStateService, type StoredTransaction } from '../../../storage';
import { NODE_RADIUS, layoutTimeline, pathThrough, type TimelineNode } from './timeline-layout';
import { TransactionTooltipComponent } from './transaction-tooltip.component';

const TOOLTIP_POSITIONS: ConnectedPosition[] = [
  { originX: 'center', originY: 'top', overlayX: 'center', overlayY: 'bottom', offsetY: -8 },
  { originX: 'center', originY: 'bottom', overlayX: 'center', overlayY: 'top', offsetY: 8 },
  { originX: 'end', originY: 'center', overlayX: 'start', overlayY: 'center', offsetX: 8 },
  { originX: 'start', originY: 'center', overlayX: 'end', overlayY: 'center', offsetX: -8 },
];

/** A tournament's stored transactions as a graph of branches; a click picks a path from 0. */
@Component({
  selector: 'app-transaction-timeline',
  imports: [CdkConnectedOverlay, TranslatePipe, TransactionTooltipComponent],
  template: `
    @if (layout().nodes.length === 0) {
      <div class="empty">{{ 'SYNC-TIMELINE-EMPTY_STATE' | translate }}</div>
    } @else {
      <div class="timeline">
        <div class="legend-column" [style.height.px]="layout().viewBox.height">
          @for (branch of layout().branches; track branch.branchIndex) {
            <span
              class="tag"
              [class]="'tag ' + branch.colorName"
              [style.top.px]="branch.startNode.y - layout().viewBox.minY - 10"
              [style.background]="branch.color"
              data-testid="timeline-branch-tag"
              >{{ branch.machineName }}</span
            >
          }
        </div>
        <div class="scroller" #scroller (scroll)="hover.set(undefined)">
          <svg
            data-testid="transaction-timeline"
            [attr.width]="layout().viewBox.width"
            [attr.height]="layout().viewBox.height"
            [attr.viewBox]="viewBox()"
            (click)="clearSelection()"
          >
            @for (node of layout().nodes; track node.transaction._id) {
              @for (child of node.children; track child.transaction._id) {
                <line
                  [attr.x1]="node.x"
                  [attr.y1]="node.y"
                  [attr.x2]="child.x"
                  [attr.y2]="child.y"
                  [attr.stroke]="child.branchColor"
                  [attr.stroke-width]="selected().has(child.transaction.internalId) ? 4 : 3"
                  [attr.stroke-dasharray]="child.deleted ? '4,2' : null"
                  [attr.opacity]="child.deleted ? 0.7 : 1"
                />
              }
            }
            @for (node of layout().nodes; track node.transaction._id) {
              <g
                class="node"
                [class.selected]="selected().has(node.transaction.internalId)"
                [class.deleted]="node.deleted"
                [attr.data-number]="node.transaction.number"
                [attr.data-internal-id]="node.transaction.internalId"
                (click)="choose(node, $event)"
                (mouseenter)="hoverNode(node, $event)"
                (mouseleave)="hover.set(undefined)"
              >
                <circle
                  [attr.cx]="node.x"
                  [attr.cy]="node.y"
                  [attr.r]="radius"
                  [attr.stroke]="node.branchColor"
                  [attr.stroke-width]="selected().has(node.transaction.internalId) ? 4 : 3"
                  [attr.stroke-dasharray]="node.deleted ? '4,2' : null"
                  [attr.fill]="
                    selected().has(node.transaction.internalId) ? node.branchColor : 'var(--background-bg-cards)'
                  "
                />
                <text [attr.x]="node.x" [attr.y]="node.y + 25" text-anchor="middle" class="number">
                  {{ node.transaction.number }}
                </text>
              </g>
            }
          </svg>
        </div>
      </div>
      <div class="legend">
        <span class="legend-item"
          ><span class="dot"></span>{{ 'SYNC-TIMELINE_LEGEND-ACTIVE_TRANSACTION' | translate }}</span
        >
        <span class="legend-item"
          ><span class="dot deleted"></span>{{ 'SYNC-TIMELINE_LEGEND-DELETED_TRANSACTION' | translate }}</span
        >
      </div>
      <ng-template
        cdkConnectedOverlay
        [cdkConnectedOverlayOrigin]="hoverOrigin()!"
        [cdkConnectedOverlayOpen]="!!hover()"
        [cdkConnectedOverlayPositions]="positions"
      >
        <app-transaction-tooltip [node]="hover()" [visible]="!!hover()" />
      </ng-template>
    }
  `,
  styles: `
    :host {
      display: block;
    }
    .timeline {
      display: flex;
    }
    .legend-column {
      position: relative;
      width: 120px;
      flex: none;
    }
    .legend-column .tag {
      position: absolute;
      left: 0;
    }
    .tag {
      padding: 2px 8px;
      border-radius: 4px;
      color: #fff;
      font-size: 12px;
      white-space: nowrap;
    }
    .scroller {
      overflow-x: auto;
      flex: 1;
    }
    .node {
      cursor: pointer;
    }
    .node.selected circle {
      filter: drop-shadow(0 0 3px rgba(0, 0, 0, 0.4));
    }
    .number {
      font-size: 11px;
      fill: var(--foreground-fg-default);
    }
    .node.deleted .number {
      fill: var(--foreground-fg-muted, #888);
    }
    .legend {
      display: flex;
      gap: 16px;
      margin-top: 8px;
      font-size: 12px;
    }
    .legend-item {
      display: flex;
      gap: 6px;
      align-items: center;
    }
    .dot {
      width: 12px;
      height: 12px;
      border-radius: 50%;
      border: 3px solid rgb(var(--modi-blue));
      box-sizing: border-box;
    }
    .dot.deleted {
      border-style: dashed;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TransactionTimelineComponent {
  readonly transactions = input.required<StoredTransaction[]>();
  readonly branchSelected = output<string[]>();

  private readonly appState = inject(AppStateService);
  private readonly errors = inject(ErrorHandler);
  private readonly scroller = viewChild<ElementRef<HTMLElement>>('scroller');
  protected readonly radius = NODE_RADIUS;
  protected readonly positions = TOOLTIP_POSITIONS;

  readonly layout = computed(() => layoutTimeline(this.transactions(), this.appState.machineId() ?? ''));
  readonly selected = signal<ReadonlySet<string>>(new Set());
  protected readonly hover = signal<TimelineNode | undefined>(undefined);
  protected readonly hoverOrigin = signal<Element | undefined>(undefined);
  protected readonly viewBox = computed(() => {
    const { minX, minY, width, height } = this.layout().viewBox;
    return `${minX} ${minY} ${width} ${height}`;
  });

  constructor() {
    // Newest transactions first in sight.
    afterNextRender(() => {
      const scroller = this.scroller()?.nativeElement;
      if (scroller) scroller.scrollLeft = scroller.scrollWidth;
    });
  }

  /** Selects the path through the node and emits its internal ids; an invalid path selects nothing. */
  choose(node: TimelineNode, event?: Event): void {
    event?.stopPropagation();
    this.selected.set(new Set());
    let path: TimelineNode[];
    try {
      path = pathThrough(node);
    } catch (error) {
      this.errors.handleError(error);
      return;
    }
    const ids = path.map((n) => n.transaction.internalId);
    this.selected.set(new Set(ids));
    this.branchSelected.emit(ids);
  }

  clearSelection(): void {
    this.selected.set(new Set());
    this.branchSelected.emit([]);
  }

  protected hoverNode(node: TimelineNode, event: MouseEvent): void {
    this.hoverOrigin.set(event.currentTarget as Element);
    this.hover.set(node);
  }
}
