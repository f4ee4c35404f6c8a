import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  computed,
  effect,
  inject,
  input,
  output,
  signal,
  untracked,
} from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon } from '../../../ui-kit';
import { LocalDBPlayer, type DBPlayer, type SearchPlayer, DbPlayerTagsComponent } from '../../../players';
import type { ImportPlayer, ImportRow } from './import-rows';
import { ImportPlayerLinkCellComponent } from './import-player-link-cell.component';
import type { PlayerRecordLookup } from './player-link';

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

/** Rows drawn at once; longer imports draw the rest in steps of this size, one per frame. */
export const REVIEW_ROWS_PER_FRAME = 100;

const nextFrame = (run: () => void): (() => void) => {
  if (typeof requestAnimationFrame === 'function') {
    const id = requestAnimationFrame(run);
    return () => cancelAnimationFrame(id);
  }
  const id = setTimeout(run, 16);
  return () => clearTimeout(id);
};

/** One line per import row: include box, players with their links, and the row's issues. */
@Component({
  selector: 'app-import-review-table',
  imports: [DbPlayerTagsComponent, ImportPlayerLinkCellComponent, TranslatePipe, ZelIcon],
  host: { '[class.team-names]': "entryType() === 'team_name'" },
  template: `
    <div class="review-head" role="row">
      <span></span>
      <span>{{ 'CHECK_IN-IMPORT_DIALOG-REVIEW_HEAD-NAME' | translate }}</span>
      @if (entryType() !== 'team_name') {
        <span>{{ 'CHECK_IN-IMPORT_DIALOG-REVIEW_HEAD-LINK' | translate }}</span>
      }
    </div>
    @for (row of shownRows(); track row.key) {
      <div class="import-row" role="row" [class.excluded]="!row.include" [attr.data-row]="row.key">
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
    }
  `,
  styles: `
    :host {
      display: block;
      max-height: 50vh;
      overflow: auto;
      --review-columns: 32px minmax(0, 1fr) minmax(0, 1fr);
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
      position: sticky;
      top: 0;
      z-index: 1;
      font-weight: bold;
      background: var(--background-bg-cards, #fff);
    }
    .import-row {
      border-top: 1px solid var(--border-border-default, #ddd);
      /* Rows out of view are neither laid out nor painted: long imports stay quick. */
      content-visibility: auto;
      contain-intrinsic-size: auto 45px;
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
      background: var(--accent-warning-light, #fff3cd);
      color: var(--foreground-fg-default, #333);
    }
    .issue-chip.blocking {
      background: var(--accent-error-light, #fde2e1);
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
  /** How many rows are drawn: the first ones at once, the rest over the following frames. */
  private readonly shownCount = signal(REVIEW_ROWS_PER_FRAME);
  protected readonly shownRows = computed(() => this.rows().slice(0, this.shownCount()));
  private cancelStep: (() => void) | undefined;

  constructor() {
    effect(() => {
      const total = this.rows().length;
      untracked(() => this.drawUpTo(total));
    });
    inject(DestroyRef).onDestroy(() => this.cancelStep?.());
  }

  private drawUpTo(total: number): void {
    this.cancelStep?.();
    this.cancelStep = undefined;
    if (this.shownCount() >= total) return;
    this.cancelStep = nextFrame(() => {
      this.cancelStep = undefined;
      this.shownCount.update((n) => n + REVIEW_ROWS_PER_FRAME);
      this.drawUpTo(total);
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
