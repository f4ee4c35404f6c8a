import { ChangeDetectionStrategy, Component, computed, effect, inject, input, output, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe } from '@ngx-translate/core';
import { of, type Observable } from 'rxjs';

import { ZelButton, ZelIcon, ZelStarRating } from '../../../ui-kit';
import { LocalDBPlayer, PlayerDbLoaderService, type LocalDatabaseSettings } from '../../../players';
import { ExternalPlayerClubsComponent } from './external-player-clubs.component';
import {
  activatedTableColumns,
  clubNames,
  playerTableRows,
  playerTableSource,
  type PlayerTableColumn,
} from './player-table';

/** The user's players: searchable, sortable, one row per player. */
@Component({
  selector: 'app-player-db-table',
  imports: [ExternalPlayerClubsComponent, TranslatePipe, ZelButton, ZelIcon, ZelStarRating],
  template: `
    @if (source().count === 0) {
      <div class="empty-card">
        <zel-button
          appearance="primary"
          color="primary"
          icon="person_add"
          [label]="'PLAYER_DB-BTN-ADD_FIRST_PLAYER' | translate"
          (click)="addPlayerClicked.emit()"
        />
      </div>
    } @else {
      <table class="player-table">
        <thead>
          <tr>
            @for (column of columns(); track column) {
              <th [attr.data-column]="column" (click)="sortBy(column)" [class.sorted]="sortColumn() === column">
                @switch (column) {
                  @case ('player') {
                    {{ 'PLAYER_DB-COLUMN_PLAYER' | translate: { count: source().count } }}
                  }
                  @case ('member') {
                    {{ 'PLAYER_DB-COLUMN_MEMBER' | translate: { count: source().members } }}
                  }
                  @default {
                    {{ 'PLAYER_DB-COLUMN-' + column.toUpperCase() | translate }}
                  }
                }
                @if (sortColumn() === column) {
                  <zel-icon class="sort-icon" [icon]="sortDirection() === 'asc' ? 'arrow_upward' : 'arrow_downward'" />
                }
              </th>
            }
          </tr>
        </thead>
        <tbody>
          @for (player of rows(); track player._id) {
            <tr
              [class.selected]="player._id === selectedPlayer()?._id"
              [attr.data-player-id]="player._id"
              (click)="playerClicked.emit(player)"
            >
              @for (column of columns(); track column) {
                <td [attr.data-column]="column">
                  @switch (column) {
                    @case ('player') {
                      {{ displayName(player) }}
                    }
                    @case ('rating') {
                      <zel-star-rating
                        [rating]="player.rating ?? 0"
                        [readonly]="true"
                        size="small"
                        [showValue]="false"
                      />
                    }
                    @case ('member') {
                      @if (player.member) {
                        <span class="member-tag">{{ 'PLAYER_DB-TAG-MEMBER' | translate }}</span>
                      }
                    }
                    @case ('club') {
                      <app-external-player-clubs [playerRef]="player.refs" />
                    }
                    @case ('comment') {
                      <span class="comment">{{ player.comment ?? '' }}</span>
                    }
                    @case ('tags') {
                      @for (tag of player.tags ?? []; track tag._id) {
                        <span class="player-tag" [class]="'bg-modi-' + tag.color">{{ tag.name }}</span>
                      }
                    }
                  }
                </td>
              }
            </tr>
          }
        </tbody>
      </table>
    }
  `,
  styles: `
    :host {
      display: block;
    }
    .empty-card {
      display: flex;
      justify-content: center;
      padding: 64px;
      border-radius: 12px;
      background: var(--background-bg-cards);
    }
    .player-table {
      width: 100%;
      border-collapse: collapse;
      background: var(--background-bg-cards);
      border-radius: 12px;
    }
    th {
      text-align: left;
      padding: 12px;
      font-weight: 500;
      font-size: 13px;
      color: var(--foreground-fg-muted);
      cursor: pointer;
      user-select: none;
      white-space: nowrap;
    }
    th.sorted {
      color: var(--foreground-fg-default);
    }
    .sort-icon {
      font-size: 14px;
      vertical-align: middle;
    }
    td {
      padding: 8px 12px;
      border-top: 1px solid var(--foreground-fg-lines);
      vertical-align: middle;
    }
    tr.selected td {
      background: var(--accent-primary-light);
    }
    tbody tr {
      cursor: pointer;
    }
    tbody tr:hover td {
      background: var(--background-bg-hover);
    }
    .comment {
      white-space: pre-line;
    }
    .player-tag,
    .member-tag {
      display: inline-block;
      margin: 1px 4px 1px 0;
      padding: 0 8px;
      border-radius: 10px;
      font-size: 12px;
      color: #fff;
    }
    .member-tag {
      background: var(--accent-primary-dark);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PlayerDbTableComponent {
  readonly players = input<Observable<LocalDBPlayer[]>>(of([]));
  readonly searchQuery = input<Observable<string>>(of(''));
  readonly selectedPlayer = input<LocalDBPlayer | undefined>(undefined);
  readonly settings = input<LocalDatabaseSettings | undefined>(undefined);
  readonly playerClicked = output<LocalDBPlayer>();
  readonly addPlayerClicked = output<void>();

  private readonly loader = inject(PlayerDbLoaderService);
  private readonly allPlayers = toSignal(this.loader.allPlayers, { initialValue: [] });
  private readonly playerList = signal<LocalDBPlayer[]>([]);
  private readonly query = signal('');

  protected readonly sortColumn = signal<PlayerTableColumn>('player');
  protected readonly sortDirection = signal<'asc' | 'desc'>('asc');
  protected readonly columns = computed(() => activatedTableColumns(this.settings()));
  protected readonly source = computed(() => playerTableSource(this.playerList()));
  protected readonly rows = computed(() => {
    this.allPlayers();
    const clubs = (player: LocalDBPlayer) => clubNames(player, (s, id) => this.loader.getPlayer(s, id));
    return playerTableRows(this.source(), this.query(), this.sortColumn(), this.sortDirection(), clubs);
  });

  constructor() {
    // The inputs are streams: follow the current one of each.
    effect((onCleanup) => {
      const sub = this.players().subscribe((list) => this.playerList.set(list));
      onCleanup(() => sub.unsubscribe());
    });
    effect((onCleanup) => {
      const sub = this.searchQuery().subscribe((query) => this.query.set(query));
      onCleanup(() => sub.unsubscribe());
    });
  }

  protected displayName(player: LocalDBPlayer): string {
    return LocalDBPlayer.getDisplayName(player);
  }

  /** The active column toggles its direction; another column sorts ascending. */
  protected sortBy(column: PlayerTableColumn): void {
    if (this.sortColumn() === column) this.sortDirection.update((d) => (d === 'asc' ? 'desc' : 'asc'));
    else {
      this.sortColumn.set(column);
      this.sortDirection.set('asc');
    }
  }
}
