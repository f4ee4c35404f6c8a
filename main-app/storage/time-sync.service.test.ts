import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppStateService, MACHINE_ID_KEY } from './app-state.service';
import { OnlineStateService } from './online-state.service';
import { StorageAppConfig } from './ports';
import { median, outlierFilteredMean, TimeSyncService } from './time-sync.service';

const BACKEND = 'https://backend.test/api';

/** A server whose clock runs `answers[i]` ms ahead for the i-th request, or answers with that status. */
function fakeServer(answers: Array<number | { status: number }>) {
  const calls: Array<{ url: string; body: unknown; headers: unknown }> = [];
  const fetchMock = vi.fn(async (url: string, init: RequestInit) => {
    calls.push({ url, body: JSON.parse(String(init.body)), headers: init.headers });
    const answer = answers[calls.length - 1] ?? answers[answers.length - 1];
    if (typeof answer === 'object') return new Response('failed', { status: answer.status });
    return new Response(JSON.stringify({ now: Date.now() + answer }), { status: 200 });
  });
  vi.stubGlobal('fetch', fetchMock);
  return calls;
}

function service(): TimeSyncService {
  TestBed.configureTestingModule({
    providers: [
      {
        provide: StorageAppConfig,
        useValue: { getSport: () => 'table_soccer', getBackendUrl: () => BACKEND, getAppVersion: () => '3.0.0+9' },
      },
    ],
  });
  return TestBed.inject(TimeSyncService);
}

beforeEach(() => {
  vi.useFakeTimers({ now: 1_750_000_000_000 });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('outlier-filtered mean', () => {
  it.each([
    [[120, 118, 121, 500, 119], 120, 120],
    [[10, 20], 15, 15],
    [[5], 5, 5],
    [[], 0, NaN],
  ])('of %j: median %d, mean %d', (samples, m, mean) => {
    expect(median(samples)).toBe(m);
    expect(outlierFilteredMean(samples)).toBe(mean);
  });
});

describe('TimeSyncService', () => {
  it('applies the first sample at once and the filtered mean of five samples 500 ms apart at the end', async () => {
    const calls = fakeServer([120, 118, 121, 500, 119]);
    const clock = service();
    const run = clock.syncTime();
    await vi.advanceTimersByTimeAsync(0);
    expect(clock.timeDelta).toBe(120);
    expect(clock.isSyncing).toBe(true);
    await vi.advanceTimersByTimeAsync(499);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1600);
    await run;
    expect(calls).toHaveLength(5);
    expect(calls.map((c) => c.body)).toEqual([0, 1, 2, 3, 4].map((id) => ({ id })));
    expect(calls[0]).toMatchObject({ url: BACKEND + '/time-sync', headers: { 'Content-Type': 'application/json' } });
    expect(clock.timeDelta).toBe(120);
    expect(clock.isSyncing).toBe(false);
    expect(clock.now()).toBe(Date.now() + 120);
  });

  it('keeps the offset and logs "HTTP error! status: 500" when the server fails', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    fakeServer([120, { status: 500 }]);
    const clock = service();
    const run = clock.syncTime();
    await vi.advanceTimersByTimeAsync(2000);
    await run;
    expect(clock.timeDelta).toBe(120);
    expect(clock.isSyncing).toBe(false);
    expect(errors).toHaveBeenCalledWith('Error during time synchronization:', expect.any(Error));
    expect((errors.mock.calls[0][1] as Error).message).toBe('HTTP error! status: 500');
  });

  it('runs one measurement at a time', async () => {
    const calls = fakeServer([50]);
    const clock = service();
    const first = clock.syncTime(2, 100);
    await clock.syncTime(2, 100);
    await vi.advanceTimersByTimeAsync(200);
    await first;
    expect(calls).toHaveLength(2);
  });

  it('measures on going online and every 5 minutes, and stops when offline', async () => {
    const calls = fakeServer([30]);
    const clock = service();
    const online = TestBed.inject(OnlineStateService);
    online.setOnline();
    expect(clock.isRunning).toBe(true);
    await vi.advanceTimersByTimeAsync(2100);
    expect(calls).toHaveLength(5);
    await vi.advanceTimersByTimeAsync(5 * 60 * 1000 - 2100);
    expect(calls).toHaveLength(6);
    await vi.advanceTimersByTimeAsync(2100);
    expect(calls).toHaveLength(10);
    online.setOffline();
    expect(clock.isRunning).toBe(false);
    await vi.advanceTimersByTimeAsync(15 * 60 * 1000);
    expect(calls).toHaveLength(10);
    expect(clock.timeDelta).toBe(30);
    online.setOnline();
    await vi.advanceTimersByTimeAsync(2100);
    expect(calls).toHaveLength(15);
  });
});

describe('AppStateService', () => {
  it.each([
    ['keeps a stored machine id', 'storedMachineId_12345', 'storedMachineId_12345'],
    ['replaces an empty one', '', undefined],
    ['creates a missing one', null, undefined],
  ])('%s', (_case, stored, expected) => {
    if (stored !== null) localStorage.setItem(MACHINE_ID_KEY, stored);
    const state = TestBed.inject(AppStateService);
    expect(state.machineId()).toBeUndefined();
    expect(state.applicationReady()).toBe(false);
    state.markApplicationReady();
    const id = state.machineId()!;
    if (expected) expect(id).toBe(expected);
    else expect(id).toMatch(/^[A-Za-z0-9_-]{21}$/);
    expect(localStorage.getItem(MACHINE_ID_KEY)).toBe(id);
    expect(state.applicationReady()).toBe(true);
  });
});
