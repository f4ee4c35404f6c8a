import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { Router } from '@angular/router';
import { TranslatePipe } from '@ngx-translate/core';
import { of } from 'rxjs';

import { AppLogger } from '@zel/engine';

import {
  ChangelogLinkComponent,
  MotamaService,
  SidebarComponent,
  SidebarItemComponent,
  ZelHeaderComponent,
} from '../../../shell';
import { SyncState, type StoredTournamentMeta } from '../../../storage';
import {
  ZelButton,
  ZelCard,
  ZelClickOutside,
  ZelHeaderActions,
  ZelHiddenDevContainer,
  ZelIconButton,
} from '../../../ui-kit';
import { ImportTournamentDialogComponent } from '../import/import-tournament-dialog.component';
import { TournamentSyncProgressComponent } from '../table/tournament-sync-progress.component';
import { TournamentTableComponent } from '../table/tournament-table.component';
import type { TournamentExportFormat } from '../table/list-item-actions.component';
import { TournamentListActions } from '../tournament-list-actions';
import { TournamentListExports } from '../tournament-list-exports';
import { TournamentListRows } from '../tournament-list-rows';
import { ListDebugDialogPort } from './list-debug-dialog.port';
import { RavkOnlyDirective } from './ravk-only.directive';
import { TournamentListNotices } from './tournament-list-notices';

/** The start page: every tournament stored for the signed-in user, and the ways to make new ones. */
@Component({
  selector: 'app-tournament-list',
  imports: [
    ChangelogLinkComponent,
    SidebarComponent,
    SidebarItemComponent,
    ZelHeaderComponent,
    ZelHeaderActions,
    TranslatePipe,
    ZelButton,
    ZelCard,
    ZelClickOutside,
    ZelHiddenDevContainer,
    ZelIconButton,
    RavkOnlyDirective,
    TournamentSyncProgressComponent,
    TournamentTableComponent,
  ],
  providers: [TournamentListNotices],
  host: { '(document:keydown)': 'onKeydown($event)' },
  template: `
    <app-sidebar (logoClicked)="noop()">
      <app-sidebar-item sidebar-item icon="trophy" label="COMMON-NAV-TOURNAMENTS" [active]="true" />
      <app-sidebar-item
        sidebar-item
        icon="badge"
        label="COMMON-NAV-PLAYER_DB"
        [active]="false"
        data-testid="goto-player-db"
        (click)="gotoPlayerDb()"
      />
      <app-sidebar-item
        sidebar-bottom-item
        icon="tune"
        label="COMMON-NAV-ACCOUNT"
        [active]="false"
        data-testid="goto-account"
        (click)="onSettingsClick()"
      />
      <zel-header headline="TOURNAMENT_LIST-HEADER-TOURNAMENT_OVERVIEW">
        <zel-header-actions>
          <zel-hidden-dev-container>
            <zel-icon-button
              icon="sync"
              size="medium"
              label="COMMON-BTN-SYNC"
              data-testid="dev-sync"
              (click)="fullSync()"
            />
            <zel-icon-button
              icon="download"
              size="medium"
              label="COMMON-BTN-DOWNLOAD"
              data-testid="dev-download"
              (click)="toggleDebugDownloads()"
            />
            <zel-icon-button
              icon="upload"
              size="medium"
              label="TOURNAMENT_LIST-DIALOG_TITLE-IMPORT_TOURNAMENT"
              data-testid="dev-upload"
              (click)="openImportTournamentDialog()"
            />
          </zel-hidden-dev-container>
          <zel-button
            *appRavkOnly
            class="ravk-button"
            label="TOURNAMENT_LIST-HEADER_BTN-CREATE_RAVK_CHALLENGER"
            data-testid="create-ravk-challenger"
            (click)="createRavkChallenger()"
          />
          <zel-button
            label="TOURNAMENT_LIST-HEADER_BTN-NEW_TOURNAMENT"
            appearance="primary"
            color="primary"
            data-testid="new-tournament"
            (click)="newTournament()"
          />
        </zel-header-actions>
        @if (debugDownloadsOpen()) {
          <div class="debug-downloads" data-testid="debug-downloads" (zelClickOutside)="closeDebugDownloads($event)">
            <h3>{{ 'TOURNAMENT_LIST-HEADLINE-DEBUG_DOWNLOAD_MODAL' | translate }}</h3>
            <zel-button label="TOURNAMENT_LIST-BTN-DEBUG_DOWNLOAD_LOGS" icon="data_info_alert" (click)="exportLogs()" />
            <zel-button
              label="TOURNAMENT_LIST-BTN-DEBUG_DOWNLOAD_DATABASE_DUMP"
              icon="database"
              (click)="exportDatabaseDump()"
            />
          </div>
        }
        <div class="list-body">
          @if (syncState.initialSyncRunning()) {
            <zel-card>
              <app-tournament-sync-progress
                [current]="syncState.fullSyncProgress()"
                [max]="syncState.fullSyncProgressMax()"
              />
            </zel-card>
          } @else {
            <app-tournament-table
              [data]="rows"
              [searchQuery]="searchQuery"
              (tournamentClicked)="openTournament($event)"
              (deleteTournament)="onDelete($event)"
              (exportTournament)="exportTournamentAsFormat($event)"
            />
          }
        </div>
        <zel-changelog-link class="version-link" data-testid="version-link" />
      </zel-header>
    </app-sidebar>
  `,
  styles: `
    .list-body {
      padding: 0 16px 48px;
    }
    .debug-downloads {
      position: fixed;
      right: 16px;
      top: 56px;
      z-index: 10;
      display: flex;
      flex-direction: column;
      gap: 8px;
      padding: 16px;
      border-radius: 8px;
      background: var(--background-bg-cards);
      box-shadow: 0 2px 12px rgba(0, 0, 0, 0.2);
    }
    .version-link {
      position: fixed;
      right: 16px;
      bottom: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TournamentListComponent {
  private readonly logger = AppLogger.get('TournamentListComponent');
  private readonly actions = inject(TournamentListActions);
  private readonly exports = inject(TournamentListExports);
  private readonly dialog = inject(MatDialog);
  private readonly router = inject(Router);
  private readonly analytics = inject(MotamaService, { optional: true });
  private readonly debugDialog = inject(ListDebugDialogPort, { optional: true });
  protected readonly syncState = inject(SyncState);
  /** The welcome and legacy-settings notices follow the settings from here on. */
  protected readonly notices = inject(TournamentListNotices);

  protected readonly rows = inject(TournamentListRows).rows$;
  /** The list page filters by nothing. */
  protected readonly searchQuery = of('');
  protected readonly debugDownloadsOpen = signal(false);

  async newTournament(): Promise<void> {
    await this.actions.newTournament();
    this.analytics?.trackEvent('Action', 'CreateNewTournamentAction');
  }

  async createRavkChallenger(): Promise<void> {
    await this.actions.createRavkChallenger();
    this.analytics?.trackEvent('Action', 'CreateNewTournamentAction');
  }

  openTournament(row: StoredTournamentMeta): Promise<boolean> {
    return this.actions.openTournament(row);
  }

  onDelete(row: StoredTournamentMeta): Promise<void> {
    return this.actions.onDelete(row);
  }

  exportTournamentAsFormat(event: { format: TournamentExportFormat; meta: StoredTournamentMeta }): Promise<void> {
    return this.exports.exportTournamentAsFormat(event);
  }

  exportLogs(): Promise<void> {
    return this.exports.exportLogs();
  }

  exportDatabaseDump(): Promise<void> {
    return this.exports.exportDatabaseDump();
  }

  fullSync(): void {
    this.logger.info('fullSync');
    this.syncState.triggerFullSync();
  }

  /** The list is the start page: its logo leads nowhere else. */
  protected noop(): void {}

  openImportTournamentDialog(): void {
    this.logger.info('openImportTournamentDialog');
    this.dialog.open(ImportTournamentDialogComponent);
  }

  gotoPlayerDb(): Promise<boolean> {
    this.logger.info('gotoPlayerDb');
    return this.router.navigate(['/player-db']);
  }

  onSettingsClick(): Promise<boolean> {
    this.logger.info('onSettingsClick');
    return this.router.navigate(['/account']);
  }

  debugTransactions(): void {
    if (this.debugDialog) this.debugDialog.open();
    else this.logger.info('debugTransactions: no debug dialog available');
  }

  protected toggleDebugDownloads(): void {
    this.debugDownloadsOpen.update((open) => !open);
  }

  protected closeDebugDownloads(event: MouseEvent): void {
    // The opening click itself reaches the document too.
    if ((event.target as Element | null)?.closest?.('[data-testid="dev-download"]')) return;
    this.debugDownloadsOpen.set(false);
  }

  protected onKeydown(event: KeyboardEvent): void {
    if (event.altKey && event.shiftKey && event.code === 'KeyD') {
      event.preventDefault();
      this.debugTransactions();
    }
  }
}
