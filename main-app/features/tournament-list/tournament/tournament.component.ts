import { ChangeDetectionStrategy, Component, DestroyRef, computed, inject, signal } from '@angular/core';
import { Title } from '@angular/platform-browser';
import { NavigationEnd, Router, RouterOutlet, type ActivatedRouteSnapshot, type Params } from '@angular/router';
import { BehaviorSubject, Subscription, filter } from 'rxjs';

import { AppLogger, type Tournament, type TournamentId, type TournamentState } from '@zel/engine';

import { AuthenticationService } from '../../account';
import { BrowserFullscreenService } from '../../matches';
import {
  AppConfigService,
  SidebarComponent,
  SidebarHighlightItemComponent,
  SidebarHighlightSeparatorComponent,
} from '../../../shell';
import { TournamentService, urlParts } from '../../../storage';
import { TournamentDebugDialogPort } from './debug-dialog.port';
import { ProDisplayService } from './pro-display.service';
import { routeKey, sidebarRows, type FrameAction } from './sidebar-rows';
import { ViewStateStore } from './view-state.store';

/** What the frame opens when the address names only the tournament. */
export interface TournamentLanding {
  disciplineId?: string;
  stageId?: string;
}

const NEEDS_DISCIPLINE: readonly string[] = ['ready', 'running', 'cancelled', 'finished'];

/** The parameters of the whole active route chain, deeper values winning. */
function routeParams(router: Router): Params {
  const params: Params = {};
  let route: ActivatedRouteSnapshot | null = router.routerState.snapshot.root;
  while (route) {
    Object.assign(params, route.params);
    route = route.firstChild;
  }
  return params;
}

/**
 * The frame of every page inside one tournament: loads or adopts the tournament of the address,
 * saves its changes, connects it to the display windows, shows the tournament's sidebar and,
 * once the tournament is there, the child page. Leaving closes it again.
 */
@Component({
  selector: 'app-tournament',
  imports: [RouterOutlet, SidebarComponent, SidebarHighlightItemComponent, SidebarHighlightSeparatorComponent],
  host: { '(document:keydown)': 'onKeydown($event)' },
  template: `
    <app-sidebar (logoClicked)="backToHome()">
      <ng-container ngProjectAs="[highlight-item]">
        @for (row of sidebar(); track $index) {
          @if (row.separator) {
            <app-sidebar-highlight-separator highlight-item />
          } @else {
            <app-sidebar-highlight-item
              highlight-item
              [icon]="row.icon!"
              [active]="row.active"
              [label]="row.label ?? ''"
              [attr.data-icon]="row.icon"
              (click)="run(row.action!)"
            />
          }
        }
      </ng-container>
      @if (tournamentLoaded()) {
        <router-outlet />
      }
    </app-sidebar>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TournamentComponent {
  private readonly logger = AppLogger.get('TournamentComponent');
  private readonly router = inject(Router);
  private readonly tournaments = inject(TournamentService);
  private readonly auth = inject(AuthenticationService);
  private readonly displays = inject(ProDisplayService);
  private readonly fullscreen = inject(BrowserFullscreenService);
  private readonly viewState = inject(ViewStateStore);
  private readonly title = inject(Title);
  private readonly config = inject(AppConfigService);
  private readonly debugDialog = inject(TournamentDebugDialogPort, { optional: true });

  /** The tournament the frame has initialised. */
  tournamentId: TournamentId | undefined;
  initialized = false;
  readonly tournamentLoaded = signal(false);
  readonly tournamentState$ = new BehaviorSubject<TournamentState>('planned');
  readonly currentRoute$ = new BehaviorSubject<string>('');
  readonly isPublicTournament$ = new BehaviorSubject<boolean>(false);

  private readonly state = signal<TournamentState>('planned');
  private readonly route = signal('');
  private readonly isPublic = signal(false);
  protected readonly sidebar = computed(() => sidebarRows(this.state(), this.isPublic(), this.route()));

  /** The tournament id of the address, as `init` read it. */
  private addressId: TournamentId | undefined;
  /** Lives as long as the frame. */
  private readonly frameSubscriptions = new Subscription();
  /** Lives as long as one initialised tournament. */
  private tournamentSubscriptions = new Subscription();
  private loadedSubscription: Subscription | undefined;

  constructor() {
    this.frameSubscriptions.add(
      this.router.events.pipe(filter((e) => e instanceof NavigationEnd)).subscribe(() => this.onNavigationEnd()),
    );
    this.frameSubscriptions.add(this.tournamentState$.subscribe((s) => this.state.set(s)));
    this.frameSubscriptions.add(this.currentRoute$.subscribe((r) => this.route.set(r)));
    this.frameSubscriptions.add(this.isPublicTournament$.subscribe((p) => this.isPublic.set(p)));
    inject(DestroyRef).onDestroy(() => void this.leave());
  }

  private onNavigationEnd(): void {
    const params = routeParams(this.router);
    const parts = urlParts(this.router.url);
    this.currentRoute$.next(routeKey(parts.length > 1 ? decodeURIComponent(parts[parts.length - 1]) : ''));
    if (params['tournamentId'] && params['disciplineId'])
      this.viewState.saveLastSelectedDiscipline(params['tournamentId'], params['disciplineId']);
    if (!this.initialized || params['tournamentId'] !== this.tournaments.currentTournamentId$.value) void this.init();
  }

  /** Loads the tournament of the address, or adopts it when it is open already. */
  async init(): Promise<void> {
    const tournamentId: TournamentId | undefined = routeParams(this.router)['tournamentId'];
    this.logger.info(`init(${tournamentId ?? ''})`);
    this.initialized = true;
    this.addressId = tournamentId;
    try {
      if (!tournamentId) {
        await this.router.navigate(['/']);
        return;
      }
      await this.auth.whenReady;
      // One subscription for the frame's life: each load of the address's tournament lands here once.
      this.loadedSubscription ??= this.tournaments.tournamentLoaded$.subscribe((id) => {
        if (id === this.addressId) this.initTournament(this.tournaments.reader.tournamentById(id));
      });
      const openId = this.tournaments.currentTournamentId$.value;
      if (openId !== tournamentId) {
        if (openId) await this.closeOpenTournament(openId);
        try {
          await this.tournaments.loadTournament(tournamentId);
        } catch (error) {
          this.logger.error('Error loading tournament', error);
          await this.router.navigate(['/']);
        }
      } else {
        this.initTournament(this.tournaments.reader.tournamentById(tournamentId));
      }
    } catch (error) {
      this.logger.error('Error initializing tournament', error);
    }
  }

  /** Switches the frame on for a loaded tournament. */
  initTournament(tournament: Tournament): void {
    this.logger.info(`initTournament(${tournament._id})`);
    // The subscriptions of a tournament initialised before end first: nothing arrives twice.
    this.tournamentSubscriptions.unsubscribe();
    this.tournamentSubscriptions = new Subscription();
    this.tournaments.enableAutosave();
    this.tournamentLoaded.set(true);
    this.tournamentId = tournament._id;
    const parts = urlParts(this.router.url);
    if (parts.length > 0 && decodeURIComponent(parts[parts.length - 1]) === tournament._id)
      void this.navigateTournament(true);
    this.initDisplays();
    this.tournamentSubscriptions.add(
      this.tournaments.streams.tournament(tournament._id).subscribe((t) => {
        if (t.state && t.state !== this.tournamentState$.value) this.tournamentState$.next(t.state);
        const shared = t.options?.shareOnResultPage === true;
        if (shared !== this.isPublicTournament$.value) this.isPublicTournament$.next(shared);
      }),
    );
    this.title.setTitle(tournament.name ?? '');
  }

  /** Connects the open tournament to the display windows. */
  initDisplays(): void {
    const tournamentId = this.tournaments.tournamentId;
    this.logger.info(`initDisplays(${tournamentId})`);
    this.displays.initTournament(tournamentId, this.tournaments.getDump());
    this.tournamentSubscriptions.add(
      this.tournaments.streams.transactionStream.subscribe((transaction) =>
        this.displays.sendTournamentUpdate(tournamentId, [transaction]),
      ),
    );
    this.tournamentSubscriptions.add(
      this.displays.fullTournamentUpdateRequestedSubject.subscribe((request) => {
        if (request?.tournamentId && request.tournamentId !== tournamentId) return;
        this.displays.sendFullTournamentUpdate(tournamentId, this.tournaments.getDump());
      }),
    );
    this.tournamentSubscriptions.add(
      this.displays.transactionsRequestedSubject
        .pipe(filter((request) => request.tournamentId === tournamentId))
        .subscribe(async (request) => {
          try {
            const transactions = await this.tournaments.getTransactionsSince(request.transactionNumber);
            this.displays.sendTournamentUpdate(tournamentId, transactions);
          } catch (error) {
            this.logger.error('Error sending transactions to the displays', error);
          }
        }),
    );
  }

  /** The running discipline last chosen in this tab and its latest stage; none without running disciplines. */
  getTournamentState(tournament: Tournament): TournamentLanding {
    this.logger.info(`getTournamentState(${tournament._id})`);
    const reader = this.tournaments.reader;
    const running = reader.runningDisciplinesByTournament(tournament._id);
    if (running.length === 0) return {};
    const disciplineId = this.viewState.getLastSelectedDiscipline(tournament._id, running);
    const stage = reader.latestStageByDiscipline(disciplineId, { includeCancelled: false });
    return { disciplineId, stageId: stage._id };
  }

  /** Goes to the page the tournament's state calls for. */
  async navigateTournament(initial = false): Promise<void> {
    this.logger.info(`navigateTournament(${initial})`);
    try {
      const id = this.tournaments.tournamentId;
      const tournament = this.tournaments.reader.tournamentById(id);
      const { disciplineId, stageId } = this.getTournamentState(tournament);
      const navigator = this.tournaments.navigate;
      // Without a running discipline there is no main page to open: the active matches instead.
      if (!disciplineId || !stageId) {
        if (NEEDS_DISCIPLINE.includes(tournament.state ?? '')) await navigator.toActiveMatches();
        else await navigator.toTournament('', '', { initial });
        return;
      }
      await navigator.toTournament(disciplineId, stageId, { initial });
    } catch (error) {
      console.error(error);
    }
  }

  async backToHome(): Promise<void> {
    try {
      await this.fullscreen.exitIfActive();
    } finally {
      await this.router.navigate(['/']);
    }
  }

  navigateActiveMatches() {
    return this.tournaments.navigate.toActiveMatches();
  }
  navigateCheckIn() {
    return this.tournaments.navigate.toEntries();
  }
  navigateCourts() {
    return this.tournaments.navigate.toCourts();
  }
  navigateMessages() {
    return this.tournaments.navigate.toMessages();
  }
  navigateScreens() {
    return this.tournaments.navigate.toScreens();
  }
  navigateSettings() {
    return this.tournaments.navigate.toSettings();
  }

  debugTransactions(): void {
    if (!this.debugDialog) {
      this.logger.info('debugTransactions: no debug dialog available');
      return;
    }
    this.debugDialog.open({ tournamentId: this.tournaments.tournamentId });
  }

  protected run(action: FrameAction): void {
    void this[action]();
  }

  protected onKeydown(event: KeyboardEvent): void {
    if (event.altKey && event.shiftKey && event.code === 'KeyD') {
      event.preventDefault();
      this.debugTransactions();
    }
  }

  /** Closes a tournament the service still holds before another one opens in this frame. */
  private async closeOpenTournament(tournamentId: TournamentId): Promise<void> {
    this.tournamentSubscriptions.unsubscribe();
    this.tournamentSubscriptions = new Subscription();
    this.tournaments.disableAutosave();
    await this.tournaments.destroy();
    if (this.tournamentId === tournamentId) this.displays.closeTournament(tournamentId);
    this.tournamentLoaded.set(false);
  }

  /** Leaving the tournament: full screen off, the tournament closed, the displays told, the title back. */
  private async leave(): Promise<void> {
    const tournamentId = this.tournamentId;
    this.logger.info(`leave(${tournamentId ?? ''})`);
    const fullscreen = this.fullscreen.exitIfActive().catch(() => undefined);
    // Closed at once: a tournament opened next (from the list) is never the one closed here.
    this.tournaments.disableAutosave();
    const closing = this.tournaments
      .destroy()
      .catch((error: unknown) => this.logger.error('Error closing tournament', error));
    if (tournamentId) this.displays.closeTournament(tournamentId);
    this.frameSubscriptions.unsubscribe();
    this.loadedSubscription?.unsubscribe();
    this.tournamentSubscriptions.unsubscribe();
    this.title.setTitle(this.config.getAppName());
    await Promise.all([fullscreen, closing]);
  }
}
