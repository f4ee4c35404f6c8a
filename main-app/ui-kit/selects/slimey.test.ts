import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { provideKitTesting } from '../testing/kit-testing';
import { ZelSlimeyPointsSelector, sideScrollTarget, visiblePointsLimit } from './slimey-points-selector';
import { SideSelectorItem, ZelSlimeySelector } from './slimey-selector';
import { AnimationQueue, EASE_IN_QUART, EASE_OUT_QUART, stretchPhases } from './stretch';

describe('stretch animation', () => {
  it('moving right: grow, slide the left edge, settle', () => {
    expect(stretchPhases({ left: 0, width: 100 }, { left: 200, width: 100 })).toEqual([
      { left: 0, width: 300 - (0 + 0.6 * 200), duration: 100, easing: EASE_IN_QUART },
      { left: 300 - 180, width: 180, duration: 50, easing: 'linear' },
      { left: 200, width: 100, duration: 150, easing: EASE_OUT_QUART },
    ]);
  });

  it('moving left: stretch the left edge, slide, settle the width', () => {
    const [first, second, third] = stretchPhases({ left: 200, width: 100 }, { left: 0, width: 50 });
    const x1 = 0 + 0.6 * (300 - 50);
    expect(first).toEqual({ left: x1, width: 300 - x1, duration: 100, easing: EASE_IN_QUART });
    expect(second).toEqual({ left: 0, width: 300 - x1, duration: 50, easing: 'linear' });
    expect(third).toEqual({ left: 0, width: 50, duration: 150, easing: EASE_OUT_QUART });
  });

  it('runs queued animations strictly one after another', async () => {
    const log: string[] = [];
    const element = document.createElement('div');
    element.animate = ((frames: Keyframe[], options: KeyframeAnimationOptions) => {
      log.push(`start ${JSON.stringify(frames[0])} ${options.duration}`);
      let finish!: () => void;
      const finished = new Promise<void>((resolve) => (finish = resolve));
      setTimeout(() => {
        log.push('end');
        finish();
      }, Number(options.duration));
      return { finished, cancel: () => {} } as unknown as Animation;
    }) as typeof element.animate;
    const queue = new AnimationQueue(() => element);
    vi.useFakeTimers();
    try {
      queue.animate({ opacity: 0 }, 100);
      queue.stretch({ left: 0, width: 10 }, { left: 20, width: 10 });
      await vi.advanceTimersByTimeAsync(1000);
      await queue.idle();
    } finally {
      vi.useRealTimers();
    }
    expect(log.filter((l) => l === 'end').length).toBe(4);
    expect(log.every((line, i) => (i % 2 === 0 ? line.startsWith('start') : line === 'end'))).toBe(true);
    expect(element.style.left).toBe('20px');
  });
});

@Component({
  imports: [ZelSlimeySelector],
  template: `<zel-slimey-selector [items]="items" [value]="value()" (valueChanged)="emitted.push($event)" />`,
})
class SlimeyHost {
  readonly items: SideSelectorItem[] = [
    { label: 'Left', value: 'L' },
    { label: 'Draw', value: 'D', disabled: true },
    { label: 'Right', value: 'R' },
  ];
  readonly value = signal<unknown>('L');
  readonly emitted: unknown[] = [];
}

describe('zel-slimey-selector', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    TestBed.configureTestingModule({ providers: provideKitTesting() });
  });
  afterEach(() => vi.useRealTimers());

  async function settle(fixture: { detectChanges(): void }) {
    await vi.advanceTimersByTimeAsync(250);
    fixture.detectChanges();
  }

  it('places the found item silently after 200 ms; a value matching no item emits null', async () => {
    const fixture = TestBed.createComponent(SlimeyHost);
    await settle(fixture);
    const root = fixture.nativeElement as HTMLElement;
    const buttons = root.querySelectorAll('button');
    expect(buttons[0].classList.contains('active')).toBe(true);
    expect(buttons[0].classList.contains('no-animation')).toBe(true);
    expect(fixture.componentInstance.emitted).toEqual([]);
    fixture.componentInstance.value.set('X');
    await settle(fixture);
    expect(fixture.componentInstance.emitted).toEqual([null]);
    expect(root.querySelectorAll('button.active').length).toBe(0);
  });

  it('a click on an enabled button activates and emits it; disabled buttons ignore clicks', async () => {
    const fixture = TestBed.createComponent(SlimeyHost);
    await settle(fixture);
    const root = fixture.nativeElement as HTMLElement;
    const buttons = root.querySelectorAll('button');
    buttons[1].dispatchEvent(new MouseEvent('click'));
    buttons[2].click();
    await settle(fixture);
    expect(fixture.componentInstance.emitted).toEqual(['R']);
    expect(buttons[2].classList.contains('active')).toBe(true);
    expect(buttons[2].classList.contains('no-animation')).toBe(false);
  });
});

@Component({
  imports: [ZelSlimeyPointsSelector],
  template: `<zel-slimey-points-selector
    [max]="11"
    [points]="points()"
    [reverse]="reverse"
    (pointsChanged)="emitted.push($event)"
  />`,
})
class PointsHost {
  readonly points = signal<number | null>(null);
  reverse = false;
  readonly emitted: number[] = [];
}

describe('zel-slimey-points-selector', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    [392, 11, 10],
    [100, 11, 0],
    [10, 11, 0],
    [2000, 11, 11],
  ])('a host %i px wide shows %i → limit %i', (width, max, limit) => {
    expect(visiblePointsLimit(width, max)).toBe(limit);
  });

  it.each([
    { offset: 32, visible: 352, direction: 1 as const, range: 1632, target: 32 * 7 },
    { offset: 32, visible: 352, direction: -1 as const, range: 1632, target: 0 },
    { offset: 1600, visible: 352, direction: 1 as const, range: 1632, target: 1632 },
  ])('side button from $offset by $direction goes to $target', ({ offset, visible, direction, range, target }) => {
    expect(sideScrollTarget(offset, visible, direction, range)).toBe(target);
  });

  async function mount(reverse: boolean) {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const width = this.tagName === 'ZEL-SLIMEY-POINTS-SELECTOR' ? 392 : 0;
      return { left: 0, top: 0, width, height: 34, right: width, bottom: 34 } as DOMRect;
    });
    vi.spyOn(HTMLElement.prototype, 'scrollWidth', 'get').mockImplementation(function (this: HTMLElement) {
      return this.classList.contains('zel-points-strip') ? 62 * 32 : 0;
    });
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockImplementation(function (this: HTMLElement) {
      return this.classList.contains('zel-points-strip') ? parseFloat(this.style.width) || 0 : 0;
    });
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    const fixture = TestBed.createComponent(PointsHost);
    fixture.componentInstance.reverse = reverse;
    await fixture.whenStable();
    await vi.waitFor(() =>
      expect((fixture.nativeElement as HTMLElement).querySelectorAll('.zel-points-value').length).toBe(62),
    );
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    return { fixture, root, strip: root.querySelector('.zel-points-strip') as HTMLElement };
  }

  it('offers 0..61 for max 11 and opens scrolled so that 1 to 11 show', async () => {
    const { root, strip } = await mount(false);
    const values = Array.from(root.querySelectorAll('.zel-points-value')).map((b) => Number(b.textContent));
    expect(values[0]).toBe(0);
    expect(values[61]).toBe(61);
    expect(strip.style.width).toBe('352px');
    expect(strip.scrollLeft).toBe(32);
    expect(root.querySelector('.zel-points-side.left')!.classList.contains('hidden')).toBe(false);
  });

  it('reverse mode runs from 61 down to 0 and opens at the start', async () => {
    const { root, strip } = await mount(true);
    const values = Array.from(root.querySelectorAll('.zel-points-value')).map((b) => Number(b.textContent));
    expect(values.slice(0, 2)).toEqual([61, 60]);
    expect(strip.scrollLeft).toBe(50 * 32);
    expect(root.querySelector('.zel-points-side.left zel-icon')!.textContent).toContain('add_circle');
  });

  it('places the highlight for new points a moment later and marks the button; a click emits', async () => {
    const { fixture, root } = await mount(false);
    fixture.componentInstance.points.set(7);
    await fixture.whenStable();
    await vi.waitFor(() => expect(root.querySelector('.zel-points-value.active')?.textContent?.trim()).toBe('7'));
    const slimey = root.querySelector('.zel-points-slimey') as HTMLElement;
    expect(slimey.style.left).toBe(`${32 * 7 + 1}px`);
    (root.querySelectorAll('.zel-points-value')[9] as HTMLElement).click();
    await fixture.whenStable();
    expect(fixture.componentInstance.emitted).toEqual([9]);
    expect(root.querySelector('.zel-points-value.active')?.textContent?.trim()).toBe('9');
    fixture.componentInstance.points.set(null);
    await fixture.whenStable();
    await vi.waitFor(() => expect(slimey.classList.contains('hidden')).toBe(true));
  });
});
