import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { provideKitTesting, settle } from '../testing/kit-testing';
import { ZelDuration, durationParts } from './duration';
import { TimerService } from './timer.service';

const S = 1000;

describe('durationParts', () => {
  it.each([
    { seconds: 61, letter: '1m 5s', clock: '01:05' },
    { seconds: 0, letter: '0s', clock: '00:00' },
    { seconds: 2 * 86400 + 180, letter: '2d 0h', clock: '02:00:03:00' },
    { seconds: 3600 + 2, letter: '1h 0m', clock: '01:00:05' },
    { seconds: -30, letter: '0s', clock: '00:00' },
  ])('$seconds s gives "$letter" and "$clock"', ({ seconds, letter, clock }) => {
    const start = 1_000_000;
    const now = start + seconds * S;
    expect(
      durationParts(start, now, 'letter')
        .map((p) => p.value + p.unit)
        .join(' '),
    ).toBe(letter);
    expect(
      durationParts(start, now, 'clock')
        .map((p) => p.value)
        .join(':'),
    ).toBe(clock);
  });

  it('names each unit for its title', () => {
    expect(durationParts(0, 3_600_000, 'letter').map((p) => p.longUnit)).toEqual(['Hours', 'Minutes']);
  });
});

describe('TimerService', () => {
  afterEach(() => vi.useRealTimers());

  it('gives the time at once and then every period, one timer per subscriber', () => {
    vi.useFakeTimers();
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    const timer = TestBed.inject(TimerService);
    const first: Date[] = [];
    const second: Date[] = [];
    const a = timer.fiveSeconds$.subscribe((d) => first.push(d));
    expect(first.length).toBe(1);
    vi.advanceTimersByTime(2500);
    const b = timer.fiveSeconds$.subscribe((d) => second.push(d));
    vi.advanceTimersByTime(2500);
    expect([first.length, second.length]).toEqual([2, 1]);
    vi.advanceTimersByTime(2500);
    expect([first.length, second.length]).toEqual([2, 2]);
    a.unsubscribe();
    b.unsubscribe();
    const seconds: Date[] = [];
    timer.seconds$.subscribe((d) => seconds.push(d)).add(() => undefined);
    vi.advanceTimersByTime(3000);
    expect(seconds.length).toBe(4);
  });
});

@Component({
  imports: [ZelDuration],
  template: `
    <zel-duration id="letter" [date]="date()" [updateTimeDivider]="divider()" />
    <zel-duration id="clock" [date]="date()" format="clock" />
  `,
})
class DurationHost {
  readonly date = signal<Date | string | number>(0);
  readonly divider = signal(1);
}

describe('zel-duration', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: new Date('2026-03-01T10:00:00Z') });
    TestBed.configureTestingModule({ providers: provideKitTesting() });
  });
  afterEach(() => vi.useRealTimers());

  async function mount(ageSeconds: number, divider = 1) {
    const fixture = TestBed.createComponent(DurationHost);
    fixture.componentInstance.date.set(new Date(Date.now() - ageSeconds * S).toISOString());
    fixture.componentInstance.divider.set(divider);
    await settle(fixture);
    const root = fixture.nativeElement as HTMLElement;
    const text = (id: string) => root.querySelector(`#${id}`)!.textContent!.replace(/\s+/g, ' ').trim();
    return { fixture, root, text };
  }

  it('shows 61 seconds as 1m 5s and 01:05 with unit titles', async () => {
    const { root, text } = await mount(61);
    expect(text('letter')).toBe('1m 5s');
    expect(text('clock')).toBe('01:05');
    expect(Array.from(root.querySelectorAll('#letter abbr')).map((a) => a.getAttribute('title'))).toEqual([
      'Minutes',
      'Seconds',
    ]);
  });

  it('shows a start after the tick as 0s', async () => {
    const { text } = await mount(-20);
    expect(text('letter')).toBe('0s');
    expect(text('clock')).toBe('00:00');
  });

  it('steps on one clock for all displays: one shown later shows the same time as one of the same start', async () => {
    const first = await mount(0);
    await vi.advanceTimersByTimeAsync(2500);
    const start = first.fixture.componentInstance.date();
    const second = TestBed.createComponent(DurationHost);
    second.componentInstance.date.set(start);
    await settle(second);
    const text = (fixture: typeof second) =>
      (fixture.nativeElement as HTMLElement).querySelector('#letter')!.textContent!.replace(/\s+/g, ' ').trim();
    expect([first.text('letter'), text(second)]).toEqual(['0s', '5s']);
    for (const shown of ['5s', '5s', '10s']) {
      await vi.advanceTimersByTimeAsync(2500);
      await settle(first.fixture);
      await settle(second);
      expect([first.text('letter'), text(second)]).toEqual([shown, shown]);
    }
  });

  it.each([
    { divider: 1, after: '10s' },
    { divider: 2, after: '5s' },
  ])('recomputes on every $divider-th five-second tick', async ({ divider, after }) => {
    const { fixture, text } = await mount(0, divider);
    expect(text('letter')).toBe('0s');
    await vi.advanceTimersByTimeAsync(5000);
    await settle(fixture);
    expect(text('letter')).toBe(divider === 1 ? '5s' : '0s');
    await vi.advanceTimersByTimeAsync(5000);
    await settle(fixture);
    expect(text('letter')).toBe(divider === 1 ? after : '10s');
  });
});
