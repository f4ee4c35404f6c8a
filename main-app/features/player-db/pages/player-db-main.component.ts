import { ChangeDetectionStrategy, Component, DestroyRef, computed, inject, signal } from '@angular/core';
import { toObservable } from '@angular/core/rxjs-interop';
import { FormsModule } from '@angular/forms';
import { MatCheckbox } from '@angular/material/checkbox';
import { MatDialog } from '@angular/material/dialog';
import { MatMenu, MatMenuItem, MatMenuTrigger } from '@angular/material/menu';
import { Router } from '@angular/router';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';

import { ZelHeaderComponent } from '../../../shell';
import {
  ZelButton,
  ZelCard,
  ZelIcon,
  ZelIconButton,
  ZelLengthError,
  ZelLengthLimit,
  ZelMarkdown,
  ZelSnackBar,
} from '../../../ui-kit';
import {
  UnknownPlayerService,
  UserDBService,
  UserSettingsService,
  type LocalDBPlayer,
  type PlayerTag,
} from '../../../players';
import { AddPlayerDialogComponent } from '../dialogs/add-player-dialog.component';
import { ReviewUnknownPlayersDialogComponent } from '../dialogs/review-unknown-players-dialog.component';
import { LocalPlayerDbColumnService } from './local-player-db-column.service';
import { PlayerDbTableComponent } from './player-db-table.component';
import { PlayerSidePanelComponent } from './player-side-panel.component';
import type { PlayerTableColumn } from './player-table';

/** The player database's main page: introduction until set up, then the table and the side panel. */
@Component({
  selector: 'app-main',
  imports: [
    ZelLengthError,
    ZelLengthLimit,
    FormsModule,
    MatCheckbox,
    MatMenu,
    MatMenuItem,
    MatMenuTrigger,
    PlayerDbTableComponent,
    PlayerSidePanelComponent,
    TranslatePipe,
    ZelButton,
    ZelCard,
    ZelHeaderComponent,
    ZelIcon,
    ZelIconButton,
    ZelMarkdown,
    ZelSnackBar,
  ],
  template: `
    @if (!settings()) {
      <zel-header>
        <div class="intro">
          <zel-card class="intro-card" data-testid="player-db-intro">
            <h2>{{ 'PLAYER_DB-INTRO_HEADLINE' | translate }}</h2>
            <zel-markdown text="PLAYER_DB-INTRO_TEXT" />
            <zel-button
              appearance="primary"
              color="primary"
              [label]="'PLAYER_DB-INTRO_BTN_SETUP' | translate"
              (click)="openSettings()"
            />
          </zel-card>
        </div>
      </zel-header>
    } @else {
      <zel-header headline="PLAYER_DB-HEADLINE">
        <div zel-header-center class="search">
          <zel-icon icon="search" />
          <input
            #search
            type="text"
            class="search-input"
            data-testid="player-db-search"
            zelLengthLimit="200"
            #searchLimit="zelLengthLimit"
            autocomplete="off"
            spellcheck="false"
            [placeholder]="'PLAYER_DB-FORM_LABEL-SEARCH_PLAYERS' | translate"
            (input)="searchText.set(search.value)"
          />
          <zel-length-error [limit]="searchLimit" />
        </div>
        <div zel-header-actions class="actions">
          <zel-icon-button
            icon="more_vert"
            label="COMMON-BTN-MORE_OPTIONS"
            [matMenuTriggerFor]="menu"
            data-testid="player-db-menu"
          />
          <mat-menu #menu="matMenu">
            <button mat-menu-item type="button" [matMenuTriggerFor]="columnsMenu">
              {{ 'PLAYER_DB-BTN-EDIT_COLUMNS' | translate }}
            </button>
            <button mat-menu-item type="button" (click)="openSettings()">
              {{ 'COMMON-BTN-SETTINGS' | translate }}
            </button>
          </mat-menu>
          <mat-menu #columnsMenu="matMenu">
            @for (column of columns.availableTableColumns(); track column) {
              <div mat-menu-item (click)="$event.stopPropagation()">
                <mat-checkbox
                  [attr.data-column]="column"
                  [checked]="column === 'player' || activeColumns().includes(column)"
                  [disabled]="column === 'player'"
                  (change)="toggleColumn(column, $event.checked)"
                  >{{ 'PLAYER_DB-COLUMN-' + column.toUpperCase() | translate }}</mat-checkbox
                >
              </div>
            }
          </mat-menu>
          <zel-button
            appearance="primary"
            color="primary"
            icon="person_add"
            data-testid="add-player"
            [label]="'PLAYER_DB-BTN-ADD_PLAYER' | translate"
            (click)="addPlayer()"
          />
        </div>
        <div class="body">
          <app-player-db-table
            class="table"
            [players]="players$"
            [searchQuery]="searchText$"
            [selectedPlayer]="selected()"
            [settings]="settings()"
            (playerClicked)="selected.set($event)"
            (addPlayerClicked)="addPlayer()"
          />
          @if (selected()) {
            <app-player-side-panel
              [(player)]="selected"
              [(selectedTags)]="selectedTags"
              (closeSidePanel)="selected.set(undefined)"
            />
          }
        </div>
        @if (unknownCount() > 0 && !noticeHidden()) {
          <zel-snack-bar
            class="unknown-notice"
            data-testid="unknown-players-notice"
            icon="person_search"
            headline="PLAYER_DB-SNACKBAR_HEADLINE-UNKNOWN_PLAYERS"
            [headlineTranslationData]="{ count: unknownCount() }"
            primaryAction="COMMON-BTN-REVIEW"
            secondaryAction="COMMON-BTN-IGNORE"
            (primaryActionClick)="reviewUnknownPlayers()"
            (secondaryActionClick)="noticeHidden.set(true)"
          />
        }
      </zel-header>
    }
  `,
  styles: `
    :host {
      display: block;
    }
    .intro {
      display: flex;
      justify-content: center;
      padding: 48px 24px;
    }
    .intro-card {
      max-width: 560px;
    }
    .search {
      display: flex;
      align-items: center;
      gap: 8px;
      padding: 0 12px;
      height: 40px;
      border-radius: 20px;
      background: var(--background-bg-on-cards);
      min-width: 280px;
    }
    .search-input {
      border: none;
      outline: none;
      background: transparent;
      color: inherit;
      font: inherit;
      flex: 1;
    }
    .actions {
      display: flex;
      align-items: center;
      gap: 8px;
    }
    .body {
      display: flex;
      align-items: flex-start;
      gap: 16px;
      padding: 16px 24px;
    }
    .table {
      flex: 1;
      min-width: 0;
    }
    .unknown-notice {
      position: fixed;
      bottom: 24px;
      left: 50%;
      transform: translateX(-50%);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PlayerDbMainComponent {
  private readonly log = AppLogger.get('PLayerDBMainComponent');
  private readonly router = inject(Router);
  private readonly userSettings = inject(UserSettingsService);
  private readonly unknown = inject(UnknownPlayerService);
  private readonly dialog = inject(MatDialog);
  protected readonly columns = inject(LocalPlayerDbColumnService);

  protected readonly settings = this.userSettings.localPlayerDBSettings;
  protected readonly players$ = inject(UserDBService).players$;
  protected readonly searchText = signal('');
  protected readonly searchText$ = toObservable(this.searchText);
  protected readonly selected = signal<LocalDBPlayer | undefined>(undefined);
  protected readonly selectedTags = signal<PlayerTag[]>([]);
  protected readonly unknownCount = signal(0);
  protected readonly noticeHidden = signal(false);
  protected readonly activeColumns = computed(() => this.columns.activatedTableColumns());

  protected addPlayer(): void {
    this.dialog.open(AddPlayerDialogComponent, { width: '824px', maxWidth: '95vw' });
  }

  protected reviewUnknownPlayers(): void {
    this.dialog.open(ReviewUnknownPlayersDialogComponent, { width: '824px', maxWidth: '95vw', maxHeight: '90vh' });
  }

  constructor() {
    const subscription = this.unknown.unknownPlayersUpdate$.subscribe(() => void this.countUnknownPlayers());
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
    void this.countUnknownPlayers();
  }

  protected openSettings(): void {
    void this.router.navigate(['/player-db', 'settings']);
  }

  protected toggleColumn(column: PlayerTableColumn, checked: boolean): void {
    const active = this.activeColumns().filter((c) => c !== column);
    const next = checked ? [...active, column] : active;
    const ordered = this.columns.availableTableColumns().filter((c) => next.includes(c));
    void this.columns.saveTableColumns(ordered);
  }

  private async countUnknownPlayers(): Promise<void> {
    try {
      const records = await this.unknown.getUnknownPlayers();
      this.unknownCount.set(records.reduce((n, r) => n + (r.players?.length ?? 0), 0));
      this.noticeHidden.set(false);
    } catch (error) {
      this.log.error('Error reading unknown players', error);
    }
  }
}
