import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  Injectable,
  computed,
  inject,
  input,
  signal,
} from '@angular/core';
import { toObservable } from '@angular/core/rxjs-interop';
import { combineLatest, defer, filter, map, share, skip, startWith, type Observable } from 'rxjs';

import { toMillis } from '../directives/directives';
import { TimerService } from './timer.service';

export interface DurationPart {
  value: string;
  unit: string;
  longUnit: string;
}

const UNITS = [
  { seconds: 86400, unit: 'd', longUnit: 'Days' },
  { seconds: 3600, unit: 'h', longUnit: 'Hours' },
  { seconds: 60, unit: 'm', longUnit: 'Minutes' },
  { seconds: 1, unit: 's', longUnit: 'Seconds' },
] as const;

/**
 * The parts of the time from `start` to `now`, rounded up to whole 5 seconds.
 * A start after `now` (local clock behind the corrected start) counts as 0.
 */
export function durationParts(start: number, now: number, format: 'letter' | 'clock'): DurationPart[] {
  if (!Number.isFinite(start) || !Number.isFinite(now)) return [];
  const elapsed = Math.max(0, Math.ceil((now - start) / 1000 / 5) * 5);
  const values = [
    Math.floor(elapsed / 86400),
    Math.floor(elapsed / 3600) % 24,
    Math.floor(elapsed / 60) % 60,
    elapsed % 60,
  ];
  let first = values.findIndex((v) => v !== 0);
  if (first < 0) first = values.length - 1;
  const part = (i: number, value: string): DurationPart => ({
    value,
    unit: UNITS[i].unit,
    longUnit: UNITS[i].longUnit,
  });
  if (format === 'letter') {
    const parts: DurationPart[] = [];
    for (let i = first; i < values.length && parts.length < 2; i++) parts.push(part(i, String(values[i])));
    return parts;
  }
  const from = Math.min(first, values.length - 2);
  const parts: DurationPart[] = [];
  for (let i = from; i < values.length; i++) parts.push(part(i, String(values[i]).padStart(2, '0')));
  return parts;
}

/**
 * The five-second clock of the elapsed-time displays: one subscription to the shared clock for
 * all of them, from the first display shown to the last one gone. A display gets the time at once
 * and then every common tick: all displays step at the same moments (two of the same start show
 * the same time from the first tick on), and a page of them is redrawn once per tick.
 */
@Injectable({ providedIn: 'root' })
class DurationClock {
  private readonly common = inject(TimerService).fiveSeconds$.pipe(skip(1), share());
  readonly ticks$: Observable<Date> = defer(() => this.common.pipe(startWith(new Date())));
}

/** Elapsed time since `date`, recomputed on the five-second clock (every `updateTimeDivider`-th tick). */
@Component({
  selector: 'zel-duration',
  host: { class: 'zel-duration' },
  template: `
    @if (format() === 'clock') {
      {{ clockText() }}
    } @else {
      @for (part of parts(); track $index) {
        @if (!$first) {
          {{ ' ' }}
        }
        <span class="zel-duration-part"
          >{{ part.value }}<abbr [title]="part.longUnit">{{ part.unit }}</abbr></span
        >
      }
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelDuration {
  readonly date = input.required<Date | string | number>();
  readonly updateTimeDivider = input(1);
  readonly format = input<'letter' | 'clock'>('letter');

  private readonly span = signal<{ start: number; now: number } | null>(null);
  protected readonly parts = computed(() => {
    const span = this.span();
    return span ? durationParts(span.start, span.now, this.format()) : [];
  });
  protected readonly clockText = computed(() =>
    this.parts()
      .map((p) => p.value)
      .join(':'),
  );

  constructor() {
    const ticks = inject(DurationClock).ticks$;
    const subscription = combineLatest([toObservable(this.date), ticks, toObservable(this.updateTimeDivider)])
      .pipe(
        map((latest, index) => ({ latest, index })),
        filter(({ latest, index }) => index % Math.max(1, latest[2]) === 0),
      )
      .subscribe(({ latest: [date, tick] }) => this.span.set({ start: toMillis(date), now: tick.getTime() }));
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }
}
