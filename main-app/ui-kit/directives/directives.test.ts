import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { provideKitTesting } from '../testing/kit-testing';
import { ZelClickOutside, ZelHiddenDevContainer, ZelHighlightAnimation, ZelHorizontalScroll } from './directives';

@Component({
  imports: [ZelClickOutside, ZelHorizontalScroll, ZelHighlightAnimation, ZelHiddenDevContainer],
  template: `
    <div id="host" (zelClickOutside)="outside.push($event)"><span id="child">in</span></div>
    <div id="beside">out</div>
    <div id="strip" zelHorizontalScroll [zelHorizontalScrollReverse]="reverse()"></div>
    <div id="glow" zelHighlightAnimation [startTime]="start()"></div>
    <zel-hidden-dev-container><span id="dev">dev</span></zel-hidden-dev-container>
  `,
})
class DirectiveHost {
  readonly outside: MouseEvent[] = [];
  readonly reverse = signal(false);
  readonly start = signal<string | number | undefined>(undefined);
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
});
