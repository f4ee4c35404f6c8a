// The "slimey" highlight of the animated selectors: it stretches towards its
// new place, slides, then settles, in three phases run one after another.

export const EASE_IN_QUART = 'cubic-bezier(0.5, 0, 0.75, 0)';
export const EASE_OUT_QUART = 'cubic-bezier(0.25, 1, 0.5, 1)';

export interface HighlightBox {
  left: number;
  width: number;
}

export interface StretchPhase extends HighlightBox {
  duration: number;
  easing: string;
}

/** The three phases (300 ms in all) from the box `from` to the box `to`. */
export function stretchPhases(from: HighlightBox, to: HighlightBox): StretchPhase[] {
  const { left: x0, width: w0 } = from;
  const { left: x, width: w } = to;
  if (x >= x0) {
    const stretched = x + w - (x0 + 0.6 * (x + w - (x0 + w0)));
    return [
      { left: x0, width: stretched, duration: 100, easing: EASE_IN_QUART },
      { left: x + w - stretched, width: stretched, duration: 50, easing: 'linear' },
      { left: x, width: w, duration: 150, easing: EASE_OUT_QUART },
    ];
  }
  const left = x + 0.6 * (x0 + w0 - (x + w));
  const width = x0 + w0 - left;
  return [
    { left, width, duration: 100, easing: EASE_IN_QUART },
    { left: x, width, duration: 50, easing: 'linear' },
    { left: x, width: w, duration: 150, easing: EASE_OUT_QUART },
  ];
}

type Frame = Record<string, string | number>;

/**
 * Runs the highlight's animations strictly one after another: a movement
 * started while another runs waits behind it (fades included).
 */
export class AnimationQueue {
  private tail: Promise<void> = Promise.resolve();

  constructor(private readonly element: () => HTMLElement | undefined) {}

  /** Animates to `frame` (the element keeps it afterwards). */
  animate(frame: Frame, duration: number, easing = 'linear'): Promise<void> {
    return this.enqueue(() => this.run(frame, duration, easing));
  }

  /** Sets `frame` at once, in queue order. */
  set(frame: Frame): Promise<void> {
    return this.enqueue(() => this.apply(frame));
  }

  stretch(from: HighlightBox, to: HighlightBox): Promise<void> {
    let last = Promise.resolve();
    for (const phase of stretchPhases(from, to)) {
      last = this.animate({ left: `${phase.left}px`, width: `${phase.width}px` }, phase.duration, phase.easing);
    }
    return last;
  }

  /** Resolves when everything queued so far has run. */
  idle(): Promise<void> {
    return this.tail;
  }

  private enqueue(step: () => Promise<void> | void): Promise<void> {
    this.tail = this.tail.then(step).catch(() => undefined);
    return this.tail;
  }

  private apply(frame: Frame): void {
    const element = this.element();
    if (!element) return;
    for (const [name, value] of Object.entries(frame)) element.style.setProperty(toCssName(name), String(value));
  }

  private async run(frame: Frame, duration: number, easing: string): Promise<void> {
    const element = this.element();
    if (!element) return;
    if (typeof element.animate === 'function') {
      const animation = element.animate([frame], { duration, easing, fill: 'forwards' });
      await animation.finished;
      this.apply(frame);
      animation.cancel();
    } else {
      this.apply(frame);
    }
  }
}

const toCssName = (name: string) => name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);
