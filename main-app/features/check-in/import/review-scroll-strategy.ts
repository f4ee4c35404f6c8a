// The review table's virtual scrolling: rows differ in height (one line per player, a line of
// issues), so each row starts from a height estimated from its content and takes the height it
// was drawn with once it has been in view. Only the rows in and near the view are drawn.
import type { CdkVirtualScrollViewport, VirtualScrollStrategy } from '@angular/cdk/scrolling';
import { signal } from '@angular/core';
import { Subject, distinctUntilChanged } from 'rxjs';

/** Pixels drawn beyond each edge of the view. */
export const REVIEW_BUFFER_PX = 400;
/** The view's height assumed while it has none (not laid out yet). */
const UNMEASURED_VIEW_PX = 600;

export class ReviewScrollStrategy implements VirtualScrollStrategy {
  private readonly indexChange = new Subject<number>();
  readonly scrolledIndexChange = this.indexChange.pipe(distinctUntilChanged());
  private viewport: CdkVirtualScrollViewport | null = null;
  private heights: number[] = [];
  /** offsets[i]: the top of row i; offsets[length]: the total height. */
  private offsets: number[] = [0];

  constructor(private readonly rowSelector: string) {}

  /** The rows' estimated heights, in order; measured heights replace them once drawn. */
  setHeights(heights: readonly number[]): void {
    this.heights = [...heights];
    this.layout();
  }

  private readonly total = signal(0);
  /** The height of all rows as known now. */
  readonly height = this.total.asReadonly();

  attach(viewport: CdkVirtualScrollViewport): void {
    this.viewport = viewport;
    this.layout();
  }

  detach(): void {
    this.indexChange.complete();
    this.viewport = null;
  }

  onContentScrolled(): void {
    this.updateRange();
  }

  onDataLengthChanged(): void {
    this.layout();
  }

  onContentRendered(): void {
    if (this.measure()) this.layout();
  }

  onRenderedOffsetChanged(): void {
    // The offset is always set by this strategy.
  }

  scrollToIndex(index: number, behavior: ScrollBehavior): void {
    this.viewport?.scrollToOffset(this.offsets[Math.max(0, Math.min(index, this.heights.length))], behavior);
  }

  /** Reads the heights of the drawn rows; true when one differs from the one assumed. */
  private measure(): boolean {
    const viewport = this.viewport;
    if (!viewport) return false;
    const { start } = viewport.getRenderedRange();
    const drawn = viewport.getElementRef().nativeElement.querySelectorAll<HTMLElement>(this.rowSelector);
    let changed = false;
    drawn.forEach((element, i) => {
      const height = element.offsetHeight;
      const index = start + i;
      // An element without layout (hidden, or no layout at all) keeps the estimate.
      if (height > 0 && index < this.heights.length && this.heights[index] !== height) {
        this.heights[index] = height;
        changed = true;
      }
    });
    return changed;
  }

  private layout(): void {
    const count = this.heights.length;
    const offsets = new Array<number>(count + 1);
    offsets[0] = 0;
    for (let i = 0; i < count; i++) offsets[i + 1] = offsets[i] + this.heights[i];
    this.offsets = offsets;
    this.total.set(offsets[count]);
    if (!this.viewport) return;
    this.viewport.setTotalContentSize(offsets[count]);
    this.updateRange();
  }

  /** The first row whose bottom lies below `offset`. */
  private rowAt(offset: number): number {
    let low = 0;
    let high = this.heights.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (this.offsets[mid + 1] <= offset) low = mid + 1;
      else high = mid;
    }
    return low;
  }

  private updateRange(): void {
    const viewport = this.viewport;
    if (!viewport) return;
    const count = Math.min(this.heights.length, viewport.getDataLength());
    const top = viewport.measureScrollOffset();
    const size = viewport.getViewportSize() || UNMEASURED_VIEW_PX;
    const start = Math.min(this.rowAt(Math.max(0, top - REVIEW_BUFFER_PX)), count);
    const end = Math.min(count, this.rowAt(top + size + REVIEW_BUFFER_PX) + 1);
    const current = viewport.getRenderedRange();
    if (current.start !== start || current.end !== end) viewport.setRenderedRange({ start, end });
    viewport.setRenderedContentOffset(this.offsets[start]);
    this.indexChange.next(this.rowAt(top));
  }
}
