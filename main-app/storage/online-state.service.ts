import { Injectable, signal } from '@angular/core';
import { BehaviorSubject, type Observable } from 'rxjs';

import { AppLogger } from '@zel/engine';

/** Whether the application is connected to the online service (set by the sync socket). */
@Injectable({ providedIn: 'root' })
export class OnlineStateService {
  private readonly logger = AppLogger.get('OnlineStateService');
  private readonly online = signal(false);
  private readonly online$ = new BehaviorSubject<boolean>(false);

  readonly isOnline = this.online.asReadonly();
  readonly isOnline$: Observable<boolean> = this.online$.asObservable();

  setOnline(): void {
    this.logger.info('App is Online');
    this.set(true);
  }

  setOffline(): void {
    this.logger.info('App is Offline');
    this.set(false);
  }

  private set(value: boolean): void {
    this.online.set(value);
    if (this.online$.value !== value) this.online$.next(value);
  }
}
