import { NgTemplateOutlet } from '@angular/common';
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  TemplateRef,
  ViewEncapsulation,
  afterRenderEffect,
  computed,
  inject,
  input,
  output,
  viewChildren,
} from '@angular/core';
import { GridStack, type GridItemHTMLElement, type GridStackNode } from 'gridstack';

import type { WidgetConfig } from '../../../shell';

/** Space between grid cells, px (the display grid's gap). */
const CELL_GAP = 24;
/** Stacking layers, lowest first. */
const LAYERS = [1, 2, 3] as const;

/** A widget's layer, 1 to 3. */
export function layerOf(widget: WidgetConfig): number {
  return Math.max(1, Math.min(3, Math.floor(widget.layerIndex ?? 1) || 1));
}

/** What the grid reports for one widget after a move or resize. */
export interface WidgetPlace {
  _id: string;
  x: number;
  y: number;
  cols: number;
  rows: number;
}

/**
 * The grids of the editor: one per layer, stacked, on the same cells as the display grid. Each
 * grid is wider and taller than the cells by one gap and shifted back by half a gap, so that the
 * half-gap margin around every item puts the gaps between cells and none at the edges. Widgets
 * move by their handle; their bodies let the pointer through to the layers below. A move or
 * resize writes the new cells into the widget record and is reported.
 */
@Component({
  selector: 'display-app-edit-layout',
  imports: [NgTemplateOutlet],
  host: { class: 'display-app-edit-layout' },
  template: `
    @for (layer of layers; track layer) {
      <div #grid class="grid-stack" [attr.data-layer]="layer" [style.z-index]="layer">
        @for (widget of byLayer()[layer - 1]; track widget._id) {
          <div class="grid-stack-item" [attr.data-widget-id]="widget._id" [attr.data-widget-type]="widget.type">
            <div class="grid-stack-item-content">
              <ng-container *ngTemplateOutlet="itemTemplate(); context: { $implicit: widget }" />
            </div>
          </div>
        }
      </div>
    }
  `,
  styleUrls: ['../../../node_modules/gridstack/dist/gridstack.css', './edit-layout.css'],
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EditLayoutComponent {
  readonly widgets = input<WidgetConfig[]>([]);
  readonly columns = input(24);
  readonly rows = input(14);
  readonly itemTemplate = input.required<TemplateRef<unknown>>();
  readonly placesChanged = output<WidgetPlace[]>();

  protected readonly layers = LAYERS;
  protected readonly byLayer = computed(() =>
    LAYERS.map((layer) => this.widgets().filter((widget) => layerOf(widget) === layer)),
  );
  private readonly gridElements = viewChildren<ElementRef<HTMLElement>>('grid');
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private grids: GridStack[] = [];
  private geometry = '';

  constructor() {
    afterRenderEffect(() => {
      const widgets = this.widgets();
      const columns = this.columns();
      const rows = this.rows();
      this.gridElements();
      this.sync(widgets, columns, rows);
    });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(() => this.fitCells());
    observer?.observe(this.host);
    inject(DestroyRef).onDestroy(() => {
      observer?.disconnect();
      for (const grid of this.grids) grid.destroy(false);
      this.grids = [];
    });
  }

  /** Builds the grids once, then brings their items in line with the widget list. */
  private sync(widgets: WidgetConfig[], columns: number, rows: number): void {
    const elements = this.gridElements().map((ref) => ref.nativeElement);
    const geometry = `${columns}x${rows}`;
    if (this.grids.length === 0 || this.geometry !== geometry) {
      for (const grid of this.grids) grid.destroy(false);
      this.grids = elements.map((el) => this.createGrid(el, columns, rows));
      this.geometry = geometry;
    }
    const byId = new Map(widgets.map((widget) => [widget._id, widget]));
    this.grids.forEach((grid, index) => {
      grid.batchUpdate();
      for (const node of [...grid.engine.nodes])
        if (node.el && (!node.el.isConnected || !byId.has(String(node.id)))) grid.removeWidget(node.el, false, false);
      for (const el of Array.from(elements[index].children) as HTMLElement[]) {
        if (!el.classList.contains('grid-stack-item')) continue;
        const widget = byId.get(el.dataset['widgetId'] ?? '');
        if (!widget) continue;
        const place = { x: widget.x, y: widget.y, w: widget.cols, h: widget.rows };
        const node = (el as GridItemHTMLElement).gridstackNode;
        if (!node) grid.makeWidget(el, { ...place, id: widget._id });
        else if (node.x !== place.x || node.y !== place.y || node.w !== place.w || node.h !== place.h)
          grid.update(el, place);
      }
      grid.batchUpdate(false);
    });
    this.fitCells();
  }

  private createGrid(el: HTMLElement, columns: number, rows: number): GridStack {
    const grid = GridStack.init(
      {
        column: columns,
        maxRow: rows,
        minRow: rows,
        // nothing compacts or moves by itself
        mode: 'float',
        animate: false,
        margin: CELL_GAP / 2,
        cellHeight: this.cellHeight(rows),
        handle: '.display-app-drag-handle',
        resizable: { handles: 'e,s,se' },
        alwaysShowResizeHandle: true,
      },
      el,
    )!;
    // a new widget may have been pushed off the cells it asked for
    grid.on('added', (_event: Event, nodes: GridStackNode[]) => this.takePlaces(nodes));
    grid.on('change', (_event: Event, nodes: GridStackNode[]) => this.takePlaces(nodes));
    return grid;
  }

  /** Writes the grid's cells into the widget records. */
  private takePlaces(nodes: GridStackNode[]): void {
    const byId = new Map(this.widgets().map((widget) => [widget._id, widget]));
    const places: WidgetPlace[] = [];
    for (const node of nodes) {
      const widget = byId.get(String(node.id));
      if (!widget || node.x === undefined || node.y === undefined) continue;
      widget.x = node.x;
      widget.y = node.y;
      widget.cols = node.w ?? 1;
      widget.rows = node.h ?? 1;
      places.push({ _id: widget._id, x: widget.x, y: widget.y, cols: widget.cols, rows: widget.rows });
    }
    if (places.length) this.placesChanged.emit(places);
  }

  /** The height of one row: the grid's height (its cells plus one gap) divided by the rows. */
  private cellHeight(rows: number): number {
    const height = this.host.clientHeight;
    return height > 0 ? height / rows : 1;
  }

  private fitCells(): void {
    const height = this.cellHeight(this.rows());
    for (const grid of this.grids) if (grid.getCellHeight() !== height) grid.cellHeight(height);
  }
}
