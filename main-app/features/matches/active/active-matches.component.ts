import { DOCUMENT, NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, DestroyRef, computed, forwardRef, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { MatDialog } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';
import { firstValueFrom, of, switchMap } from 'rxjs';

import { AppLogger, type Match, type Tournament } from '@zel/engine';

import { ZelHeaderComponent } from '../../../shell';
import { TournamentService } from '../../../storage';
import {
  ZelCard,
  ZelHeaderActions,
  ZelHiddenDevContainer,
  ZelIconButton,
  ZelTab,
  ZelTabs,
  ZelViewSwitcher,
  type SwitcherItem,
} from '../../../ui-kit';
import { openConflictResulutionDialog } from '../conflicts/conflict-resulution-dialog.component';
import { CmdKButtonComponent } from '../search/cmd-k-button.component';
import { CmdKShortcutDirective } from '../search/cmd-k-shortcut.directive';
import { SnackbarTournamentFinishedComponent } from '../snackbar-tournament-finished.component';
import { TournamentOverflowMenuComponent } from '../tournament-overflow-menu.component';
import { ActiveMatchListComponent } from './active-match-list.component';
import { clampPaneWidth, readLayout, writeLayout, type ActiveMatchesLayout } from './active-matches-layout';
import { ActiveMatchesSettingsComponent } from './active-matches-settings.component';
import { ActiveMatchesManagerComponent } from './manager/active-matches-manager.component';
import { MatchesHeaderComponent, MatchesListComponent } from './match-lists.component';

const GUTTER = 16;
const LEFT_MIN = 300;

/** The page on which a live tournament runs: its courts, the next and previous matches, the manager. */
@Component({
  selector: 'app-active-match',
  imports: [
    NgTemplateOutlet,
    TranslatePipe,
    ZelCard,
    ZelHeaderActions,
    // the shell's face reaches this feature through printing: resolved once both are loaded
    forwardRef(() => ZelHeaderComponent),
    ZelHiddenDevContainer,
    ZelIconButton,
    ZelTab,
    ZelTabs,
    ZelViewSwitcher,
    ActiveMatchListComponent,
    CmdKButtonComponent,
    ActiveMatchesManagerComponent,
    ActiveMatchesSettingsComponent,
    MatchesHeaderComponent,
    MatchesListComponent,
    SnackbarTournamentFinishedComponent,
    TournamentOverflowMenuComponent,
  ],
  host: { class: 'app-active-match', '[class.noheader]': "layout() === 'noheader'" },
  hostDirectives: [CmdKShortcutDirective],
  template: `
    @if (tournament(); as t) {
      <ng-template #overflow>
        <app-tournament-overflow-menu>
          <div class="zel-menu-section" data-testid="section-view">
            {{ 'TOURNAMENT-OVERFLOW-SECTION-VIEW' | translate }}
          </div>
          <zel-view-switcher
            data-testid="view-switcher"
            [items]="layoutItems"
            [value]="layout()"
            (valueChange)="setLayout($event)"
            (click)="$event.stopPropagation()"
          />
          <div class="zel-menu-section">{{ 'TOURNAMENT-OVERFLOW-SECTION-MORE_OPTIONS' | translate }}</div>
        </app-tournament-overflow-menu>
      </ng-template>
      <ng-template #body>
        <div class="split" #split>
          <div class="pane left" data-testid="left-pane">
            <zel-card
              class="courts-card"
              [headline]="layout() === 'default' ? 'TOURNAMENT-HEADLINE-ACTIVE_MATCHES' : ''"
            >
              <app-active-match-list [tournamentId]="t._id" [size]="size()" />
            </zel-card>
            <div class="sticky-tabs">
              <zel-tabs
                tabStyle="colorful"
                [selectedIndex]="matchesTab()"
                (selectedIndexChange)="matchesTabChanged($event)"
              >
                <zel-tab data-testid="tab-next">{{ 'TOURNAMENT-HEADLINE-TAB_NEXT_MATCHES' | translate }}</zel-tab>
                <zel-tab data-testid="tab-previous">{{
                  'TOURNAMENT-HEADLINE-TAB_PREVIOUS_MATCHES' | translate
                }}</zel-tab>
              </zel-tabs>
              @if (matchesTab() === 0) {
                <app-next-matches-header />
              } @else {
                <app-previous-matches-header />
              }
            </div>
            @if (matchesTab() === 0) {
              <app-matches-list rows="next" [source]="nextMatches()" [size]="size()" />
            } @else {
              <app-matches-list rows="previous" [source]="previousMatches()" [size]="size()" />
            }
          </div>
          <div class="gutter" data-testid="gutter" [style.width.px]="gutter" (pointerdown)="startDrag($event)"></div>
          <div class="pane right" data-testid="right-pane" [style.width.px]="paneWidth()">
            <zel-tabs [selectedIndex]="rightTab()" (selectedIndexChange)="rightTabChanged($event)">
              <zel-tab data-testid="tab-manager">{{ 'TOURNAMENT-HEADLINE-TAB_MANAGER' | translate }}</zel-tab>
              <zel-tab data-testid="tab-settings">{{ 'TOURNAMENT-HEADLINE-TAB_SETTINGS' | translate }}</zel-tab>
            </zel-tabs>
            <zel-card class="side-card">
              @if (rightTab() === 0) {
                <app-active-matches-manager [tournamentId]="t._id" [multi]="multi()" />
              } @else {
                <app-active-matches-settings [options]="t.options" />
              }
            </zel-card>
          </div>
        </div>
        @if (t.state === 'finished') {
          <app-snackbar-tournament-finished class="finished-bar" data-testid="finished-bar" />
        }
      </ng-template>
      @if (layout() === 'default') {
        <zel-header class="page-header" [headline]="t.name ?? ''" [disableTranslation]="true">
          <zel-header-actions>
            <zel-hidden-dev-container>
              <zel-icon-button
                icon="auto_transmission"
                size="medium"
                label="COMMON-BTN-CONFLICTS"
                data-testid="conflicts"
                (click)="openConflictResolutionDialog()"
              />
              <zel-icon-button
                icon="refresh"
                size="medium"
                label="COMMON-BTN-RELOAD"
                data-testid="reload"
                (click)="reloadTournament()"
              />
            </zel-hidden-dev-container>
            <app-cmd-k-button />
            <ng-container [ngTemplateOutlet]="overflow" />
          </zel-header-actions>
          <div class="page-body"><ng-container [ngTemplateOutlet]="body" /></div>
        </zel-header>
      } @else {
        <div class="floating-bar" data-testid="floating-bar">
          <app-cmd-k-button />
          <ng-container [ngTemplateOutlet]="overflow" />
        </div>
        <div class="page-body"><ng-container [ngTemplateOutlet]="body" /></div>
      }
    }
  `,
  styles: `
    :host {
      position: relative;
      display: flex;
      flex-direction: column;
      height: 100%;
      min-height: 0;
    }
    .page-body {
      display: flex;
      flex-direction: column;
      height: 100%;
      min-height: 0;
    }
    .split {
      display: flex;
      flex: 1 1 auto;
      min-height: 0;
      padding: 16px 16px 0;
    }
    .pane {
      overflow: auto;
      min-height: 0;
    }
    .pane.left {
      flex: 1 1 auto;
      min-width: ${LEFT_MIN}px;
    }
    .pane.right {
      flex: 0 0 auto;
    }
    .gutter {
      flex: 0 0 auto;
      cursor: col-resize;
      position: relative;
    }
    .gutter:hover::after {
      content: '';
      position: absolute;
      top: 0;
      bottom: 0;
      left: 7px;
      width: 2px;
      background: rgb(var(--accent-primary-rgb, 0, 0, 0));
    }
    .sticky-tabs {
      position: sticky;
      top: 0;
      z-index: 1;
      background: var(--background-bg-default);
    }
    .floating-bar {
      position: absolute;
      top: 0;
      right: 16px;
      z-index: 2;
      height: 38px;
      display: flex;
      align-items: center;
      padding: 0 8px;
      border-radius: 0 0 8px 8px;
      background: var(--background-bg-header, #fff);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ActiveMatchesComponent {
  private readonly logger = AppLogger.get('ActiveMatchesComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly dialog = inject(MatDialog);
  private readonly storage = inject(DOCUMENT).defaultView?.sessionStorage;

  protected readonly gutter = GUTTER;
  protected readonly layoutItems: SwitcherItem<ActiveMatchesLayout>[] = [
    { value: 'default', icon: 'am-view_default' },
    { value: 'noheader', icon: 'am-view_noheader' },
  ];

  readonly layout = signal<ActiveMatchesLayout>('default');
  readonly paneWidth = signal(330);
  readonly matchesTab = signal(0);
  readonly rightTab = signal(0);

  readonly tournament = toSignal<Tournament | null>(
    this.tournaments.currentTournamentId$.pipe(
      switchMap((id) => {
        this.layout.set(readLayout(this.storage, id));
        return id ? this.tournaments.streams.tournament(id) : of(null);
      }),
    ),
    { initialValue: null },
  );
  protected readonly size = computed(() => this.tournament()?.options?.activeMatchSize ?? 'normal');
  protected readonly multi = computed(() => !!this.tournament()?.options?.multiDisciplineTournament);
  private readonly tournamentId = computed(() => this.tournament()?._id);
  protected readonly nextMatches = computed(() => {
    const id = this.tournamentId();
    return id ? this.tournaments.streams.nextMatchesByTournament(id) : of([] as Match[]);
  });
  protected readonly previousMatches = computed(() => {
    const id = this.tournamentId();
    return id ? this.tournaments.streams.previousMatchesByTournament(id) : of([] as Match[]);
  });

  private stopDrag: (() => void) | undefined;

  constructor() {
    inject(DestroyRef).onDestroy(() => this.stopDrag?.());
  }

  setLayout(layout: ActiveMatchesLayout): void {
    this.layout.set(layout);
    writeLayout(this.storage, this.tournaments.tournamentId, layout);
  }

  matchesTabChanged(index: number): void {
    this.logger.info('matchesTabChanged(' + index + ')');
    this.matchesTab.set(index);
  }

  rightTabChanged(index: number): void {
    this.logger.info('rightTabChanged(' + index + ')');
    this.rightTab.set(index);
  }

  /** The open tournament's transaction graph; a resolved conflict reloads the tournament. */
  async openConflictResolutionDialog(): Promise<void> {
    this.logger.info('openConflictResolutionDialog()');
    const tournamentId = this.tournaments.tournamentId;
    if (!tournamentId) return;
    const ref = openConflictResulutionDialog(this.dialog, { tournamentId });
    const result = await firstValueFrom(ref.afterClosed());
    if (result?.action === 'resolved') await this.tournaments.reloadTournament();
  }

  reloadTournament(): Promise<void> {
    this.logger.info('reloadTournament()');
    return this.tournaments.reloadTournament();
  }

  /** Dragging the gutter resizes the side pane; the new size is taken when the drag ends. */
  protected startDrag(event: PointerEvent): void {
    event.preventDefault();
    const gutter = event.currentTarget as HTMLElement;
    const split = gutter.parentElement as HTMLElement;
    const startX = event.clientX;
    const startWidth = this.paneWidth();
    const total = split.getBoundingClientRect().width;
    const widthAt = (x: number) => clampPaneWidth(Math.min(startWidth - (x - startX), total - LEFT_MIN - GUTTER));
    const move = (e: PointerEvent) => this.paneWidth.set(widthAt(e.clientX));
    const up = (e: PointerEvent) => {
      this.stopDrag?.();
      const width = widthAt(e.clientX);
      this.onDragEnd({ gutterNum: 1, sizes: [Math.round(total - width - GUTTER), width] });
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
    this.stopDrag = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      this.stopDrag = undefined;
    };
  }

  onDragEnd(event: { gutterNum: number; sizes: number[] }): void {
    this.logger.info('onDragEnd(' + JSON.stringify(event) + ')');
    this.paneWidth.set(clampPaneWidth(event.sizes[1]));
  }
}
