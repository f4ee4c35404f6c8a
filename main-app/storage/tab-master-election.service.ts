import { DOCUMENT } from '@angular/common';
import { DestroyRef, Injectable, InjectionToken, inject, signal } from '@angular/core';
import { Router } from '@angular/router';
import { BehaviorSubject, distinctUntilChanged, filter, firstValueFrom, type Subscription } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { LOCAL_STORAGE, WINDOW } from './browser-storage';
import { RouterStateService } from './router-state.service';

export const KEEP_ALIVE_INTERVAL = 1000;
export const ELECTION_TIMEOUT = 500;
export const HEARTBEAT_LOSS_TIMEOUT = 2 * KEEP_ALIVE_INTERVAL;
export const SESSION_STORAGE_KEY = 'zel-tab-id';
export const GLOBAL_COUNTER_KEY = 'zel-main-tab-global-counter';
export const BLACKLISTED_ROUTES = ['/', 'display'] as const;
export const TAB_CHANNEL_NAME = 'tab-main-channel';

export type TabElectionMessageType = 'election' | 'vote' | 'keepalive' | 'heartbeat' | 'main_closed';

/**
 * One message of the election. `nonce` is drawn once per page life: two tabs that share an id (a
 * duplicated tab copies the per-tab storage) still tell each other apart and are ordered by it.
 */
export interface TabElectionMessage {
  type: TabElectionMessageType;
  id: number;
  nonce: string;
}

/** The part of a broadcast channel the election uses. */
export interface TabChannel {
  postMessage(message: TabElectionMessage): void;
  onmessage: ((event: MessageEvent<TabElectionMessage>) => void) | null;
  close(): void;
}

/** Opens the channel between the tabs of this origin; a platform without one gets a silent channel. */
export const TAB_CHANNEL_FACTORY = new InjectionToken<(name: string) => TabChannel>('TAB_CHANNEL_FACTORY', {
  providedIn: 'root',
  factory: () => (name: string) =>
    typeof BroadcastChannel === 'function'
      ? (new BroadcastChannel(name) as unknown as TabChannel)
      : { postMessage: () => {}, onmessage: null, close: () => {} },
});

/**
 * True where the application's window is the only one that can run it: the desktop host (one
 * instance, one main window; its display windows take no part). That window is the main tab at
 * once, without the election's wait for the votes of other tabs.
 */
export const SOLE_APP_WINDOW = new InjectionToken<boolean>('SOLE_APP_WINDOW', {
  providedIn: 'root',
  factory: () => false,
});

/** What the election reads of its page: storage, the window's unload, visibility and a random nonce. */
export interface TabEnvironment {
  /** Per-tab storage (kept over a reload, copied into a duplicated tab). */
  session: Pick<Storage, 'getItem' | 'setItem'>;
  /** Storage shared by every tab of the origin. */
  local: Pick<Storage, 'getItem' | 'setItem'>;
  window: Pick<EventTarget, 'addEventListener' | 'removeEventListener'>;
  document: Pick<EventTarget, 'addEventListener' | 'removeEventListener'> & { readonly visibilityState: string };
  createNonce(): string;
}

export const TAB_ENVIRONMENT = new InjectionToken<TabEnvironment>('TAB_ENVIRONMENT', {
  providedIn: 'root',
  factory: () => ({
    session: sessionStorage,
    local: inject(LOCAL_STORAGE),
    window: inject(WINDOW) ?? new EventTarget(),
    document: inject(DOCUMENT),
    createNonce: randomNonce,
  }),
});

interface Rank {
  id: number;
  nonce: string;
}

/** Tabs are ordered by id, equal ids by nonce. */
const below = (a: Rank, b: Rank) => a.id < b.id || (a.id === b.id && a.nonce < b.nonce);
const notAbove = (a: Rank, b: Rank) => !below(b, a);

function randomNonce(): string {
  return Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(16).padStart(8, '0')).join('');
}

function readPositiveInt(value: string | null): number | undefined {
  if (value === null || !/^\s*\d+\s*$/.test(value)) return undefined;
  const n = Number.parseInt(value, 10);
  return Number.isSafeInteger(n) && n > 0 ? n : undefined;
}

/**
 * Elects one main tab among the open tabs of the application: the lowest tab id wins, so the
 * oldest tab keeps working; every other tab is sent to the not-main-tab page. Display windows
 * take no part.
 */
@Injectable({ providedIn: 'root' })
export class TabMasterElectionService {
  private readonly logger = AppLogger.get('TabMasterElectionService');
  private readonly router = inject(Router);
  private readonly openChannel = inject(TAB_CHANNEL_FACTORY);
  private readonly env = inject(TAB_ENVIRONMENT);
  private readonly sole = inject(SOLE_APP_WINDOW);

  private readonly main$ = new BehaviorSubject<boolean | undefined>(undefined);
  private readonly mainSignal = signal<boolean | undefined>(undefined);
  /** True: this tab is main; false: another tab is; nothing: undecided. */
  readonly isMain$ = this.main$.asObservable();
  readonly isMain = this.mainSignal.asReadonly();

  private readonly nonce = this.env.createNonce();
  private ownId = this.readOrTakeId();
  private lowest: Rank = { id: Number.MAX_SAFE_INTEGER, nonce: '' };
  private running = false;
  private visible = true;
  private channel: TabChannel | undefined;
  private electionTimer: ReturnType<typeof setTimeout> | undefined;
  private heartbeatLossTimer: ReturnType<typeof setTimeout> | undefined;
  private interval: ReturnType<typeof setInterval> | undefined;
  private mainSubscription: Subscription | undefined;
  private readonly onPageHide = () => this.unload();
  private readonly onVisibilityChange = () => this.followVisibility();

  constructor() {
    // Display windows (every address below "display": remote displays and the editors too) never
    // take part: they would take the main tab from the window that runs the tournament.
    if (!this.onDisplayRoute()) this.start();
    const routes = inject(RouterStateService).state$.subscribe(({ url: path }) => {
      const first = path[0];
      if (!first) return;
      if (first === BLACKLISTED_ROUTES[1]) this.stop();
      else this.start();
    });
    inject(DestroyRef).onDestroy(() => {
      routes.unsubscribe();
      this.stop();
      this.clearHeartbeatLoss();
    });
  }

  /** This tab's id. */
  get tabId(): number {
    return this.ownId;
  }

  /** Starts the election if needed and resolves with the current decision or the first one made. */
  isMainTab(): Promise<boolean> {
    this.start();
    return firstValueFrom(this.main$.pipe(filter((value): value is boolean => value !== undefined)));
  }

  /** The current address's path segments. */
  private routeParts(): string[] {
    return this.router.url.split(/[?#]/, 1)[0].split('/').filter(Boolean);
  }

  /** True on the start address and below "display" (remote displays and the editors too). */
  private onDisplayRoute(): boolean {
    return this.router.url === BLACKLISTED_ROUTES[0] || this.routeParts()[0] === BLACKLISTED_ROUTES[1];
  }

  private get own(): Rank {
    return { id: this.ownId, nonce: this.nonce };
  }

  private start(): void {
    if (this.running) return;
    this.running = true;
    if (this.sole) {
      // No other tab to ask: no channel, no votes, no heartbeats. A display window of the host
      // (asked by a service it runs) is never main.
      this.setMain(this.routeParts()[0] !== BLACKLISTED_ROUTES[1]);
      return;
    }
    this.lowest = this.own;
    this.channel = this.openChannel(TAB_CHANNEL_NAME);
    this.channel.onmessage = (event) => this.receive(event.data);
    this.env.window.addEventListener('pagehide', this.onPageHide);
    this.startElection();
    this.env.document.addEventListener('visibilitychange', this.onVisibilityChange);
    this.followVisibility();
    this.mainSubscription = this.main$.pipe(distinctUntilChanged()).subscribe((isMain) => {
      if (isMain === false) void this.router.navigate(['/not-main-tab']);
      else this.clearHeartbeatLoss();
    });
  }

  private stop(): void {
    if (!this.running) return;
    this.running = false;
    if (this.channel) {
      this.channel.onmessage = null;
      this.channel.close();
    }
    this.channel = undefined;
    this.clearElectionTimer();
    this.clearHeartbeatLoss();
    this.stopInterval();
    this.mainSubscription?.unsubscribe();
    this.mainSubscription = undefined;
    this.env.window.removeEventListener('pagehide', this.onPageHide);
    this.env.document.removeEventListener('visibilitychange', this.onVisibilityChange);
  }

  private setMain(value: boolean | undefined): void {
    this.mainSignal.set(value);
    this.main$.next(value);
  }

  private post(type: TabElectionMessageType): void {
    this.channel?.postMessage({ type, id: this.ownId, nonce: this.nonce });
  }

  private startElection(): void {
    this.lowest = this.own;
    this.setMain(undefined);
    this.post('election');
    this.startElectionTimer();
  }

  private startElectionTimer(): void {
    this.setMain(undefined);
    this.clearElectionTimer();
    this.electionTimer = setTimeout(() => {
      this.electionTimer = undefined;
      this.setMain(notAbove(this.own, this.lowest));
    }, ELECTION_TIMEOUT);
  }

  private receive(message: TabElectionMessage | undefined): void {
    if (!this.running || !message || typeof message.id !== 'number') return;
    const sender: Rank = { id: message.id, nonce: String(message.nonce ?? '') };
    if (sender.id === this.ownId && sender.nonce !== this.nonce && this.main$.value !== true) {
      // Another page carries this tab's id (a duplicated tab): this one takes a fresh id.
      this.ownId = this.takeNewId();
      this.logger.info(`Tab id already in use, continuing as tab ${this.ownId}`);
      this.startElection();
      return;
    }
    switch (message.type) {
      case 'election':
        this.clearElectionTimer();
        this.lowest = this.own;
        if (below(sender, this.own)) {
          this.setMain(false);
        } else {
          this.startElectionTimer();
          this.post('vote');
        }
        break;
      case 'vote':
        if (below(sender, this.lowest)) this.lowest = sender;
        break;
      case 'heartbeat':
        if (below(this.own, sender)) this.startElection();
        this.armHeartbeatLoss();
        break;
      case 'keepalive':
        if (this.main$.value === true) this.post('heartbeat');
        break;
      case 'main_closed':
        this.startElection();
        break;
    }
  }

  private armHeartbeatLoss(): void {
    this.clearHeartbeatLoss();
    this.heartbeatLossTimer = setTimeout(() => {
      this.heartbeatLossTimer = undefined;
      if (!this.running) return;
      this.logger.info('Did not receive heartbeat, starting election');
      this.startElection();
    }, HEARTBEAT_LOSS_TIMEOUT);
  }

  private followVisibility(): void {
    this.visible = this.env.document.visibilityState !== 'hidden';
    this.stopInterval();
    if (!this.visible || !this.running) return;
    const type: TabElectionMessageType = this.main$.value === true ? 'heartbeat' : 'keepalive';
    this.interval = setInterval(() => this.post(type), KEEP_ALIVE_INTERVAL);
  }

  private unload(): void {
    if (this.main$.value === true) this.post('main_closed');
    this.stop();
  }

  private stopInterval(): void {
    if (this.interval !== undefined) clearInterval(this.interval);
    this.interval = undefined;
  }

  private clearElectionTimer(): void {
    if (this.electionTimer !== undefined) clearTimeout(this.electionTimer);
    this.electionTimer = undefined;
  }

  private clearHeartbeatLoss(): void {
    if (this.heartbeatLossTimer !== undefined) clearTimeout(this.heartbeatLossTimer);
    this.heartbeatLossTimer = undefined;
  }

  private readOrTakeId(): number {
    let stored: string | null = null;
    try {
      stored = this.env.session.getItem(SESSION_STORAGE_KEY);
    } catch {
      // no per-tab storage: a fresh id
    }
    return readPositiveInt(stored) ?? this.takeNewId();
  }

  /** The shared counter plus 1, written back and kept as this tab's id. */
  private takeNewId(): number {
    let last = 0;
    try {
      last = readPositiveInt(this.env.local.getItem(GLOBAL_COUNTER_KEY)) ?? 0;
    } catch {
      // unreadable: counts from 0
    }
    const id = last + 1;
    try {
      this.env.local.setItem(GLOBAL_COUNTER_KEY, String(id));
      this.env.session.setItem(SESSION_STORAGE_KEY, String(id));
    } catch {
      // storage blocked: the id holds for this page's life
    }
    return id;
  }
}
