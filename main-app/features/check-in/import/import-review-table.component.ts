import { CdkVirtualForOf, CdkVirtualScrollViewport, VIRTUAL_SCROLL_STRATEGY } from '@angular/cdk/scrolling';
import {
  ChangeDetectionStrategy,
  Component,
  afterRenderEffect,
  effect,
  inject,
  input,
  output,
  viewChild,
} from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon } from '../../../ui-kit';
import { LocalDBPlayer, type DBPlayer, type SearchPlayer, DbPlayerTagsComponent } from '../../../players';
import type { ImportPlayer, ImportRow } from './import-rows';
import { ImportPlayerLinkCellComponent } from './import-player-link-cell.component';
import type { PlayerRecordLookup } from './player-link';
import { ReviewScrollStrategy } from './review-scroll-strategy';

export interface PlayerLinkedEvent {
  rowKey: string;
  playerIndex: number;
  player: SearchPlayer;
}

export interface PlayerUnlinkedEvent {
  rowKey: string;
  playerIndex: number;
}

/** The shown name of an imported player: the linked player's name, else the imported text. */
export function shownName(player: ImportPlayer): string {
  const link = player.link;
  return link?.kind === 'linked' ? `${link.player.firstName} ${link.player.lastName}`.trim() : player.raw;
}

/** The database id shown next to a linked player. */
export function shownDbId(player: ImportPlayer, record: DBPlayer | LocalDBPlayer | undefined): string {
  const link = player.link;
  if (link?.kind !== 'linked') return '';
  if (record && LocalDBPlayer.isLocalDBPlayer(record)) return record.memberId ?? '';
  return (record as DBPlayer | undefined)?.nationalId || link.player._id;
}

/** A row's drawn height as its content suggests: padding and border, a line per player, the issues. */
export function estimatedRowHeight(row: ImportRow, entryType: string): number {
  const lines = entryType === 'team_name' ? 1 : Math.max(1, row.players.length);
  return 13 + lines * 32 + (row.issues.length ? 26 : 0);
}

/** One line per import row: include box, players with their links, and the row's issues. */
@Component({
  selector: 'app-import-review-table',
  imports: [
    CdkVirtualForOf,
    CdkVirtualScrollViewport,
    DbPlayerTagsComponent,
    ImportPlayerLinkCellComponent,
    TranslatePipe,
    ZelIcon,
  ],
  providers: [{ provide: VIRTUAL_SCROLL_STRATEGY, useFactory: () => new ReviewScrollStrategy('.import-row') }],
  host: { '[class.team-names]': "entryType() === 'team_name'" },
  template: `
    <div class="review-head" role="row">
      <span></span>
      <span>{{ 'CHECK_IN-IMPORT_DIALOG-REVIEW_HEAD-NAME' | translate }}</span>
      @if (entryType() !== 'team_name') {
        <span>{{ 'CHECK_IN-IMPORT_DIALOG-REVIEW_HEAD-LINK' | translate }}</span>
      }
    </div>
    <cdk-virtual-scroll-viewport class="review-rows" [style.height.px]="viewHeight()">
      <div
        *cdkVirtualFor="let row of rows(); trackBy: trackRow"
        class="import-row"
        role="row"
        [class.excluded]="!row.include"
        [attr.data-row]="row.key"
      >
        <span class="include">
          <input
            type="checkbox"
            data-testid="review-include"
            [checked]="row.include"
            (change)="includeToggled.emit(row.key)"
          />
        </span>
        <div class="names">
          @if (entryType() === 'team_name') {
            <div class="player-line">{{ row.raw }}</div>
          } @else {
            @for (player of row.players; track $index) {
              <div class="player-line" data-testid="review-player">
                <span class="name">{{ shownName(player) }}</span>
                @if (dbId(player); as id) {
                  <span class="db-id">({{ id }})</span>
                }
                @if (player.link?.kind !== 'linked') {
                  <zel-icon
                    class="no-db"
                    icon="link_off"
                    data-testid="review-no-db"
                    [attr.title]="'CHECK_IN-COMMAND-ENTRY_NO_DATABASE' | translate"
                  />
                } @else if (record(player); as r) {
                  <app-db-player-tags [extPlayer]="r" />
                }
              </div>
            }
          }
          @if (row.issues.length) {
            <div class="issues">
              @for (issue of row.issues; track issue) {
                <span class="issue-chip" [class.blocking]="row.blocking" data-testid="review-issue">
                  <zel-icon [icon]="row.blocking ? 'error' : 'warning'" />
                  <span class="issue-text">{{ 'CHECK_IN-IMPORT_DIALOG-ISSUE-' + issue | translate }}</span>
                </span>
              }
            </div>
          }
        </div>
        @if (entryType() !== 'team_name') {
          <div class="links">
            @for (player of row.players; track $index; let i = $index) {
              <app-import-player-link-cell
                [player]="player"
                (playerLinked)="playerLinked.emit({ rowKey: row.key, playerIndex: i, player: $event })"
                (playerUnlinked)="playerUnlinked.emit({ rowKey: row.key, playerIndex: i })"
              />
            }
          </div>
        }
      </div>
    </cdk-virtual-scroll-viewport>
  `,
  styles: `
    :host {
      display: block;
      --review-columns: 32px minmax(0, 1fr) minmax(0, 1fr);
    }
    /* The head and the rows keep the same room for the scroll bar, so their columns line up. */
    .review-head,
    .review-rows {
      scrollbar-gutter: stable;
    }
    .review-head {
      overflow: hidden;
    }
    .review-rows {
      display: block;
      max-height: 50vh;
    }
    :host(.team-names) {
      --review-columns: 32px minmax(0, 1fr);
    }
    .review-head,
    .import-row {
      display: grid;
      grid-template-columns: var(--review-columns);
      column-gap: 8px;
      padding: 6px 8px;
    }
    .review-head {
      font-weight: bold;
      background: var(--background-bg-cards, #fff);
    }
    .import-row {
      border-top: 1px solid var(--foreground-fg-lines-darker);
    }
    .excluded {
      opacity: 0.5;
    }
    .player-line {
      display: flex;
      align-items: center;
      gap: 6px;
      min-height: 32px;
    }
    .db-id {
      color: var(--foreground-fg-muted);
    }
    .no-db {
      color: var(--foreground-fg-muted);
      font-size: 18px;
    }
    .issues {
      display: flex;
      flex-wrap: wrap;
      gap: 4px;
      margin-top: 4px;
    }
    .issue-chip {
      display: inline-flex;
      align-items: center;
      gap: 4px;
      padding: 2px 8px;
      border-radius: 12px;
      font-size: 12px;
      background: rgba(var(--modi-yellow), 0.2);
      color: var(--foreground-fg-default, #333);
    }
    .issue-chip.blocking {
      background: rgba(var(--modi-red), 0.16);
    }
    .issue-chip zel-icon {
      font-size: 16px;
    }
    .links app-import-player-link-cell {
      min-height: 32px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ImportReviewTableComponent {
  readonly rows = input.required<readonly ImportRow[]>();
  readonly entryType = input.required<string>();
  /** The stored records of linked players, for their ids and tags. */
  readonly recordOf = input<PlayerRecordLookup | undefined>(undefined);
  readonly includeToggled = output<string>();
  readonly playerLinked = output<PlayerLinkedEvent>();
  readonly playerUnlinked = output<PlayerUnlinkedEvent>();

  protected readonly shownName = shownName;
  protected readonly trackRow = (_index: number, row: ImportRow): string => row.key;
  private readonly scrolling = inject(VIRTUAL_SCROLL_STRATEGY) as ReviewScrollStrategy;
  private readonly viewport = viewChild.required(CdkVirtualScrollViewport);
  /** As tall as the rows (up to half the window, by its style); the rows scroll within it. */
  protected readonly viewHeight = this.scrolling.height;

  constructor() {
    effect(() => {
      const type = this.entryType();
      this.scrolling.setHeights(this.rows().map((row) => estimatedRowHeight(row, type)));
    });
    // The viewport reads its own height again once the rows have changed it.
    afterRenderEffect(() => {
      this.viewHeight();
      this.viewport().checkViewportSize();
    });
  }

  protected record(player: ImportPlayer): DBPlayer | LocalDBPlayer | undefined {
    const link = player.link;
    return link?.kind === 'linked' ? this.recordOf()?.(link.player) : undefined;
  }

  protected dbId(player: ImportPlayer): string {
    return shownDbId(player, this.record(player));
  }
}
