import { Injectable } from '@angular/core';
import { Observable, map, startWith, timer } from 'rxjs';

/** A stream of the current time, at once and then every `period` ms; one timer per subscriber. */
export function clock(period: number): Observable<Date> {
  return timer(period, period).pipe(
    startWith(0),
    map(() => new Date()),
  );
}

/** The application's shared clocks. */
@Injectable({ providedIn: 'root' })
export class TimerService {
  readonly seconds$ = clock(1000);
  readonly fiveSeconds$ = clock(5000);
}
