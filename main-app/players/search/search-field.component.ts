// The large keyboard-driven search box: the model's query in a text input, its
// rows in a result list, the selected player's details beside them.
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  effect,
  inject,
  input,
  output,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon, ZelLengthError, ZelLengthLimit } from '../../ui-kit';
import type { SearchPlayer } from '../data';
import { DbPlayerDetailsComponent } from './db-player-details.component';
import { SearchListComponent } from './search-list.component';
import { SearchModel, handleSearchKey } from './search-model';
import type { SearchItem, SearchRow } from './search-types';

/** How long the box shakes for a raised error, in milliseconds. */
export const SEARCH_FIELD_SHAKE_MS = 375;

export interface SearchFieldSelection {
  query: string;
  item: SearchItem;
}

@Component({
  selector: 'app-search-field',
  imports: [DbPlayerDetailsComponent, SearchListComponent, TranslatePipe, ZelIcon, ZelLengthError, ZelLengthLimit],
  host: {
    class: 'app-search-field',
    '(document:mousedown)': 'onDocumentPointer($event)',
  },
  template: `
    <div
      #panel
      class="search-field-panel"
      [class.shake]="shaking()"
      [class.offset]="model().headerEnabled() && !model().header()"
      [class.open]="model().panelOpen()"
      (mousedown)="onPanelPointer($event)"
      (keydown)="onPanelKey($event)"
    >
      @if (model().headerEnabled() && model().header()) {
        <div class="search-field-header">{{ model().header()! | translate }}</div>
      }
      <div class="search-field-row">
        <button
          type="button"
          class="search-field-icon"
          [disabled]="model().icon() === 'search'"
          (click)="back.emit()"
          data-testid="search-field-back"
        >
          <zel-icon [icon]="model().icon()" />
        </button>
        <input
          #input
          class="search-field-input"
          type="text"
          zelLengthLimit="200"
          #queryLimit="zelLengthLimit"
          autocomplete="off"
          autocorrect="off"
          autocapitalize="off"
          spellcheck="false"
          [value]="model().query()"
          [disabled]="model().loading()"
          [placeholder]="model().placeholder() ? (model().placeholder() | translate) : ''"
          (input)="model().setQuery(input.value)"
          (keydown)="onKey($event)"
          (focus)="model().hasFocus.set(true)"
        />
      </div>
      <zel-length-error [limit]="queryLimit" />
      @if (model().panelOpen()) {
        <div class="search-field-results">
          <app-search-list
            class="search-field-list"
            [rows]="model().rows()"
            [selectedRowId]="model().selectedRowId()"
            (rowClicked)="onRowClicked($event)"
          />
          @if (model().detailsItem(); as details) {
            <!-- loaded apart: the pane reads the player database, whose records use this folder -->
            @defer (on immediate) {
              <app-db-player-details
                class="search-field-details"
                [selection]="asPlayerItem(details)"
                [showExistingPlayerWarning]="showExistingPlayerWarning()"
              />
            }
          }
        </div>
        <div class="search-field-footer">
          <span class="search-field-hint"
            ><zel-icon icon="arrow_downward" /><zel-icon icon="arrow_upward" /> Navigate</span
          >
          <span class="search-field-hint"><zel-icon icon="keyboard_return" /> Select</span>
          <span class="search-field-hint"><span class="search-field-key">Esc</span> Dismiss</span>
        </div>
      }
      @if (model().error(); as error) {
        <div class="search-field-error" role="alert">{{ error.messageKey | translate: error.params }}</div>
      }
    </div>
  `,
  styles: `
    :host {
      display: block;
      position: relative;
      height: 115px;
      max-width: 640px;
    }
    .search-field-panel {
      position: absolute;
      top: 0;
      left: 0;
      right: 0;
      z-index: 10;
      max-width: 640px;
      border-radius: 12px;
      background: var(--background-bg-cards);
      box-shadow: var(--shadow-panel);
      color: var(--foreground-fg-default);
    }
    .search-field-panel.offset {
      top: 32px;
    }
    .search-field-panel.open {
      box-shadow: var(--shadow-overlay);
    }
    .search-field-header {
      height: 32px;
      line-height: 32px;
      padding: 0 16px;
      font-size: 12px;
      text-transform: uppercase;
      color: var(--foreground-fg-muted);
    }
    .search-field-row {
      display: flex;
      align-items: center;
      gap: 8px;
      height: 56px;
      padding: 0 12px;
    }
    .search-field-icon {
      display: flex;
      border: none;
      background: none;
      color: inherit;
      cursor: pointer;
      padding: 4px;
    }
    .search-field-icon:disabled {
      cursor: default;
      color: var(--foreground-fg-muted);
    }
    .search-field-input {
      flex: 1;
      border: none;
      outline: none;
      background: transparent;
      color: inherit;
      font: inherit;
      font-size: 20px;
    }
    .search-field-results {
      display: flex;
      border-top: 1px solid var(--foreground-fg-lines);
      max-height: 360px;
    }
    .search-field-list {
      flex: 1;
      padding: 4px;
    }
    .search-field-details {
      width: 280px;
      border-left: 1px solid var(--foreground-fg-lines);
      overflow-y: auto;
    }
    .search-field-footer {
      display: flex;
      gap: 16px;
      padding: 8px 16px;
      border-top: 1px solid var(--foreground-fg-lines);
      font-size: 12px;
      color: var(--foreground-fg-muted);
    }
    .search-field-hint {
      display: flex;
      align-items: center;
      gap: 2px;
    }
    .search-field-hint zel-icon {
      font-size: 16px;
    }
    .search-field-key {
      font-size: 11px;
      border: 1px solid var(--foreground-fg-muted-light);
      border-radius: 4px;
      padding: 0 4px;
    }
    .search-field-error {
      padding: 8px 16px 12px;
      color: var(--accent-error);
    }
    .shake {
      animation: search-field-shake 375ms ease-in-out;
    }
    @keyframes search-field-shake {
      0%,
      100% {
        transform: translateX(0);
      }
      20%,
      60% {
        transform: translateX(-8px);
      }
      40%,
      80% {
        transform: translateX(8px);
      }
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SearchFieldComponent {
  readonly model = input.required<SearchModel>();
  readonly showExistingPlayerWarning = input(false);
  readonly selected = output<SearchFieldSelection>();
  readonly back = output<void>();

  protected readonly shaking = signal(false);
  private readonly inputRef = viewChild.required<ElementRef<HTMLInputElement>>('input');
  private readonly panelRef = viewChild.required<ElementRef<HTMLElement>>('panel');
  private shakeTimer: ReturnType<typeof setTimeout> | undefined;

  constructor() {
    let lastPulse: number | undefined;
    effect(() => {
      const pulse = this.model().errorPulse();
      if (lastPulse !== undefined && pulse > lastPulse) untracked(() => this.shake());
      lastPulse = pulse;
    });
    inject(DestroyRef).onDestroy(() => clearTimeout(this.shakeTimer));
  }

  /** Focuses the text input and marks the box as focused. */
  focus(): void {
    this.inputRef().nativeElement.focus();
    this.model().hasFocus.set(true);
  }

  protected onKey(event: KeyboardEvent): void {
    const model = this.model();
    const result = handleSearchKey(event, model);
    if (result.kind === 'ignored') return;
    event.preventDefault();
    event.stopPropagation();
    if (result.kind === 'confirmed') this.selected.emit({ query: model.query(), item: result.item });
    else if (result.kind === 'dismissed') this.back.emit();
  }

  protected onRowClicked(row: SearchRow): void {
    if (row.kind !== 'item') return;
    const model = this.model();
    model.selectRowWhere((r) => r.rowId === row.rowId);
    this.selected.emit({ query: model.query(), item: row.item });
    this.focus();
  }

  /** Items with details are player rows. */
  protected asPlayerItem(item: SearchItem): SearchItem<SearchPlayer> {
    return item as SearchItem<SearchPlayer>;
  }

  protected onPanelPointer(event: MouseEvent): void {
    if (event.target !== this.inputRef().nativeElement) {
      event.preventDefault();
      this.focus();
    }
  }

  protected onPanelKey(event: KeyboardEvent): void {
    if (event.target !== this.inputRef().nativeElement) this.focus();
  }

  protected onDocumentPointer(event: MouseEvent): void {
    if (!this.panelRef().nativeElement.contains(event.target as Node)) this.model().hasFocus.set(false);
  }

  private shake(): void {
    clearTimeout(this.shakeTimer);
    this.shaking.set(false);
    // restart the animation on the next frame when it is still running
    queueMicrotask(() => {
      this.shaking.set(true);
      this.shakeTimer = setTimeout(() => this.shaking.set(false), SEARCH_FIELD_SHAKE_MS);
    });
  }
}
