import { Injectable } from '@angular/core';

/** Flags fixed when the application is built. */
@Injectable({ providedIn: 'root' })
export class AppEnvironment {
  /** Production log level and log-store size. */
  readonly production: boolean = true;
  /** Switches the fast synchronisation off. */
  readonly disableSync: boolean = false;
}
