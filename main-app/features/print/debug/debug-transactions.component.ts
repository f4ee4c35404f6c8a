// The transactions tab: the open tournament's log, newest first, a case-sensitive
// search over each transaction's JSON, its changes, and the reset to any version.
import { ChangeDetectionStrategy, Component, DestroyRef, computed, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';

import { AppLogger, type Transaction } from '@zel/engine';
import { DateFormatService } from '../../../shell';
import { TournamentService } from '../../../storage';

export const TRANSACTION_SEARCH_DELAY_MS = 300;

/** The transactions whose JSON text contains the search text (case-sensitive). */
export function searchTransactions(list: readonly Transaction[], search: string): Transaction[] {
  if (search === '') return [...list];
  return list.filter((t) => JSON.stringify(t).includes(search));
}

@Component({
  selector: 'app-tournament-debug-dialog',
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <div class="tx">
      <section class="list">
        <input
          #searchField
          class="search"
          maxlength="200"
          placeholder="search"
          (change)="commitSearch(searchField.value)"
        />
        @for (t of shown(); track t._id) {
          <button
            type="button"
            class="transaction"
            [class.selected]="t._id === selected()?._id"
            (click)="selected.set(t)"
          >
            <span class="title">[{{ t.number }}] {{ t.name }}</span>
            <span class="time">{{ time(t.timestamp) }}</span>
          </button>
        }
      </section>
      @if (selected(); as t) {
        <section class="selected-transaction">
          <div class="head">
            <strong class="name">{{ t.name }}</strong>
            <button type="button" class="reset" (click)="reset(t)">reset to here</button>
          </div>
          <ol class="changes">
            @for (c of t.changes; track $index) {
              <li>
                <button type="button" class="change" (click)="scrollTo($index)">
                  [{{ $index + 1 }}] {{ c.change }}
                </button>
              </li>
            }
          </ol>
          <div class="details">
            @for (c of t.changes; track $index) {
              <div class="change-detail" [attr.data-change]="$index">
                <h4>[{{ $index + 1 }}] {{ c.change }}</h4>
                <pre>{{ json(c) }}</pre>
              </div>
            }
          </div>
        </section>
      }
    </div>
  `,
  styles: `
    .tx {
      display: flex;
      gap: 12px;
      height: 100%;
      min-height: 0;
    }
    .list {
      width: 40%;
      overflow: auto;
      display: flex;
      flex-direction: column;
      gap: 2px;
    }
    .search {
      padding: 4px 8px;
      margin-bottom: 6px;
    }
    .transaction {
      display: flex;
      justify-content: space-between;
      gap: 8px;
      text-align: left;
      border: 0;
      background: none;
      color: inherit;
      padding: 3px 6px;
      cursor: pointer;
    }
    .transaction.selected {
      background: #8883;
    }
    .time {
      opacity: 0.6;
      white-space: nowrap;
    }
    .selected-transaction {
      flex: 1;
      overflow: auto;
    }
    .head {
      display: flex;
      gap: 12px;
      align-items: center;
    }
    .change {
      border: 0;
      background: none;
      color: inherit;
      cursor: pointer;
      padding: 0;
    }
    pre {
      font-size: 12px;
      white-space: pre-wrap;
      word-break: break-word;
    }
  `,
})
export class DebugTransactionsComponent {
  private readonly logger = AppLogger.get('DebugTransactionsComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly dates = inject(DateFormatService);
  private readonly host = inject(DestroyRef);

  readonly transactions = toSignal(this.tournaments.getTransactions(), { initialValue: [] as Transaction[] });
  readonly search = signal('');
  readonly selected = signal<Transaction | undefined>(undefined);
  readonly shown = computed(() => searchTransactions(this.transactions(), this.search()));
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor() {
    this.host.onDestroy(() => clearTimeout(this.timer));
  }

  /** Takes a committed search text and applies it 300 ms after the last commit. */
  commitSearch(text: string): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.search.set(text), TRANSACTION_SEARCH_DELAY_MS);
  }

  async reset(t: Transaction): Promise<void> {
    this.logger.info('Resetting tournament to version', t.number);
    await this.tournaments.resetTournamentToVersion(t.number);
  }

  scrollTo(index: number): void {
    document
      .querySelector(`app-tournament-debug-dialog [data-change="${index}"]`)
      ?.scrollIntoView({ behavior: 'smooth', block: 'center' });
  }

  time(timestamp: number): string {
    return this.dates.format(timestamp, 'dateTimeSeconds');
  }

  json(value: unknown): string {
    return JSON.stringify(value, null, 2);
  }
}
