// The page the elapsed-time benchmark runs in Chromium: 200 clock-format durations
// (as the UI kit's demonstration page shows them) on a five-second clock driven by
// hand, each tick measured from the clock's emission to the end of the rendering it
// causes. Angular compiles the components at run time (no CLI build).
import '@angular/compiler';
import {
  ApplicationRef,
  ChangeDetectionStrategy,
  Component,
  createComponent,
  provideZonelessChangeDetection,
} from '@angular/core';
import { createApplication } from '@angular/platform-browser';
import { Subject } from 'rxjs';

import { TimerService, ZelDuration } from '../ui-kit';

declare global {
  interface Window {
    benchInput: { durations: number; ticks: number };
    benchResult?: unknown;
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

@Component({
  selector: 'bench-durations',
  imports: [ZelDuration],
  template: `@for (id of ids; track id) {
    <zel-duration [date]="start - id * 7000" format="clock" />
  }`,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class DurationsComponent {
  ids: number[] = [];
  start = 0;
}

async function run(): Promise<void> {
  const { durations, ticks } = window.benchInput;
  const fiveSeconds$ = new Subject<Date>();
  const app = await createApplication({
    providers: [
      provideZonelessChangeDetection(),
      { provide: TimerService, useValue: { seconds$: fiveSeconds$, fiveSeconds$ } },
    ],
  });
  const appRef = app.injector.get(ApplicationRef);
  const host = document.createElement('div');
  document.body.appendChild(host);
  const ref = createComponent(DurationsComponent, { environmentInjector: app.injector, hostElement: host });
  const start = Date.now();
  ref.instance.start = start;
  ref.instance.ids = Array.from({ length: durations }, (_, i) => i);
  appRef.attachView(ref.hostView);
  appRef.tick();
  // The clock's first emission is the one the displays take at once; the later ones are ticks.
  fiveSeconds$.next(new Date(start));
  appRef.tick();

  const times: number[] = [];
  for (let t = 1; t <= ticks; t++) {
    const began = performance.now();
    fiveSeconds$.next(new Date(start + t * 5000));
    appRef.tick();
    times.push(performance.now() - began);
  }
  window.benchResult = {
    medianMs: median(times),
    maxMs: Math.max(...times),
    first: host.querySelector('zel-duration')?.textContent?.trim(),
    last: Array.from(host.querySelectorAll('zel-duration')).at(-1)?.textContent?.trim(),
    html: host.innerHTML.slice(0, 300),
  };
}

run().catch((error) => {
  window.benchResult = { error: String(error?.stack ?? error) };
});
