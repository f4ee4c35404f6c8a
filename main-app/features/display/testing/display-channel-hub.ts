// A broadcast channel between fake windows of one test: delivered as a task, never to the sender.
import { EnvironmentInjector, createEnvironmentInjector, type Provider } from '@angular/core';
import { TestBed } from '@angular/core/testing';

import {
  BroadcastChannelService,
  DISPLAY_CHANNEL_FACTORY,
  type DisplayChannel,
} from '../protocol/broadcast-channel.service';
import type { DisplayMessage } from '../protocol/display-messages';

export class DisplayChannelHub {
  /** Every posted message with its sender, in order. */
  readonly log: Array<{ from: string; message: DisplayMessage }> = [];
  private readonly members = new Set<{ name: string; channel: DisplayChannel }>();

  channelFor(name: string): DisplayChannel {
    const member = {
      name,
      channel: {
        onmessage: null as DisplayChannel['onmessage'],
        postMessage: (message: unknown) => {
          // what a real channel does: a structured copy per receiver
          this.log.push({ from: name, message: structuredClone(message) as DisplayMessage });
          for (const other of this.members) {
            if (other === member) continue;
            const copy = structuredClone(message);
            setTimeout(() => other.channel.onmessage?.({ data: copy } as MessageEvent), 0);
          }
        },
        close: () => this.members.delete(member),
      },
    };
    this.members.add(member);
    return member.channel;
  }

  /** Posts a raw value as a window outside the test's control would. */
  post(value: unknown): void {
    for (const other of this.members) setTimeout(() => other.channel.onmessage?.({ data: value } as MessageEvent), 0);
  }

  /** The names of the messages a window posted. */
  sent(from: string): string[] {
    return this.log.filter((entry) => entry.from === from).map((entry) => entry.message.name);
  }
}

/** An injector standing for one window, with its end of the hub's channel. */
export function windowInjector(hub: DisplayChannelHub, name: string, providers: Provider[] = []): EnvironmentInjector {
  return createEnvironmentInjector(
    [{ provide: DISPLAY_CHANNEL_FACTORY, useValue: () => hub.channelFor(name) }, BroadcastChannelService, ...providers],
    TestBed.inject(EnvironmentInjector),
  );
}
