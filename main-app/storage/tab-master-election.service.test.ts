import { EnvironmentInjector, createEnvironmentInjector } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { BehaviorSubject, Subject } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { RouterStateService, type RouterState } from './router-state.service';
import {
  GLOBAL_COUNTER_KEY,
  SESSION_STORAGE_KEY,
  SOLE_APP_WINDOW,
  TAB_CHANNEL_FACTORY,
  TAB_ENVIRONMENT,
  TabMasterElectionService,
  type TabChannel,
  type TabElectionMessage,
} from './tab-master-election.service';

class MemoryStorage {
  private readonly map = new Map<string, string>();
  constructor(entries: Record<string, string> = {}) {
    for (const [k, v] of Object.entries(entries)) this.map.set(k, v);
  }
  getItem(key: string): string | null {
    return this.map.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.map.set(key, value);
  }
}

/** A broadcast channel between fake tabs: delivered as a task, never to the sender. */
class ChannelHub {
  readonly log: Array<{ from: string; message: TabElectionMessage }> = [];
  private readonly members = new Set<{ name: string; channel: TabChannel }>();
  readonly muted = new Set<string>();

  factoryFor(name: string) {
    return () => {
      const member = {
        name,
        channel: {
          onmessage: null as TabChannel['onmessage'],
          postMessage: (message: TabElectionMessage) => {
            if (this.muted.has(name)) return;
            this.log.push({ from: name, message });
            for (const other of this.members) {
              if (other === member || this.muted.has(other.name)) continue;
              setTimeout(() => other.channel.onmessage?.({ data: message } as MessageEvent<TabElectionMessage>), 0);
            }
          },
          close: () => this.members.delete(member),
        },
      };
      this.members.add(member);
      return member.channel;
    };
  }

  posted(name: string, type: TabElectionMessage['type']): number {
    return this.log.filter((entry) => entry.from === name && entry.message.type === type).length;
  }
}

interface Tab {
  service: TabMasterElectionService;
  navigate: ReturnType<typeof vi.fn>;
  route: BehaviorSubject<RouterState>;
  window: EventTarget;
  document: EventTarget & { visibilityState: string };
  injector: EnvironmentInjector;
}

let hub: ChannelHub;
let local: MemoryStorage;
const tabs: Tab[] = [];

function openTab(
  name: string,
  options: { url?: string; session?: Record<string, string>; nonce?: string; sole?: boolean } = {},
): Tab {
  const url = options.url ?? '/list';
  const navigate = vi.fn(async () => true);
  const route = new BehaviorSubject<RouterState>({
    url: url.split(/[?#]/, 1)[0].split('/').filter(Boolean),
    params: {},
    queryParams: {},
  });
  const win = new EventTarget();
  const doc = Object.assign(new EventTarget(), { visibilityState: 'visible' });
  const injector = createEnvironmentInjector(
    [
      TabMasterElectionService,
      { provide: Router, useValue: { url, navigate, events: new Subject() } },
      { provide: RouterStateService, useValue: { state$: route } },
      { provide: TAB_CHANNEL_FACTORY, useValue: hub.factoryFor(name) },
      { provide: SOLE_APP_WINDOW, useValue: options.sole ?? false },
      {
        provide: TAB_ENVIRONMENT,
        useValue: {
          session: new MemoryStorage(options.session),
          local,
          window: win,
          document: doc,
          createNonce: () => options.nonce ?? name,
        },
      },
    ],
    TestBed.inject(EnvironmentInjector),
  );
  const tab = {
    service: injector.get(TabMasterElectionService),
    navigate,
    route,
    window: win,
    document: doc,
    injector,
  };
  tabs.push(tab);
  return tab;
}

const notMainTabNavigations = (tab: Tab) =>
  tab.navigate.mock.calls.filter(([commands]) => JSON.stringify(commands) === '["/not-main-tab"]').length;

beforeEach(() => {
  vi.useFakeTimers();
  hub = new ChannelHub();
  local = new MemoryStorage();
});

afterEach(() => {
  for (const tab of tabs.splice(0)) tab.injector.destroy();
  vi.useRealTimers();
});

describe('TabMasterElectionService', () => {
  it('makes a single tab main 500 ms after it starts, with an id from the shared counter', async () => {
    local.setItem(GLOBAL_COUNTER_KEY, '6');
    const a = openTab('a');
    expect(a.service.tabId).toBe(7);
    expect(local.getItem(GLOBAL_COUNTER_KEY)).toBe('7');
    await vi.advanceTimersByTimeAsync(499);
    expect(a.service.isMain()).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(a.service.isMain()).toBe(true);
    const decided = a.service.isMainTab();
    await vi.advanceTimersByTimeAsync(0);
    await expect(decided).resolves.toBe(true);
  });

  it("makes the desktop host's sole window main at once, without a message, and leaves it on a display route", async () => {
    const a = openTab('a', { sole: true });
    expect(a.service.isMain()).toBe(true);
    await expect(a.service.isMainTab()).resolves.toBe(true);
    await vi.advanceTimersByTimeAsync(5000);
    expect(hub.log).toEqual([]);
    a.route.next({ url: ['display'], params: {}, queryParams: {} });
    a.route.next({ url: ['list'], params: {}, queryParams: {} });
    expect(a.service.isMain()).toBe(true);
    expect(notMainTabNavigations(a)).toBe(0);
  });

  it('answers a display window of the desktop host that it is not main, without a message or a navigation', async () => {
    const display = openTab('d', { sole: true, url: '/display/abc' });
    await expect(display.service.isMainTab()).resolves.toBe(false);
    expect(hub.log).toEqual([]);
    expect(display.navigate).not.toHaveBeenCalled();
    // The main window, asked by the main-tab guard while its first navigation runs (the address still "/"), is main.
    const main = openTab('m', { sole: true, url: '/' });
    await expect(main.service.isMainTab()).resolves.toBe(true);
  });

  it('replaces an unreadable stored tab id or counter instead of failing', () => {
    local.setItem(GLOBAL_COUNTER_KEY, 'garbage');
    const a = openTab('a', { session: { [SESSION_STORAGE_KEY]: '-3' } });
    expect(a.service.tabId).toBe(1);
  });

  it('sends a second tab to the not-main-tab page and keeps the first main', async () => {
    const a = openTab('a');
    await vi.advanceTimersByTimeAsync(600);
    const b = openTab('b');
    const decision = b.service.isMainTab();
    await vi.advanceTimersByTimeAsync(600);
    await expect(decision).resolves.toBe(false);
    expect(a.service.isMain()).toBe(true);
    expect(b.service.isMain()).toBe(false);
    expect(notMainTabNavigations(b)).toBe(1);
    expect(notMainTabNavigations(a)).toBe(0);
  });

  it('elects a remaining tab when the main tab closes', async () => {
    const a = openTab('a');
    await vi.advanceTimersByTimeAsync(600);
    const b = openTab('b');
    await vi.advanceTimersByTimeAsync(600);
    a.window.dispatchEvent(new Event('pagehide'));
    expect(hub.posted('a', 'main_closed')).toBe(1);
    await vi.advanceTimersByTimeAsync(501);
    expect(b.service.isMain()).toBe(true);
  });

  it('starts an election 2000 ms after the last heartbeat of a frozen main tab', async () => {
    openTab('a');
    await vi.advanceTimersByTimeAsync(600);
    const b = openTab('b');
    await vi.advanceTimersByTimeAsync(3000);
    expect(b.service.isMain()).toBe(false);
    hub.muted.add('a');
    // The last heartbeat came at most one keep-alive period before the freeze.
    const electionsBefore = hub.posted('b', 'election');
    await vi.advanceTimersByTimeAsync(900);
    expect(hub.posted('b', 'election')).toBe(electionsBefore);
    await vi.advanceTimersByTimeAsync(1200);
    expect(hub.posted('b', 'election')).toBe(electionsBefore + 1);
    await vi.advanceTimersByTimeAsync(500);
    expect(b.service.isMain()).toBe(true);
  });

  it('posts no keep-alives from a hidden tab', async () => {
    const a = openTab('a');
    await vi.advanceTimersByTimeAsync(600);
    const b = openTab('b');
    await vi.advanceTimersByTimeAsync(2000);
    expect(hub.posted('b', 'keepalive')).toBeGreaterThan(0);
    b.document.visibilityState = 'hidden';
    b.document.dispatchEvent(new Event('visibilitychange'));
    const before = hub.posted('b', 'keepalive');
    await vi.advanceTimersByTimeAsync(5000);
    expect(hub.posted('b', 'keepalive')).toBe(before);
    expect(a.service.isMain()).toBe(true);
  });

  it.each(['/display/edit', '/display/brasquel/zel%3Aabc', '/display?x=1'])(
    'takes no part on the display address %s, at creation or after a navigation',
    async (address) => {
      const display = openTab('display', { url: address });
      await vi.advanceTimersByTimeAsync(2000);
      expect(display.service.isMain()).toBeUndefined();
      const other = openTab('other', { url: '/list' });
      await vi.advanceTimersByTimeAsync(600);
      expect(other.service.isMain()).toBe(true);
      other.route.next({ url: address.split(/[?#]/, 1)[0].split('/').filter(Boolean), params: {}, queryParams: {} });
      const posted = hub.log.length;
      await vi.advanceTimersByTimeAsync(5000);
      expect(hub.log.length).toBe(posted);
      expect(hub.log.some((entry) => entry.from === 'display')).toBe(false);
    },
  );

  it('takes no part on "/" at creation or on a display route', async () => {
    const start = openTab('start', { url: '/' });
    const display = openTab('display', { url: '/display' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(hub.log).toEqual([]);
    start.route.next({ url: ['list'], params: {}, queryParams: {} });
    await vi.advanceTimersByTimeAsync(600);
    expect(start.service.isMain()).toBe(true);
    start.route.next({ url: ['display'], params: {}, queryParams: {} });
    const posted = hub.log.length;
    await vi.advanceTimersByTimeAsync(5000);
    expect(hub.log.length).toBe(posted);
    expect(hub.log.some((entry) => entry.from === 'display')).toBe(false);
    expect(display.service.isMain()).toBeUndefined();
  });

  // A duplicated tab carries the same id (copied per-tab storage): the nonce orders the two and
  // the one that lost renumbers itself, whichever of them that is.
  it.each([
    ['the copy orders after the original', 'n1', 'n2'],
    ['the copy orders before the original', 'n2', 'n1'],
  ])('keeps one main tab when two tabs share an id (%s)', async (_case, originalNonce, copyNonce) => {
    local.setItem(GLOBAL_COUNTER_KEY, '1');
    const original = openTab('original', { session: { [SESSION_STORAGE_KEY]: '1' }, nonce: originalNonce });
    await vi.advanceTimersByTimeAsync(600);
    const copy = openTab('copy', { session: { [SESSION_STORAGE_KEY]: '1' }, nonce: copyNonce });
    await vi.advanceTimersByTimeAsync(5000);
    const decisions = [original.service.isMain(), copy.service.isMain()];
    expect(decisions.filter((d) => d === true)).toHaveLength(1);
    expect(decisions.filter((d) => d === false)).toHaveLength(1);
    expect(new Set([original.service.tabId, copy.service.tabId]).size).toBe(2);
  });
});
