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

/**
 * A fading highlight box over the host for `duration` seconds after `startTime`;
 * a highlight created later continues where it would be.
 */
@Directive({ selector: '[zelHighlightAnimation]' })
export class ZelHighlightAnimation {
  readonly startTime = input<Date | string | number | null | undefined>(undefined);
  readonly duration = input(120);

  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly renderer = inject(Renderer2);
  private box?: HTMLElement;
  private animation?: Animation;

  constructor() {
    effect(() => {
      const start = toMillis(this.startTime());
      const duration = this.duration();
      this.stop();
      this.run(start, duration);
    });
    inject(DestroyRef).onDestroy(() => this.stop());
  }

  private run(start: number, duration: number): void {
    if (!Number.isFinite(start) || !(duration > 0)) return;
    const elapsed = Date.now() - start;
    if (elapsed >= duration * 1000) return;
    const box: HTMLElement = this.renderer.createElement('div');
    this.renderer.addClass(box, 'zelHighlightAnimationBox');
    this.renderer.appendChild(this.host, box);
    this.box = box;
    if (typeof box.animate !== 'function') return;
    const animation = box.animate(
      [
        { opacity: 0, offset: 0 },
        { opacity: 0.8, offset: Math.min(1, 0.48 / duration) },
        { opacity: 0.5, offset: Math.min(1, 0.96 / duration) },
        { opacity: 0, offset: 1 },
      ],
      { duration: duration * 1000, fill: 'both' },
    );
    animation.currentTime = Math.max(0, elapsed);
    animation.onfinish = () => this.stop();
    this.animation = animation;
  }

  private stop(): void {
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
