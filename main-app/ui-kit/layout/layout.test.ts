import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installResizeObserverFake, provideKitTesting, settle, useKitTexts } from '../testing/kit-testing';
import { ZelAccordion, ZelCard } from './containers';
import { ZelScrollContainer } from './scroll-container';

@Component({
  imports: [ZelScrollContainer],
  template: `<zel-scroll-container [automaticScrolling]="auto()" [scrollSpeed]="30"
    ><div>rows</div></zel-scroll-container
  >`,
})
class ScrollHost {
  readonly auto = signal(true);
}

describe('zel-scroll-container', () => {
  let frames: Map<number, FrameRequestCallback>;
  let content = 0;
  let observers: ReturnType<typeof installResizeObserverFake>;

  beforeEach(() => {
    vi.useFakeTimers();
    frames = new Map();
    let next = 1;
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((cb) => {
      frames.set(next, cb);
      return next++;
    });
    vi.spyOn(window, 'cancelAnimationFrame').mockImplementation((id) => void frames.delete(id));
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.tagName === 'ZEL-SCROLL-CONTAINER' ? 400 : 0;
    });
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.classList.contains('zel-scroll-content') ? content : 0;
    });
    observers = installResizeObserverFake();
    TestBed.configureTestingModule({ providers: provideKitTesting() });
  });
  afterEach(() => {
    observers.uninstall();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  /** Runs the pending display frame at `time` ms. */
  function frame(time: number) {
    const [id, cb] = [...frames.entries()][0] ?? [];
    if (!cb) return false;
    frames.delete(id!);
    cb(time);
    return true;
  }

  async function mount(contentHeight: number) {
    content = contentHeight;
    const fixture = TestBed.createComponent(ScrollHost);
    await settle(fixture);
    await vi.advanceTimersByTimeAsync(2000);
    await settle(fixture);
    const host = (fixture.nativeElement as HTMLElement).querySelector('zel-scroll-container') as HTMLElement;
    const body = host.querySelector('.zel-scroll-content') as HTMLElement;
    return { fixture, host, body };
  }

  /** How far the content is moved up, in px. */
  function shift(body: HTMLElement): number {
    const transform = body.style.transform;
    if (!transform) return 0;
    const match = /^translateY\((-?[\d.]+)px\)$/.exec(transform);
    if (!match) throw new Error('unexpected transform ' + transform);
    return -Number(match[1]);
  }

  it('never scrolls content only 8 px taller than its box', async () => {
    await mount(408);
    expect(frames.size).toBe(0);
  });

  it('moves the content 150 px per second at speed 30 by frame time, pauses 5000 ms at the end and 3000 ms at the top', async () => {
    const { host, body, fixture } = await mount(1000);
    expect(host.classList.contains('scrolling')).toBe(true);
    expect(frame(10_000)).toBe(true);
    expect(shift(body)).toBe(0);
    frame(11_000);
    expect(shift(body)).toBe(150);
    frame(11_500);
    expect(shift(body)).toBe(225);
    frame(15_500);
    expect(shift(body)).toBe(600);
    expect(frames.size).toBe(0);
    // the box itself never scrolls: only the content's layer moves
    expect(host.scrollTop).toBe(0);
    await vi.advanceTimersByTimeAsync(4999);
    expect(shift(body)).toBe(600);
    expect(body.classList.contains('zel-scroll-returning')).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(shift(body)).toBe(0);
    expect(body.classList.contains('zel-scroll-returning')).toBe(true);
    await vi.advanceTimersByTimeAsync(2999);
    expect(frames.size).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(frames.size).toBe(1);
    expect(body.classList.contains('zel-scroll-returning')).toBe(false);
    frame(30_000);
    frame(31_000);
    expect(shift(body)).toBe(150);
    fixture.componentInstance.auto.set(false);
    await settle(fixture);
    expect(frames.size).toBe(0);
    expect(shift(body)).toBe(0);
    expect(host.classList.contains('scrolling')).toBe(false);
  });

  it('moves the content by whole device pixels', async () => {
    vi.spyOn(window, 'devicePixelRatio', 'get').mockReturnValue(2);
    const { body } = await mount(1000);
    frame(10_000);
    // on a screen of 2 device pixels per px: [frame time, px moved by then, px shown]
    const cases: [number, number, number][] = [
      [10_001, 0.15, 0], // under half a device pixel: no move yet
      [10_005, 0.75, 1], // one and a half device pixels, shown as two
      [10_010, 1.5, 1.5], // exactly three device pixels
    ];
    for (const [time, moved, shown] of cases) {
      frame(time);
      expect(shift(body), `${moved} px`).toBe(shown);
    }
  });

  it('re-measures on size changes: content shrinking below the box stops the loop', async () => {
    const { fixture } = await mount(1000);
    expect(frames.size).toBe(1);
    content = 300;
    observers.resizeAll();
    await settle(fixture);
    expect(frames.size).toBe(0);
  });
});

@Component({
  imports: [ZelAccordion, ZelCard],
  template: `
    <zel-accordion headline="COMMON-BTN-CLOSE" [open]="open()" (openChange)="changes.push($event)"
      ><p class="body">b</p></zel-accordion
    >
    <zel-card headline="COMMON-BTN-CANCEL"
      ><span class="zel-card-header-extra">x</span>
      <p>body</p></zel-card
    >
  `,
})
class AccordionHost {
  readonly open = signal<boolean | undefined>(undefined);
  readonly changes: boolean[] = [];
}

describe('accordion and card', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    useKitTexts();
  });

  it('starts open, toggles on the header and follows a bound open that differs', async () => {
    const fixture = TestBed.createComponent(AccordionHost);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    expect(root.querySelector('zel-accordion')!.classList.contains('open')).toBe(true);
    expect(root.querySelector('.zel-accordion-headline')!.textContent).toBe('Close');
    (root.querySelector('.zel-accordion-header') as HTMLElement).click();
    await fixture.whenStable();
    expect(fixture.componentInstance.changes).toEqual([false]);
    expect(root.querySelector('.body')).toBeNull();
    fixture.componentInstance.open.set(true);
    await fixture.whenStable();
    expect(root.querySelector('.body')).not.toBeNull();
    expect(root.querySelector('.zel-card-header .zel-card-header-extra')).not.toBeNull();
    expect(root.querySelector('.zel-card-headline')!.textContent).toBe('Cancel');
  });
});
