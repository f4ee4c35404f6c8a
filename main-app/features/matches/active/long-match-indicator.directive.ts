import { DestroyRef, Directive, ElementRef, effect, inject, input } from '@angular/core';

/** Milliseconds of a start time: a date, milliseconds above 0 or an ISO text; NaN for anything else. */
export function startMillis(value: unknown): number {
  if (value instanceof Date) return value.getTime();
  if (typeof value === 'number') return value > 0 ? value : NaN;
  if (typeof value === 'string' && value.trim() !== '') return new Date(value).getTime();
  return NaN;
}

/**
 * The red share of a long match's colour: none up to the average plus the threshold, then
 * growing over `transitionSeconds` to 0.4, rounded to three decimals.
 */
export function longMatchAlpha(
  elapsedMs: number,
  averageMs: number,
  thresholdMinutes: number,
  transitionSeconds = 300,
): number {
  const limit = averageMs + thresholdMinutes * 60_000;
  if (!(elapsedMs > limit)) return 0;
  const share = transitionSeconds > 0 ? Math.min(1, (elapsedMs - limit) / (transitionSeconds * 1000)) : 1;
  return Math.round(share * 0.4 * 1000) / 1000;
}

/** Colours the host red while its match runs longer than the average match plus a threshold. */
@Directive({ selector: '[zelLongMatchIndicator]' })
export class ZelLongMatchIndicator {
  readonly zelLongMatchIndicator = input<unknown>(undefined);
  readonly averageMatchDuration = input(0);
  readonly thresholdMinutes = input(0);
  readonly transitionDuration = input(300);
  readonly enabled = input(false);

  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private timer: ReturnType<typeof setInterval> | undefined;
  private transitionSet = false;

  constructor() {
    effect(() => {
      const start = startMillis(this.zelLongMatchIndicator());
      const average = this.averageMatchDuration();
      const threshold = this.thresholdMinutes();
      const transition = this.transitionDuration();
      const enabled = this.enabled();
      this.stop();
      if (!enabled || !Number.isFinite(start) || !(average > 0)) {
        this.clear();
        return;
      }
      const paint = () => this.paint(longMatchAlpha(Date.now() - start, average, threshold, transition));
      paint();
      this.timer = setInterval(paint, transition / 0.06);
    });
    inject(DestroyRef).onDestroy(() => this.stop());
  }

  private paint(alpha: number): void {
    if (alpha <= 0) {
      this.clear();
      return;
    }
    if (!this.transitionSet) {
      this.host.style.transition = 'background-color 0.3s linear';
      this.transitionSet = true;
    }
    // The alpha is kept as a property of its own too: it is what the colour is made of.
    this.host.style.setProperty('--long-match-alpha', String(alpha));
    this.host.style.setProperty('background-color', `rgba(var(--error-red), ${alpha})`);
  }

  private clear(): void {
    this.host.style.removeProperty('--long-match-alpha');
    this.host.style.removeProperty('background-color');
  }

  private stop(): void {
    if (this.timer !== undefined) clearInterval(this.timer);
    this.timer = undefined;
  }
}
