import {
  DestroyRef,
  Directive,
  ElementRef,
  Renderer2,
  effect,
  inject,
  input,
  output,
  signal,
  ChangeDetectionStrategy,
  Component,
} from '@angular/core';
import { DOCUMENT } from '@angular/common';
import { interval, share, type Subscription } from 'rxjs';

/** Turns mouse-wheel events on the host into sideways scrolling. */
@Directive({
  selector: '[zelHorizontalScroll]',
  host: { '(wheel)': 'onWheel($event)' },
})
export class ZelHorizontalScroll {
  readonly zelHorizontalScrollReverse = input(false);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;

  protected onWheel(event: WheelEvent): void {
    event.preventDefault();
    event.stopPropagation();
    const d = event.deltaY - event.deltaX;
    this.host.scrollLeft += (this.zelHorizontalScrollReverse() ? d : -d) * 0.15;
  }
}

/** Emits clicks anywhere in the document whose target lies outside the host. */
@Directive({ selector: '[zelClickOutside]' })
export class ZelClickOutside {
  readonly zelClickOutside = output<MouseEvent>();

  constructor() {
    const host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
    const document = inject(DOCUMENT);
    const onClick = (event: MouseEvent) => {
      const target = event.target;
      if (target instanceof Element && !host.contains(target)) this.zelClickOutside.emit(event);
    };
    document.addEventListener('click', onClick);
    inject(DestroyRef).onDestroy(() => document.removeEventListener('click', onClick));
  }
}

/** Reads a start time given as a date, an ISO text or milliseconds; NaN when unreadable. */
export function toMillis(value: Date | string | number | null | undefined): number {
  if (value === null || value === undefined || value === '') return NaN;
  if (value instanceof Date) return value.getTime();
  if (typeof value === 'number') return value;
  return new Date(value).getTime();
}

/** The highlight box's opacity over its run (offsets as fractions of `duration` seconds). */
function highlightKeyframes(duration: number): Array<{ opacity: number; offset: number }> {
  return [
    { opacity: 0, offset: 0 },
    { opacity: 0.8, offset: Math.min(1, 0.48 / duration) },
    { opacity: 0.5, offset: Math.min(1, 0.96 / duration) },
    { opacity: 0, offset: 1 },
  ];
}

/** Where the highlight's fade-in ends (ms): from then on its opacity only sinks slowly. */
const FADE_IN_MS = 960;

/** The opacity of a highlight box of `duration` seconds, `elapsed` ms after it started (0 outside its run). */
export function highlightOpacity(elapsed: number, duration: number): number {
  const progress = elapsed / (duration * 1000);
  if (!(progress >= 0 && progress < 1)) return 0;
  const frames = highlightKeyframes(duration);
  const to = frames.findIndex((frame) => frame.offset > progress);
  const from = frames[to - 1];
  const share = (progress - from.offset) / (frames[to].offset - from.offset);
  return from.opacity + (frames[to].opacity - from.opacity) * share;
}

/** One second timer for every stepped highlight on the page: their steps are drawn in the same frame. */
const highlightSteps$ = interval(1000).pipe(share());

/**
 * A fading highlight box over the host for `duration` seconds after `startTime`;
 * a highlight created later continues where it would be.
 * With `stepped`, only the short fade-in is an animation; after it the box holds a plain opacity
 * set once a second (its slow fade moves the colour by about one of 256 steps a second at most). An
 * animated box is a compositor layer of its own, which every frame of the page then pays for: a
 * page with many highlights at once (a row per court) steps them.
 */
@Directive({ selector: '[zelHighlightAnimation]' })
export class ZelHighlightAnimation {
  readonly startTime = input<Date | string | number | null | undefined>(undefined);
  readonly duration = input(120);
  readonly stepped = input(false);

  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly renderer = inject(Renderer2);
  private box?: HTMLElement;
  private animation?: Animation;
  private steps?: Subscription;
  private fadeInEnd?: ReturnType<typeof setTimeout>;

  constructor() {
    effect(() => {
      const start = toMillis(this.startTime());
      const duration = this.duration();
      const stepped = this.stepped();
      this.stop();
      this.run(start, duration, stepped);
    });
    inject(DestroyRef).onDestroy(() => this.stop());
  }

  private run(start: number, duration: number, stepped: boolean): void {
    if (!Number.isFinite(start) || !(duration > 0)) return;
    const elapsed = Date.now() - start;
    if (elapsed >= duration * 1000) return;
    const box: HTMLElement = this.renderer.createElement('div');
    this.renderer.addClass(box, 'zelHighlightAnimationBox');
    this.renderer.appendChild(this.host, box);
    this.box = box;
    if (stepped && elapsed >= FADE_IN_MS) return this.step(start, duration);
    if (typeof box.animate !== 'function') return;
    const animation = box.animate(highlightKeyframes(duration), { duration: duration * 1000, fill: 'both' });
    animation.currentTime = Math.max(0, elapsed);
    animation.onfinish = () => this.stop();
    this.animation = animation;
    if (stepped)
      this.fadeInEnd = setTimeout(
        () => {
          this.fadeInEnd = undefined;
          this.animation?.cancel();
          this.animation = undefined;
          this.step(start, duration);
        },
        FADE_IN_MS - Math.max(0, elapsed),
      );
  }

  /** Gives the box its opacity now and at every step until the highlight is over. */
  private step(start: number, duration: number): void {
    const draw = () => {
      const elapsed = Date.now() - start;
      if (elapsed >= duration * 1000) return this.stop();
      this.renderer.setStyle(this.box, 'opacity', String(highlightOpacity(Math.max(FADE_IN_MS, elapsed), duration)));
    };
    draw();
    if (this.box) this.steps = highlightSteps$.subscribe(draw);
  }

  private stop(): void {
    clearTimeout(this.fadeInEnd);
    this.fadeInEnd = undefined;
    this.steps?.unsubscribe();
    this.steps = undefined;
    this.animation?.cancel();
    this.animation = undefined;
    this.box?.remove();
    this.box = undefined;
  }
}

/** Shows its content only while a key with Alt, or the key d, is held down. */
@Component({
  selector: 'zel-hidden-dev-container',
  host: { '(window:keydown)': 'onKeyDown($event)', '(window:keyup)': 'visible.set(false)' },
  template: `
    @if (visible()) {
      <ng-content />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelHiddenDevContainer {
  protected readonly visible = signal(false);

  protected onKeyDown(event: KeyboardEvent): void {
    if (event.altKey || event.key === 'd') this.visible.set(true);
  }
}
