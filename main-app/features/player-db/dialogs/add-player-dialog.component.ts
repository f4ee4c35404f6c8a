import { ChangeDetectionStrategy, Component, effect, inject, signal, untracked, viewChild } from '@angular/core';
import { FormsModule } from '@angular/forms';
import { MatCheckbox } from '@angular/material/checkbox';
import { MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';

import {
  DbPlayerSearchService,
  NO_DATABASE_COMMAND_ID,
  SearchFieldComponent,
  SearchModel,
  withFixedSearchItems,
  type SearchFieldSelection,
  type SearchItem,
  DbPlayerTagsComponent,
  LocalDBPlayer,
  LocalPlayerDbService,
  PlayerDbLoaderService,
  SearchPlayer,
  UserSettingsService,
  type DBPlayer,
  type LocalDatabaseSettings,
} from '../../../players';
import { ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader } from '../../../ui-kit';
import { EditPlayerFormComponent } from './edit-player-form.component';

export type AddPlayerView = 'search' | 'search-details' | 'edit';

/** How long after the search view is shown the search field takes the focus. */
export const SEARCH_FOCUS_DELAY_MS = 300;

const DEFAULT_SETTINGS: LocalDatabaseSettings = {
  useExternalDatabase: false,
  usePlayerRating: false,
  useMemberStatus: false,
  useMemberId: false,
};

/** Adds a local player: search the databases first, take over a federation record, then edit. */
@Component({
  selector: 'app-add-player-dialog',
  imports: [
    DbPlayerTagsComponent,
    EditPlayerFormComponent,
    FormsModule,
    MatCheckbox,
    SearchFieldComponent,
    TranslatePipe,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="PLAYER_DB-ADD_DIALOG_TITLE" (close)="dialogRef.close()" />
      <zel-dialog-content [class.searching]="view() !== 'edit'">
        @switch (view()) {
          @case ('search') {
            <app-search-field
              #searchField
              [model]="model"
              [showExistingPlayerWarning]="true"
              (selected)="onSelected($event)"
            />
          }
          @case ('search-details') {
            @if (selection(); as record) {
              <div class="record" data-testid="add-dialog-record">
                <div class="record-name">{{ record.firstName }} {{ record.lastName }}</div>
                <app-db-player-tags [extPlayer]="record" />
                <div class="record-id">{{ record.nationalId || record._id }}</div>
              </div>
            }
          }
          @case ('edit') {
            <app-edit-player-form
              #form
              [player]="editedPlayer()"
              [settings]="settings()"
              (playerSaved)="onSaved($event)"
            />
          }
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <mat-checkbox [(ngModel)]="addAnother" data-testid="add-another">{{
          'PLAYER_DB-LABEL-ADD_ANOTHER_PLAYER' | translate
        }}</mat-checkbox>
        <zel-button class="cancel" [label]="'COMMON-BTN-CANCEL' | translate" (click)="dialogRef.close()" />
        <zel-button
          class="primary"
          appearance="primary"
          color="primary"
          data-testid="add-dialog-next"
          [disabled]="view() === 'search' && !selection()"
          [label]="(view() === 'edit' ? 'COMMON-BTN-SAVE' : 'COMMON-BTN-NEXT') | translate"
          (click)="next()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .searching {
      min-height: 440px;
    }
    .record {
      display: flex;
      flex-direction: column;
      gap: 8px;
      padding: 16px;
    }
    .record-name {
      font-size: 20px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class AddPlayerDialogComponent {
  protected readonly dialogRef = inject(MatDialogRef<AddPlayerDialogComponent>);
  private readonly log = AppLogger.get('AddLocalPlayerDialogComponent');
  private readonly search = inject(DbPlayerSearchService);
  private readonly local = inject(LocalPlayerDbService);
  private readonly loader = inject(PlayerDbLoaderService);
  private readonly userSettings = inject(UserSettingsService);

  readonly model = new SearchModel();
  readonly view = signal<AddPlayerView>('search');
  readonly selection = signal<DBPlayer | undefined>(undefined);
  readonly editedPlayer = signal<LocalDBPlayer | undefined>(undefined);
  protected readonly settings = () => this.userSettings.localPlayerDBSettings() ?? DEFAULT_SETTINGS;
  protected addAnother = false;
  private readonly searchField = viewChild<SearchFieldComponent>('searchField');
  private readonly form = viewChild<EditPlayerFormComponent>('form');

  constructor() {
    effect(() => {
      const source = this.search.source();
      const command = untracked(() => this.search.noDatabaseCommand);
      this.model.setSources([withFixedSearchItems(source, [], [{ item: command, visibility: 'query-only' }])]);
      this.model.loading.set(!this.search.everLoaded());
    });
    this.model.placeholder.set('PLAYER_DB-FORM_LABEL-SEARCH_PLAYERS');
    void this.start();
  }

  /** Empty, in the search view (or editing a new player without federation link). */
  async start(): Promise<void> {
    this.selection.set(undefined);
    this.model.reset();
    if (!this.settings().useExternalDatabase) {
      await this.editNew(LocalDBPlayer.withoutRef(await this.local.generatePlayerId()));
      return;
    }
    this.view.set('search');
    setTimeout(() => this.searchField()?.focus(), SEARCH_FOCUS_DELAY_MS);
  }

  protected onSelected(selected: SearchFieldSelection): void {
    this.choose(selected.item, selected.query).catch((error) => this.log.error('Error choosing player', error));
  }

  /** What a chosen row does; fails for a player whose record cannot be found. */
  async choose(item: SearchItem, query: string): Promise<void> {
    if (item.renderer === 'command') {
      if (item.id !== NO_DATABASE_COMMAND_ID) return;
      const typed = SearchPlayer.fromString(query);
      await this.editNew(LocalDBPlayer.fromSimplePlayer(await this.local.generatePlayerId(), typed));
      return;
    }
    const player = item.data as SearchPlayer;
    if (!player.source) throw new Error('No source for external player');
    if (player.source === 'local') {
      const found = this.local.getPlayer(player._id);
      if (!found) throw new Error('Local player not found');
      await this.editNew(found);
      return;
    }
    const linked = this.loader.getLocalPlayerByRefs([{ _id: player._id, source: player.source }]);
    if (linked) {
      await this.editNew(linked);
      return;
    }
    const record = this.loader.getPlayer(player.source, player._id) as DBPlayer | undefined;
    if (!record) throw new Error('External player not found');
    this.selection.set(record);
    await this.next();
  }

  async next(): Promise<void> {
    switch (this.view()) {
      case 'search':
        if (this.selection()) this.view.set('search-details');
        return;
      case 'search-details': {
        const record = this.selection();
        if (record) await this.editNew(LocalDBPlayer.fromDBPlayer(await this.local.generatePlayerId(), record));
        return;
      }
      case 'edit':
        this.form()?.save();
    }
  }

  protected async onSaved(player: LocalDBPlayer): Promise<void> {
    try {
      await this.local.addPlayer(player);
      if (this.addAnother) await this.start();
      else this.dialogRef.close(player);
    } catch (error) {
      this.log.error('Error adding player', error);
    }
  }

  private async editNew(player: LocalDBPlayer): Promise<void> {
    this.editedPlayer.set(player);
    this.view.set('edit');
  }
}
