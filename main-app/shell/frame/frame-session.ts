// The session as the page frame sees it: the signed-in user's address, signing out and the
// sign-in dialog. The application binds it to the account feature; unbound, nobody is
// signed in and the actions do nothing.
import { Injectable, signal, type Signal } from '@angular/core';

export interface FrameUser {
  email: string;
}

@Injectable({ providedIn: 'root', useFactory: () => new NoFrameSession() })
export abstract class FrameSession {
  /** The signed-in user, or null. */
  abstract readonly user: Signal<FrameUser | null>;
  abstract logout(): Promise<void>;
  /** Opens the sign-in dialog; resolves with true after a sign-in. */
  abstract openLogin(): Promise<boolean>;
}

class NoFrameSession extends FrameSession {
  readonly user = signal<FrameUser | null>(null).asReadonly();
  async logout(): Promise<void> {}
  async openLogin(): Promise<boolean> {
    return false;
  }
}
