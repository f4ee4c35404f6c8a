import { DestroyRef, Injectable, InjectionToken, inject } from '@angular/core';
import { Subject, filter, map, type Observable } from 'rxjs';

import { AppLogger } from '@zel/engine';
import {
  DISPLAY_CHANNEL_NAME,
  readDisplayMessage,
  type DisplayMessage,
  type DisplayMessageName,
  type DisplayMessages,
} from './display-messages';

/** The part of a broadcast channel the service uses. */
export interface DisplayChannel {
  onmessage: ((event: MessageEvent) => void) | null;
  postMessage(message: unknown): void;
  close(): void;
}

/** Opens the window's end of the display channel; undefined where the browser has none. */
export const DISPLAY_CHANNEL_FACTORY = new InjectionToken<(name: string) => DisplayChannel | undefined>(
  'DISPLAY_CHANNEL_FACTORY',
  {
    providedIn: 'root',
    factory: () => (name) => (typeof BroadcastChannel === 'function' ? new BroadcastChannel(name) : undefined),
  },
);

/** This window's end of the display channel: typed messages in and out. */
@Injectable({ providedIn: 'root' })
export class BroadcastChannelService {
  private readonly logger = AppLogger.get('BroadcastChannelService');
  private readonly channel = inject(DISPLAY_CHANNEL_FACTORY)(DISPLAY_CHANNEL_NAME);
  private readonly received = new Subject<DisplayMessage>();

  constructor() {
    if (this.channel)
      this.channel.onmessage = (event) => {
        const message = readDisplayMessage(event.data);
        if (message) this.received.next(message);
        else this.logger.warn('Ignoring an unreadable display message', describe(event.data));
      };
    inject(DestroyRef).onDestroy(() => {
      this.received.complete();
      this.channel?.close();
    });
  }

  /** The payload of every received message of that name. */
  listenToMessage<N extends DisplayMessageName>(name: N): Observable<DisplayMessages[N]> {
    return this.received.pipe(
      filter((message): message is DisplayMessage<N> => message.name === name),
      map((message) => message.data),
    );
  }

  /** Posts a message to the other windows; a failed post is logged. */
  emitMessage<N extends DisplayMessageName>(name: N, data: DisplayMessages[N]): void {
    if (!this.channel) throw new Error('Tried to emit a message but channel is not defined');
    try {
      this.channel.postMessage({ name, data });
    } catch (error) {
      this.logger.error(`Unable to post the display message ${name}`, error);
    }
  }
}

/** A short, safe description of an unreadable message for the log. */
function describe(value: unknown): string {
  if (typeof value !== 'object' || value === null) return typeof value;
  const name = (value as { name?: unknown }).name;
  return typeof name === 'string' ? name.slice(0, 80) : 'object';
}
