import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  Injector,
  afterNextRender,
  computed,
  effect,
  inject,
  input,
  output,
  signal,
  untracked,
  viewChild,
} from '@angular/core';

import { ZelLinkButton } from '../buttons/link-button';
import { ZelHorizontalScroll } from '../directives/directives';
import { ZelIcon } from '../icons/icon';
import { AnimationQueue } from './stretch';

/** Width of one value button, px. */
export const POINT_WIDTH = 32;
/** Room for the two side buttons and gaps, px. */
const SIDE_ROOM = 72;
/** Values offered beyond the set's point target. */
export const POINTS_BEYOND_MAX = 50;

/** Number of values that fit beside the side buttons in a host `width` px wide, at most `max`. */
export function visiblePointsLimit(width: number, max: number): number {
  return Math.min(Math.max(0, Math.floor((width - SIDE_ROOM) / POINT_WIDTH)), max);
}

/** Scroll target of a side button: half the visible count further, on whole values. */
export function sideScrollTarget(offset: number, visible: number, direction: 1 | -1, range: number): number {
  const target =
    Math.round(Math.round(offset / POINT_WIDTH) + (direction * Math.round(visible / POINT_WIDTH)) / 2) * POINT_WIDTH;
  return Math.min(Math.max(0, target), Math.max(0, range));
}

/** The points row of one side of a set, with a sliding highlight on the current points. */
@Component({
  selector: 'zel-slimey-points-selector',
  imports: [ZelIcon, ZelLinkButton, ZelHorizontalScroll],
  host: { class: 'zel-slimey-points-selector', '[class.reverse]': 'reverse()' },
  template: `
    <button
      type="button"
      class="zel-points-side left"
      [class.hidden]="!canScrollLeft()"
      tabindex="-1"
      (click)="scrollSide(-1)"
    >
      <zel-icon [icon]="reverse() ? 'add_circle' : 'remove_circle'" />
    </button>
    <div
      #strip
      class="zel-points-strip"
      zelHorizontalScroll
      [style.width.px]="stripWidth()"
      (scroll)="updateSideButtons()"
    >
      <div class="zel-points-row" [style.width.px]="values().length * pointWidth">
        <div #slimey class="zel-points-slimey" [class.hidden]="highlighted() === null"></div>
        @for (value of values(); track value) {
          <button
            type="button"
            zelLinkButton
            class="zel-points-value"
            [class.active]="value === highlighted()"
            (click)="choose(value)"
          >
            {{ value }}
          </button>
        }
      </div>
    </div>
    <button
      type="button"
      class="zel-points-side right"
      [class.hidden]="!canScrollRight()"
      tabindex="-1"
      (click)="scrollSide(1)"
    >
      <zel-icon [icon]="reverse() ? 'remove_circle' : 'add_circle'" />
    </button>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelSlimeyPointsSelector {
  readonly reverse = input(false);
  readonly max = input(0);
  readonly points = input<number | null | undefined>(undefined);
  readonly pointsChanged = output<number>();

  protected readonly pointWidth = POINT_WIDTH;
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly strip = viewChild.required<ElementRef<HTMLElement>>('strip');
  private readonly slimey = viewChild.required<ElementRef<HTMLElement>>('slimey');
  private readonly injector = inject(Injector);

  /** The value buttons, in row order. */
  readonly values = signal<number[]>([]);
  readonly limitedMax = signal(0);
  readonly highlighted = signal<number | null>(null);
  readonly canScrollLeft = signal(false);
  readonly canScrollRight = signal(false);
  protected readonly stripWidth = computed(() => (this.values().length ? POINT_WIDTH * (this.limitedMax() + 1) : 0));
  readonly queue = new AnimationQueue(() => this.slimey().nativeElement);
  private laidOut = false;
  private placed = false;

  constructor() {
    afterNextRender(() => this.layOut());
    effect((onCleanup) => {
      const points = this.points();
      const timer = setTimeout(() => untracked(() => this.applyPoints(points)), 1);
      onCleanup(() => clearTimeout(timer));
    });
  }

  private layOut(): void {
    const max = this.max();
    if (!(max > 0)) return;
    const top = max + POINTS_BEYOND_MAX;
    this.limitedMax.set(visiblePointsLimit(this.host.getBoundingClientRect().width, max));
    const values = Array.from({ length: top + 1 }, (_, i) => i);
    this.values.set(this.reverse() ? values.reverse() : values);
    this.laidOut = true;
    afterNextRender(
      () => {
        const strip = this.strip().nativeElement;
        const value = this.points() ?? max;
        const offset = this.reverse() ? (top - value) * POINT_WIDTH : (value - this.limitedMax()) * POINT_WIDTH;
        strip.scrollLeft = Math.min(Math.max(0, offset), this.scrollRange());
        this.updateSideButtons();
        const points = this.points();
        if (typeof points === 'number' && Number.isFinite(points)) this.applyPoints(points);
      },
      { injector: this.injector },
    );
  }

  private scrollRange(): number {
    const strip = this.strip().nativeElement;
    return strip.scrollWidth - strip.clientWidth;
  }

  /** Left edge of the highlight for a value, px. */
  highlightLeft(value: number): number {
    const position = this.reverse() ? this.max() + POINTS_BEYOND_MAX - value : value;
    return POINT_WIDTH * position + 1;
  }

  private applyPoints(points: number | null | undefined): void {
    if (!this.laidOut) return;
    if (typeof points !== 'number' || !Number.isFinite(points)) {
      this.highlighted.set(null);
      this.placed = false;
      return;
    }
    if (points === this.highlighted() && this.placed) return;
    this.moveTo(points);
  }

  private moveTo(value: number): void {
    const left = this.highlightLeft(value);
    if (!this.placed) {
      this.queue.set({ left: `${left}px`, width: '30px', opacity: 1 });
      this.placed = true;
    } else {
      const previous = this.highlightLeft(this.highlighted() ?? value);
      this.queue.stretch({ left: previous, width: 30 }, { left, width: 30 });
    }
    this.highlighted.set(value);
  }

  protected choose(value: number): void {
    this.moveTo(value);
    this.pointsChanged.emit(value);
  }

  protected scrollSide(direction: 1 | -1): void {
    const strip = this.strip().nativeElement;
    const left = sideScrollTarget(strip.scrollLeft, strip.clientWidth, direction, this.scrollRange());
    strip.scrollTo({ left, behavior: 'smooth' });
  }

  protected updateSideButtons(): void {
    const strip = this.strip().nativeElement;
    this.canScrollLeft.set(strip.scrollLeft > 1);
    this.canScrollRight.set(this.scrollRange() - strip.scrollLeft > 1);
  }
}
