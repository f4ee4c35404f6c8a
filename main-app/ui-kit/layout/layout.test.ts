import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installResizeObserverFake, provideKitTesting, settle, useKitTexts } from '../testing/kit-testing';
import { ZelAccordion, ZelCard } from './containers';
import { ZelScrollContainer } from './scroll-container';

@Component({
  imports: [ZelScrollContainer],
  template: `<zel-scroll-container [automaticScrolling]="auto()" [scrollSpeed]="speed()" [scale]="scale()"
    ><div>rows</div></zel-scroll-container
  >`,
})
class ScrollHost {
  readonly auto = signal(true);
  readonly speed = signal(30);
  readonly scale = signal(1);
}

/** An animation the content was given, as the fake `animate` records it. */
interface Move {
  from: string;
  to: string;
  duration: number;
  easing: string;
  fill: string;
  currentTime: number;
  cancelled: boolean;
  onfinish: (() => void) | null;
  cancel(): void;
}

describe('zel-scroll-container', () => {
  let frames: number;
  let content = 0;
  let box = 400;
  let moves: Move[];
  let observers: ReturnType<typeof installResizeObserverFake>;

  beforeEach(() => {
    vi.useFakeTimers();
    frames = 0;
    box = 400;
    moves = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation(() => ++frames);
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.tagName === 'ZEL-SCROLL-CONTAINER' ? box : 0;
    });
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.classList.contains('zel-scroll-content') ? content : 0;
    });
    // jsdom has no animations: the content's are recorded
    Object.defineProperty(HTMLElement.prototype, 'animate', {
      configurable: true,
      value(keyframes: Keyframe[], options: KeyframeAnimationOptions) {
        const move: Move = {
          from: String(keyframes[0].transform),
          to: String(keyframes[1].transform),
          duration: Number(options.duration),
          easing: options.easing ?? 'linear',
          fill: options.fill ?? 'none',
          currentTime: 0,
          cancelled: false,
          onfinish: null,
          cancel: () => void (move.cancelled = true),
        };
        moves.push(move);
        return move;
      },
    });
    observers = installResizeObserverFake();
    TestBed.configureTestingModule({ providers: provideKitTesting() });
  });
  afterEach(() => {
    observers.uninstall();
    delete (HTMLElement.prototype as Partial<HTMLElement>).animate;
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  /** The animations not cancelled. */
  const live = () => moves.filter((move) => !move.cancelled);

  /** Runs `move` to its end. */
  function finish(move: Move) {
    move.currentTime = move.duration;
    move.onfinish?.();
  }

  async function mount(contentHeight: number) {
    content = contentHeight;
    const fixture = TestBed.createComponent(ScrollHost);
    await settle(fixture);
    await vi.advanceTimersByTimeAsync(2000);
    await settle(fixture);
    const host = (fixture.nativeElement as HTMLElement).querySelector('zel-scroll-container') as HTMLElement;
    return { fixture, host };
  }

  it('never scrolls content only 8 px taller than its box', async () => {
    const { host } = await mount(408);
    expect(moves).toEqual([]);
    expect(host.classList.contains('scrolling')).toBe(false);
  });

  it('moves the content 150 px per second at speed 30, pauses 5000 ms at the end, glides back and pauses 3000 ms at the top', async () => {
    const { host, fixture } = await mount(1000);
    expect(host.classList.contains('scrolling')).toBe(true);
    // 600 px of overflow in 4 s, a step per pixel, standing at the end
    expect(live()).toMatchObject([
      {
        from: 'translateY(0px)',
        to: 'translateY(-600px)',
        duration: 4000,
        easing: 'steps(600, end)',
        fill: 'forwards',
      },
    ]);
    const [pass] = live();
    finish(pass);
    await vi.advanceTimersByTimeAsync(4999);
    expect(live()).toEqual([pass]);
    await vi.advanceTimersByTimeAsync(1);
    expect(live()).toMatchObject([{ from: 'translateY(-600px)', to: 'translateY(0px)', duration: 600, fill: 'none' }]);
    expect(pass.cancelled).toBe(true);
    const [glide] = live();
    await vi.advanceTimersByTimeAsync(2999);
    expect(live()).toEqual([glide]);
    await vi.advanceTimersByTimeAsync(1);
    expect(live()).toMatchObject([{ from: 'translateY(0px)', to: 'translateY(-600px)', duration: 4000 }]);
    // the box itself never scrolls
    expect(host.scrollTop).toBe(0);
    fixture.componentInstance.auto.set(false);
    await settle(fixture);
    expect(live()).toEqual([]);
    expect(host.classList.contains('scrolling')).toBe(false);
  });

  it('draws a frame every 250 ms while it runs, for what watches the content, and none once stopped', async () => {
    const { fixture } = await mount(1000);
    const before = frames;
    await vi.advanceTimersByTimeAsync(1000);
    expect(frames - before).toBe(4);
    fixture.componentInstance.auto.set(false);
    await settle(fixture);
    const stopped = frames;
    await vi.advanceTimersByTimeAsync(1000);
    expect(frames).toBe(stopped);
  });

  it('a pass under way goes on from where the content is with a new speed or height', async () => {
    // [change after 2 s of the 4 s pass (300 px moved), the pass that follows]
    const cases: [string, (host: ScrollHost) => void, Partial<Move>][] = [
      [
        'speed 60',
        (host) => host.speed.set(60),
        { from: 'translateY(-300px)', to: 'translateY(-600px)', duration: 1000 },
      ],
      [
        'content 400 px taller',
        () => ((content = 1400), observers.resizeAll()),
        { from: 'translateY(-300px)', to: 'translateY(-1000px)', duration: 14_000 / 3, easing: 'steps(700, end)' },
      ],
      [
        'content shorter than the way moved',
        () => ((content = 600), observers.resizeAll()),
        { from: 'translateY(-199px)', to: 'translateY(-200px)', duration: 1000 / 150 },
      ],
    ];
    for (const [name, change, next] of cases) {
      moves = [];
      const { fixture } = await mount(1000);
      const [pass] = live();
      pass.currentTime = 2000;
      change(fixture.componentInstance);
      await settle(fixture);
      expect(pass.cancelled, name).toBe(true);
      expect(live(), name).toMatchObject([next]);
      fixture.destroy();
    }
  });

  it('a box showing less of the content is measured again, and a pass under way goes on from where the content is', async () => {
    // [change after 2 s of the 4 s pass (300 px moved), the pass that follows]
    const cases: [string, (host: ScrollHost, box: HTMLElement) => void, Partial<Move> | undefined][] = [
      [
        'box 200 px lower (a window resize)',
        (_host, element) => ((box = 200), observers.resize(element)),
        { from: 'translateY(-300px)', to: 'translateY(-800px)', duration: 10_000 / 3, easing: 'steps(500, end)' },
      ],
      ['scale 2', (host) => host.scale.set(2), { from: 'translateY(-300px)', to: 'translateY(-800px)' }],
      [
        'box 300 px higher and scale 0.5: the content fits',
        (host, element) => ((box = 700), host.scale.set(0.5), observers.resize(element)),
        undefined,
      ],
    ];
    for (const [name, change, next] of cases) {
      moves = [];
      box = 400;
      const { fixture, host } = await mount(1000);
      const [pass] = live();
      pass.currentTime = 2000;
      change(fixture.componentInstance, host);
      await settle(fixture);
      expect(pass.cancelled, name).toBe(true);
      expect(live(), name).toMatchObject(next ? [next] : []);
      expect(host.classList.contains('scrolling'), name).toBe(next !== undefined);
      fixture.destroy();
    }
  });

  it('holds the content where it is while the speed is 0 or no number, and goes on from there', async () => {
    for (const still of [0, Number.NaN]) {
      moves = [];
      const { fixture, host } = await mount(1000);
      const content = host.querySelector('.zel-scroll-content') as HTMLElement;
      const [pass] = live();
      pass.currentTime = 2000;
      fixture.componentInstance.speed.set(still);
      await settle(fixture);
      expect(live(), String(still)).toEqual([]);
      expect(content.style.transform, String(still)).toBe('translateY(-300px)');
      await vi.advanceTimersByTimeAsync(10_000);
      expect(live(), String(still)).toEqual([]);
      fixture.componentInstance.speed.set(30);
      await settle(fixture);
      expect(live(), String(still)).toMatchObject([
        { from: 'translateY(-300px)', to: 'translateY(-600px)', duration: 2000 },
      ]);
      fixture.destroy();
    }
  });

  it('moves by whole device pixels: from and to rounded, a step per device pixel', async () => {
    vi.spyOn(window, 'devicePixelRatio', 'get').mockReturnValue(2);
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.tagName === 'ZEL-SCROLL-CONTAINER' ? 400.3 : 0;
    });
    await mount(1000);
    // 599.7 px of overflow: to 599.5 px (1199 device pixels) in 1199 steps
    expect(live()).toMatchObject([{ from: 'translateY(0px)', to: 'translateY(-599.5px)', easing: 'steps(1199, end)' }]);
  });

  it('re-measures on size changes: content shrinking below the box stops it', async () => {
    const { fixture, host } = await mount(1000);
    expect(live()).toHaveLength(1);
    content = 300;
    observers.resizeAll();
    await settle(fixture);
    expect(live()).toEqual([]);
    expect(host.classList.contains('scrolling')).toBe(false);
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
