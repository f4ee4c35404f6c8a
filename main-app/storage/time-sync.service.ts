import { DestroyRef, Injectable, inject } from '@angular/core';

import { AppLogger, type EngineClock } from '@zel/engine';

import { OnlineStateService } from './online-state.service';
import { StorageAppConfig } from './ports';
import { TIME_SYNC_PATH } from './service-paths';

/** Median of a list (mean of the two middle values for an even count; 0 for none). */
export function median(values: readonly number[]): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** Mean of the samples whose deviation from the median is at most the median deviation. */
export function outlierFilteredMean(values: readonly number[]): number {
  const m = median(values);
  const deviations = values.map((x) => Math.abs(x - m));
  const d = median(deviations);
  const kept = values.filter((_, i) => deviations[i] <= d);
  return kept.reduce((sum, x) => sum + x, 0) / kept.length;
}

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * The application's clock: the local clock corrected by the offset to the online service's
 * clock. It is the clock of every engine instance and of the stored rows' sync time.
 */
@Injectable({ providedIn: 'root' })
export class TimeSyncService implements EngineClock {
  readonly API_URL = TIME_SYNC_PATH;
  private readonly logger = AppLogger.get('TimeSyncService');
  private readonly config = inject(StorageAppConfig);

  counter = 0;
  /** Server time minus local time, whole milliseconds. */
  timeDelta = 0;
  isSyncing = false;
  isRunning = false;
  private timer: ReturnType<typeof setInterval> | undefined;

  constructor() {
    const online = inject(OnlineStateService);
    const subscription = online.isOnline$.subscribe((isOnline) => (isOnline ? this.startSync() : this.stopSync()));
    inject(DestroyRef).onDestroy(() => {
      subscription.unsubscribe();
      this.stopSync();
    });
  }

  now(): number {
    return Date.now() + this.timeDelta;
  }

  /** Measures at once and then every `minutes` minutes, unless already running. */
  startSync(minutes = 5): void {
    if (this.isRunning) return;
    this.isRunning = true;
    void this.syncTime();
    if (this.timer !== undefined) clearInterval(this.timer);
    this.timer = setInterval(() => void this.syncTime(), minutes * 60 * 1000);
  }

  stopSync(): void {
    this.isRunning = false;
    if (this.timer !== undefined) clearInterval(this.timer);
    this.timer = undefined;
  }

  /** One measurement of `samples` samples `pauseMs` apart; at most one runs at a time. */
  async syncTime(samples = 5, pauseMs = 500): Promise<void> {
    if (this.isSyncing) return;
    this.isSyncing = true;
    try {
      const values: number[] = [];
      for (let i = 0; i < samples; ++i) {
        if (i > 0) await delay(pauseMs);
        const value = await this.singleSync();
        values.push(value);
        this.logger.debug(`Time synchronization result ${i + 1}/${samples}: ${value}`);
        if (i === 0) this.timeDelta = Math.round(value);
      }
      this.timeDelta = Math.round(outlierFilteredMean(values));
      this.logger.info(`Time synchronization finished. Average delta: ${this.timeDelta}`);
    } catch (error) {
      console.error('Error during time synchronization:', error);
    } finally {
      this.isSyncing = false;
    }
  }

  /** One sample: the server's time minus the local time at the middle of the round trip. */
  private async singleSync(): Promise<number> {
    const t0 = Date.now();
    const response = await fetch(this.config.getBackendUrl() + this.API_URL, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ id: this.counter++ }),
    });
    if (!response.ok) throw new Error(`HTTP error! status: ${response.status}`);
    const answer = (await response.json()) as { now?: unknown };
    const t1 = Date.now();
    if (typeof answer.now !== 'number' || !Number.isFinite(answer.now)) throw new Error('Unreadable time answer');
    return answer.now - (t1 - (t1 - t0) / 2);
  }
}
