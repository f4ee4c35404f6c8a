import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  Injector,
  afterNextRender,
  inject,
  signal,
  viewChild,
} from '@angular/core';
import { MatDialog, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';
import { firstValueFrom } from 'rxjs';

import { AppLogger } from '@zel/engine';

import {
  DbPlayerTagsComponent,
  LOCAL_SOURCE,
  LocalDBPlayer,
  LocalPlayerDbService,
  PlayerDbLoaderService,
  UnknownPlayerService,
  UserSettingsService,
  isUnknownPlayerName,
  type DBPlayer,
  type LocalDatabaseSettings,
  type UnknownPlayer,
  type UnknownPlayersRecord,
} from '../../../players';
import {
  ZelButton,
  ZelConfirmationDialog,
  ZelDatePipe,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelIcon,
  ZelIconButton,
  type ConfirmationDialogData,
} from '../../../ui-kit';
import { EditPlayerFormComponent } from './edit-player-form.component';

/** One unknown player as the dialog lists it, with the federation record it names (when loaded). */
export interface ReviewPlayer {
  unknown: UnknownPlayer;
  external?: DBPlayer;
}

/** One ended tournament's block of the list. */
export interface ReviewBlock {
  recordId: string;
  tournamentName: string;
  tournamentDate: string;
  players: ReviewPlayer[];
  expanded: boolean;
}

interface ReviewTarget {
  block: ReviewBlock;
  player: ReviewPlayer;
  local: LocalDBPlayer;
}

const DEFAULT_SETTINGS: LocalDatabaseSettings = {
  useExternalDatabase: false,
  usePlayerRating: false,
  useMemberStatus: false,
  useMemberId: false,
};

export function deleteTournamentConfirmation(count: number): ConfirmationDialogData {
  return {
    headline: 'PLAYER_DB-DELETE_TOURNAMENT_TITLE',
    headlineParams: { count },
    message: 'PLAYER_DB-DELETE_TOURNAMENT_MESSAGE',
    messageParams: { count },
    mainButtonLabel: 'PLAYER_DB-DELETE_TOURNAMENT_MAIN_BUTTON_LABEL',
  };
}

export function addAllConfirmation(count: number): ConfirmationDialogData {
  return {
    headline: 'PLAYER_DB-ADD_ALL_FROM_TOURNAMENT_TITLE',
    message: 'PLAYER_DB-ADD_ALL_FROM_TOURNAMENT_MESSAGE',
    messageParams: { count },
    mainButtonLabel: 'PLAYER_DB-ADD_ALL_FROM_TOURNAMENT_MAIN_BUTTON_LABEL',
  };
}

export const unknownPlayerName = (player: UnknownPlayer): string =>
  isUnknownPlayerName(player) ? player.name : [player.firstName, player.lastName].filter(Boolean).join(' ');

const sourceOf = (player: UnknownPlayer): string | undefined =>
  isUnknownPlayerName(player) ? undefined : player.source;

/**
 * The players of ended tournaments who are not in the local player database, by tournament:
 * add them, review them in the player form first, or discard them.
 */
@Component({
  selector: 'app-review-unknown-players-dialog',
  imports: [
    DbPlayerTagsComponent,
    EditPlayerFormComponent,
    TranslatePipe,
    ZelButton,
    ZelDatePipe,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelIcon,
    ZelIconButton,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="PLAYER_DB-REVIEW_PLAYERS_TITLE" (close)="dialogRef.close()" />
      <zel-dialog-content #content>
        @if (reviewing(); as target) {
          <div class="review" data-testid="review-view">
            <div class="review-tournament">
              <span class="review-tournament-name">{{ target.block.tournamentName }}</span>
              <span class="review-tournament-date">| {{ target.block.tournamentDate | zelDate }}</span>
            </div>
            <div class="review-result" data-testid="review-result">
              [{{ target.player.unknown.disciplineShortName }}] {{ target.player.unknown.disciplineName }} >
              {{ target.player.unknown.lastStageName }} >
              {{ 'PLAYER_DB-REVIEW_PLAYERS_PLACE' | translate: { value: target.player.unknown.lastStageResult } }}
            </div>
            <app-edit-player-form
              #form
              [player]="target.local"
              [settings]="settings()"
              (playerSaved)="onReviewSaved($event)"
            />
          </div>
        } @else if (loaded()) {
          @for (block of blocks(); track block.recordId) {
            <section class="block" data-testid="review-block" [class.expanded]="block.expanded">
              <div class="block-header">
                <button type="button" class="block-toggle" data-testid="review-block-toggle" (click)="toggle(block)">
                  <zel-icon [icon]="block.expanded ? 'expand_less' : 'expand_more'" />
                  <span class="block-name">{{ block.tournamentName }}</span>
                  <span class="block-date">{{ block.tournamentDate | zelDate }}</span>
                  <span class="block-count">{{
                    'PLAYER_DB-REVIEW_PLAYERS_NUM_PLAYERS' | translate: { count: block.players.length }
                  }}</span>
                </button>
                <zel-icon-button
                  icon="delete"
                  data-testid="review-delete-tournament"
                  (click)="deleteTournament(block)"
                />
                <zel-button
                  data-testid="review-add-all"
                  [label]="'COMMON-BTN-ADD_ALL_PLAYERS' | translate"
                  (click)="addAll(block)"
                />
              </div>
              @if (block.expanded) {
                @for (player of block.players; track $index) {
                  <div class="player" data-testid="review-player">
                    <span class="player-name">{{ name(player.unknown) }}</span>
                    @if (player.external; as record) {
                      <app-db-player-tags [extPlayer]="record" />
                    }
                    <span class="spacer"></span>
                    <zel-icon-button
                      icon="delete"
                      data-testid="review-delete-player"
                      (click)="deletePlayer(block, player)"
                    />
                    <zel-button
                      data-testid="review-review-player"
                      [label]="'COMMON-BTN-REVIEW' | translate"
                      (click)="review(block, player)"
                    />
                    <zel-button
                      appearance="primary"
                      color="primary"
                      data-testid="review-add-player"
                      [label]="'COMMON-BTN-ADD_PLAYER' | translate"
                      (click)="add(player)"
                    />
                  </div>
                }
              }
            </section>
          } @empty {
            <div class="no-data" data-testid="review-no-data">
              <h3>{{ 'PLAYER_DB-REVIEW_PLAYERS_NO_DATA_TITLE' | translate }}</h3>
              <p>{{ 'PLAYER_DB-REVIEW_PLAYERS_NO_DATA_MESSAGE' | translate }}</p>
            </div>
          }
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        @if (reviewing()) {
          <zel-button data-testid="review-back" [label]="'COMMON-BTN-BACK' | translate" (click)="backToList()" />
          <zel-button
            appearance="primary"
            color="primary"
            data-testid="review-save"
            [disabled]="!!form()?.form?.invalid"
            [label]="'COMMON-BTN-SAVE' | translate"
            (click)="form()?.save()"
          />
        } @else {
          <zel-button data-testid="review-close" [label]="'COMMON-BTN-CLOSE' | translate" (click)="dialogRef.close()" />
        }
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    zel-dialog-content {
      min-height: 240px;
    }
    .block {
      border-bottom: 1px solid var(--foreground-fg-lines);
      padding: 8px 0;
    }
    .block-header,
    .player {
      display: flex;
      align-items: center;
      gap: 8px;
    }
    .block-toggle {
      display: flex;
      align-items: center;
      gap: 12px;
      flex: 1;
      min-width: 0;
      padding: 8px 0;
      border: none;
      background: none;
      color: inherit;
      font: inherit;
      text-align: left;
      cursor: pointer;
    }
    .block-name {
      font-weight: 600;
    }
    .block-date,
    .block-count,
    .review-tournament-date {
      color: var(--foreground-fg-muted);
    }
    .player {
      padding: 4px 0 4px 36px;
    }
    .spacer {
      flex: 1;
    }
    .no-data {
      padding: 32px 0;
      text-align: center;
    }
    .review {
      padding: 16px 0;
    }
    .review-tournament {
      display: flex;
      gap: 8px;
      font-size: 18px;
    }
    .review-result {
      margin: 4px 0 16px;
      color: var(--foreground-fg-muted);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ReviewUnknownPlayersDialogComponent {
  protected readonly dialogRef = inject(MatDialogRef<ReviewUnknownPlayersDialogComponent>);
  private readonly log = AppLogger.get('ReviewUnknownPlayersDialogComponent');
  private readonly unknown = inject(UnknownPlayerService);
  private readonly local = inject(LocalPlayerDbService);
  private readonly loader = inject(PlayerDbLoaderService);
  private readonly userSettings = inject(UserSettingsService);
  private readonly dialog = inject(MatDialog);
  private readonly injector = inject(Injector);
  private readonly content = viewChild('content', { read: ElementRef<HTMLElement> });
  protected readonly form = viewChild<EditPlayerFormComponent>('form');

  readonly blocks = signal<ReviewBlock[]>([]);
  readonly loaded = signal(false);
  readonly reviewing = signal<ReviewTarget | undefined>(undefined);
  protected readonly settings = () => this.userSettings.localPlayerDBSettings() ?? DEFAULT_SETTINGS;
  protected readonly name = unknownPlayerName;
  /** Every stored record as read on opening: where a player's id is to be deleted. */
  private stored: UnknownPlayersRecord[] = [];
  private listScrollTop = 0;
  /** Resolves once the records are read and pruned. */
  readonly ready: Promise<void>;

  constructor() {
    this.ready = this.load();
  }

  private async load(): Promise<void> {
    let records: UnknownPlayersRecord[] = [];
    try {
      records = await this.unknown.getUnknownPlayers();
    } catch (error) {
      this.log.error('Error reading unknown players', AppLogger.errorToText(error));
    }
    records = [...records].sort((a, b) => {
      const x = a.tournamentDate ?? '';
      const y = b.tournamentDate ?? '';
      return x < y ? 1 : x > y ? -1 : 0;
    });
    this.stored = records;
    const blocks: ReviewBlock[] = [];
    const dropped: Array<{ recordId: string; playerId: string }> = [];
    for (const record of records) {
      const players: ReviewPlayer[] = [];
      for (const player of Array.isArray(record.players) ? record.players : []) {
        if (this.isLocal(player)) {
          dropped.push({ recordId: record._id, playerId: player._id });
          continue;
        }
        players.push({ unknown: player, external: await this.externalRecord(player) });
      }
      if (players.length === 0) continue;
      blocks.push({
        recordId: record._id,
        tournamentName: record.tournamentName ?? '',
        tournamentDate: record.tournamentDate ?? '',
        players,
        expanded: false,
      });
    }
    if (blocks.length === 1) blocks[0]!.expanded = true;
    this.blocks.set(blocks);
    this.loaded.set(true);
    for (const { recordId, playerId } of dropped) await this.deleteStored(recordId, playerId);
  }

  /** Already in the local player database: a local entry, or a federation record a local player links to. */
  private isLocal(player: UnknownPlayer): boolean {
    const source = sourceOf(player);
    if (source === undefined) return false;
    return source === LOCAL_SOURCE || this.local.getPlayerByRef({ _id: player._id, source }) !== undefined;
  }

  private async externalRecord(player: UnknownPlayer): Promise<DBPlayer | undefined> {
    const source = sourceOf(player);
    if (source === undefined) return undefined;
    try {
      return await this.loader.getExternalPlayer(player._id, source);
    } catch (error) {
      this.log.warn('Error reading federation record', AppLogger.errorToText(error));
      return undefined;
    }
  }

  private async deleteStored(recordId: string, playerId: string): Promise<boolean> {
    try {
      await this.unknown.deletePlayer(recordId, playerId);
      return true;
    } catch (error) {
      this.log.error('Error deleting unknown player', AppLogger.errorToText(error));
      return false;
    }
  }

  toggle(block: ReviewBlock): void {
    this.blocks.update((blocks) =>
      blocks.map((b) => (b.recordId === block.recordId ? { ...b, expanded: !b.expanded } : b)),
    );
  }

  /** Removes the player from the stored record, then from the list. */
  async deletePlayer(block: ReviewBlock, player: ReviewPlayer): Promise<void> {
    if (!(await this.deleteStored(block.recordId, player.unknown._id))) return;
    this.dropFromList(player.unknown._id, block.recordId);
  }

  async deleteTournament(block: ReviewBlock): Promise<void> {
    if (!(await this.confirm(deleteTournamentConfirmation(block.players.length)))) return;
    try {
      await this.unknown.deleteTournament(block.recordId);
    } catch (error) {
      this.log.error('Error deleting unknown players of a tournament', AppLogger.errorToText(error));
      return;
    }
    this.blocks.update((blocks) => blocks.filter((b) => b.recordId !== block.recordId));
  }

  /** Takes the player into the local database (or the given edited form of it). */
  async add(player: ReviewPlayer, edited?: LocalDBPlayer): Promise<void> {
    try {
      await this.local.addPlayerIfNew(edited ?? (await this.localPlayerOf(player)));
    } catch (error) {
      this.log.error('Error adding player', AppLogger.errorToText(error));
      return;
    }
    const id = player.unknown._id;
    this.dropFromList(id);
    for (const record of this.stored) {
      if (!Array.isArray(record.players) || !record.players.some((p) => p._id === id)) continue;
      await this.deleteStored(record._id, id);
    }
  }

  async addAll(block: ReviewBlock): Promise<void> {
    if (!(await this.confirm(addAllConfirmation(block.players.length)))) return;
    for (const player of [...block.players]) await this.add(player);
  }

  async review(block: ReviewBlock, player: ReviewPlayer): Promise<void> {
    this.listScrollTop = this.content()?.nativeElement.scrollTop ?? 0;
    try {
      this.reviewing.set({ block, player, local: await this.localPlayerOf(player) });
    } catch (error) {
      this.log.error('Error reviewing player', AppLogger.errorToText(error));
      return;
    }
    this.scrollContentTo(0);
  }

  protected async onReviewSaved(edited: LocalDBPlayer): Promise<void> {
    const target = this.reviewing();
    if (!target) return;
    await this.add(target.player, edited);
    this.backToList();
  }

  backToList(): void {
    this.reviewing.set(undefined);
    this.scrollContentTo(this.listScrollTop);
  }

  /** Scrolls the dialog's body once the view shown now is drawn. */
  private scrollContentTo(top: number): void {
    afterNextRender(
      () => {
        const element = this.content()?.nativeElement;
        if (element) element.scrollTop = top;
      },
      { injector: this.injector },
    );
  }

  private async localPlayerOf(player: ReviewPlayer): Promise<LocalDBPlayer> {
    const id = await this.local.generatePlayerId();
    return player.external
      ? LocalDBPlayer.fromDBPlayer(id, player.external)
      : LocalDBPlayer.fromUnknownPlayer(id, player.unknown);
  }

  /** Drops the player from one block, or from every block; blocks left empty go. */
  private dropFromList(playerId: string, recordId?: string): void {
    this.blocks.update((blocks) =>
      blocks
        .map((b) =>
          recordId === undefined || b.recordId === recordId
            ? { ...b, players: b.players.filter((p) => p.unknown._id !== playerId) }
            : b,
        )
        .filter((b) => b.players.length > 0),
    );
  }

  private async confirm(data: ConfirmationDialogData): Promise<boolean> {
    const ref = this.dialog.open<ZelConfirmationDialog, ConfirmationDialogData, boolean>(ZelConfirmationDialog, {
      data,
    });
    return (await firstValueFrom(ref.afterClosed())) === true;
  }
}
