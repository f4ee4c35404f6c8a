import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { provideKitTesting, settle } from '../testing/kit-testing';
import {
  ZelClickOutside,
  ZelHiddenDevContainer,
  ZelHighlightAnimation,
  ZelHorizontalScroll,
  highlightOpacity,
} from './directives';

@Component({
  imports: [ZelClickOutside, ZelHorizontalScroll, ZelHighlightAnimation, ZelHiddenDevContainer],
  template: `
    <div id="host" (zelClickOutside)="outside.push($event)"><span id="child">in</span></div>
    <div id="beside">out</div>
    <div id="strip" zelHorizontalScroll [zelHorizontalScrollReverse]="reverse()"></div>
    <div id="glow" zelHighlightAnimation [startTime]="start()"></div>
    <div id="steps" zelHighlightAnimation [startTime]="stepStart()" [duration]="120" [stepped]="true"></div>
    <zel-hidden-dev-container><span id="dev">dev</span></zel-hidden-dev-container>
  `,
})
class DirectiveHost {
  readonly outside: MouseEvent[] = [];
  readonly reverse = signal(false);
  readonly start = signal<string | number | undefined>(undefined);
  readonly stepStart = signal<number | undefined>(undefined);
}

describe('directives', () => {
  beforeEach(() => TestBed.configureTestingModule({ providers: provideKitTesting() }));
  afterEach(() => vi.restoreAllMocks());

  async function mount() {
    const fixture = TestBed.createComponent(DirectiveHost);
    document.body.appendChild(fixture.nativeElement);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    return { fixture, root, q: (sel: string) => root.querySelector(sel) as HTMLElement };
  }

  it('zelClickOutside ignores clicks inside the host, also on children added later', async () => {
    const { fixture, q } = await mount();
    q('#child').click();
    const late = document.createElement('b');
    q('#host').appendChild(late);
    late.click();
    expect(fixture.componentInstance.outside.length).toBe(0);
    q('#beside').click();
    expect(fixture.componentInstance.outside.length).toBe(1);
    fixture.nativeElement.remove();
  });

  it.each([
    { reverse: false, deltaX: 0, deltaY: 100, left: 100 - 15 },
    { reverse: true, deltaX: 0, deltaY: 100, left: 100 + 15 },
    { reverse: false, deltaX: 40, deltaY: 0, left: 100 + 6 },
  ])(
    'wheel turns into sideways scrolling (reverse $reverse, $deltaX/$deltaY)',
    async ({ reverse, deltaX, deltaY, left }) => {
      const { fixture, q } = await mount();
      fixture.componentInstance.reverse.set(reverse);
      await fixture.whenStable();
      const strip = q('#strip');
      strip.scrollLeft = 100;
      let value = 100;
      Object.defineProperty(strip, 'scrollLeft', {
        get: () => value,
        set: (v: number) => (value = v),
        configurable: true,
      });
      const event = new WheelEvent('wheel', { deltaX, deltaY, cancelable: true, bubbles: true });
      strip.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(true);
      expect(value).toBeCloseTo(left);
      fixture.nativeElement.remove();
    },
  );

  it.each([
    { age: 60, shown: true, at: 60_000 },
    { age: 200, shown: false, at: 0 },
    { age: undefined, shown: false, at: 0 },
  ])('highlight started $age s ago: box $shown', async ({ age, shown, at }) => {
    const animations: { keyframes: Keyframe[]; options: KeyframeAnimationOptions; currentTime: number }[] = [];
    Element.prototype.animate = function (keyframes: Keyframe[], options: KeyframeAnimationOptions) {
      const record = { keyframes, options, currentTime: 0, cancel: () => {}, onfinish: null };
      animations.push(record);
      return record as unknown as Animation;
    } as typeof Element.prototype.animate;
    try {
      const { fixture, q } = await mount();
      fixture.componentInstance.start.set(age === undefined ? 'not a date' : Date.now() - age * 1000);
      await fixture.whenStable();
      expect(q('#glow').querySelector('.zelHighlightAnimationBox') !== null).toBe(shown);
      if (shown) {
        expect(animations[0].options.duration).toBe(120_000);
        expect(animations[0].currentTime).toBeGreaterThanOrEqual(at);
        expect(animations[0].currentTime).toBeLessThan(at + 1000);
        expect(animations[0].keyframes.map((k) => k.opacity)).toEqual([0, 0.8, 0.5, 0]);
        expect(animations[0].keyframes[1].offset).toBeCloseTo(0.48 / 120);
      }
      fixture.nativeElement.remove();
    } finally {
      delete (Element.prototype as { animate?: unknown }).animate;
    }
  });

  it('zel-hidden-dev-container shows its content only while Alt or d is held', async () => {
    const { fixture, q } = await mount();
    const key = (type: string, init: KeyboardEventInit) => window.dispatchEvent(new KeyboardEvent(type, init));
    expect(q('#dev')).toBeNull();
    key('keydown', { key: 'd' });
    await fixture.whenStable();
    expect(q('#dev')).not.toBeNull();
    key('keyup', { key: 'd' });
    await fixture.whenStable();
    expect(q('#dev')).toBeNull();
    key('keydown', { key: 'x', altKey: true });
    await fixture.whenStable();
    expect(q('#dev')).not.toBeNull();
    fixture.nativeElement.remove();
  });

  it.each([
    { elapsed: -5, opacity: 0 },
    { elapsed: 0, opacity: 0 },
    { elapsed: 240, opacity: 0.4 },
    { elapsed: 480, opacity: 0.8 },
    { elapsed: 720, opacity: 0.65 },
    { elapsed: 960, opacity: 0.5 },
    { elapsed: 60_480, opacity: 0.25 },
    { elapsed: 120_000, opacity: 0 },
  ])('a 120 s highlight $elapsed ms in has opacity $opacity', ({ elapsed, opacity }) => {
    expect(highlightOpacity(elapsed, 120)).toBeCloseTo(opacity, 6);
  });

  describe('stepped highlight', () => {
    let animations: { currentTime: number; cancelled: boolean }[];
    beforeEach(() => {
      vi.useFakeTimers({ now: new Date('2026-03-01T10:00:00Z') });
      animations = [];
      Element.prototype.animate = function () {
        const record = { currentTime: 0, cancelled: false, onfinish: null, cancel: () => (record.cancelled = true) };
        animations.push(record);
        return record as unknown as Animation;
      } as typeof Element.prototype.animate;
    });
    afterEach(() => {
      delete (Element.prototype as { animate?: unknown }).animate;
      vi.useRealTimers();
    });

    async function start(ageMs: number) {
      const fixture = TestBed.createComponent(DirectiveHost);
      document.body.appendChild(fixture.nativeElement);
      fixture.componentInstance.stepStart.set(Date.now() - ageMs);
      await settle(fixture);
      const host = (fixture.nativeElement as HTMLElement).querySelector('#steps') as HTMLElement;
      return { fixture, box: () => host.querySelector<HTMLElement>('.zelHighlightAnimationBox') };
    }

    it('after its fade-in holds a plain opacity, one step a second, and leaves at the step after its end', async () => {
      const { fixture, box } = await start(60_500);
      expect(animations).toEqual([]);
      expect(Number(box()?.style.opacity)).toBeCloseTo(highlightOpacity(60_500, 120), 6);
      await vi.advanceTimersByTimeAsync(999);
      expect(Number(box()?.style.opacity)).toBeCloseTo(highlightOpacity(60_500, 120), 6);
      await vi.advanceTimersByTimeAsync(1);
      expect(Number(box()?.style.opacity)).toBeCloseTo(highlightOpacity(61_500, 120), 6);
      await vi.advanceTimersByTimeAsync(119_500 - 61_500);
      expect(box()).not.toBeNull();
      await vi.advanceTimersByTimeAsync(1000);
      expect(box()).toBeNull();
      fixture.nativeElement.remove();
    });

    it('animates its fade-in and then holds where the animation ended', async () => {
      const { fixture, box } = await start(200);
      expect(animations.map((a) => a.currentTime)).toEqual([200]);
      expect(box()?.style.opacity).toBe('');
      await vi.advanceTimersByTimeAsync(760);
      expect(animations[0].cancelled).toBe(true);
      expect(box()?.style.opacity).toBe('0.5');
      fixture.nativeElement.remove();
    });

    it('leaves nothing behind when its start goes', async () => {
      const { fixture, box } = await start(30_000);
      fixture.componentInstance.stepStart.set(undefined);
      await settle(fixture);
      expect(box()).toBeNull();
      expect(vi.getTimerCount()).toBe(0);
      fixture.nativeElement.remove();
    });
  });
});
