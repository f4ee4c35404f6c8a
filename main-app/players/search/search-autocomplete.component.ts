// A single text field with a result overlay for choosing one player.
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  effect,
  inject,
  input,
  output,
  signal,
  untracked,
} from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon, ZelLengthError, ZelLengthLimit } from '../../ui-kit';
import { SearchPlayer } from '../data';
import { DbPlayerSearchService, NO_DATABASE_COMMAND_ID } from './db-player-search.service';
import { NoPartnerSearchItem } from './search-items';
import { SearchListComponent } from './search-list.component';
import { SearchModel, handleSearchKey } from './search-model';
import { createSearchSource, withFixedSearchItems } from './search-sources';
import type { FixedSearchItem, SearchItem, SearchRow } from './search-types';

@Component({
  selector: 'app-search-autocomplete',
  imports: [SearchListComponent, TranslatePipe, ZelIcon, ZelLengthError, ZelLengthLimit],
  host: { class: 'app-search-autocomplete', '[class]': 'size()', '(document:mousedown)': 'onDocumentPointer($event)' },
  template: `
    <label class="autocomplete-field">
      @if (label()) {
        <span class="autocomplete-label">{{ label() | translate }}</span>
      }
      <input
        #input
        class="autocomplete-input"
        type="text"
        zelLengthLimit="200"
        #textLimit="zelLengthLimit"
        autocomplete="off"
        spellcheck="false"
        [value]="text()"
        (input)="onInput(input.value)"
        (focus)="openOverlay()"
        (blur)="onBlur()"
        (keydown)="onKey($event)"
      />
      <zel-length-error [limit]="textLimit" />
      @if (text()) {
        <button
          type="button"
          class="autocomplete-clear"
          data-testid="autocomplete-clear"
          (mousedown)="$event.preventDefault()"
          (click)="clear()"
        >
          <zel-icon icon="close" />
        </button>
      }
    </label>
    @if (open()) {
      <app-search-list
        class="autocomplete-overlay"
        [rows]="model.rows()"
        [selectedRowId]="model.selectedRowId()"
        (rowClicked)="onRowClicked($event)"
      />
    }
  `,
  styles: `
    :host {
      display: block;
      position: relative;
    }
    .autocomplete-field {
      display: flex;
      align-items: center;
      gap: 8px;
      padding: 0 12px;
      height: 40px;
      border-radius: 8px;
      background: var(--background-bg-on-cards);
    }
    :host(.large) .autocomplete-field {
      height: 56px;
      font-size: 18px;
    }
    .autocomplete-label {
      color: var(--foreground-fg-muted);
      font-size: 12px;
    }
    .autocomplete-input {
      flex: 1;
      border: none;
      outline: none;
      background: transparent;
      color: inherit;
      font: inherit;
    }
    .autocomplete-clear {
      display: flex;
      border: none;
      background: none;
      color: inherit;
      cursor: pointer;
    }
    .autocomplete-overlay {
      position: absolute;
      z-index: 30;
      top: calc(100% + 15px);
      left: 0;
      width: 100%;
      max-height: 300px;
      overflow-y: auto;
      border-radius: 8px;
      background: var(--background-bg-cards);
      box-shadow: var(--shadow-overlay);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SearchAutocompleteComponent {
  readonly label = input('');
  readonly value = input('');
  readonly size = input<'large' | 'small'>('large');
  readonly playerDbEnabled = input(true);
  readonly showNN = input(false);
  readonly entryChanged = output<SearchPlayer>();

  readonly model = new SearchModel();
  protected readonly text = signal('');
  protected readonly overlayOpen = signal(false);
  protected readonly open = computed(() => this.playerDbEnabled() && this.overlayOpen());
  private readonly search = inject(DbPlayerSearchService);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);

  constructor() {
    effect(() => {
      const value = this.value();
      untracked(() => {
        if (value !== this.text()) this.onInput(value);
      });
    });
    effect(() => {
      const enabled = this.playerDbEnabled();
      const showNN = this.showNN();
      const source = this.search.source();
      untracked(() => {
        const command = this.search.noDatabaseCommand;
        const noPartner = NoPartnerSearchItem.create();
        const fixed = (item: SearchItem, visibility: FixedSearchItem['visibility']) => ({ item, visibility });
        this.model.setSources([
          enabled
            ? withFixedSearchItems(source, showNN ? [fixed(noPartner, 'empty-query-only')] : [], [
                fixed(command, 'query-only'),
              ])
            : withFixedSearchItems(
                createSearchSource({ id: 'no-db', items: [] }),
                showNN ? [fixed(noPartner, 'always')] : [],
                [fixed(command, 'always')],
              ),
        ]);
      });
    });
  }

  protected onInput(text: string): void {
    this.text.set(text);
    this.model.setQuery(text);
  }

  protected openOverlay(): void {
    this.overlayOpen.set(true);
  }

  protected onBlur(): void {
    if (!this.playerDbEnabled()) this.entryChanged.emit(SearchPlayer.fromString(this.text()));
  }

  protected onKey(event: KeyboardEvent): void {
    this.openOverlay();
    const result = handleSearchKey(event, this.model);
    if (result.kind === 'ignored') return;
    event.preventDefault();
    if (result.kind === 'confirmed') this.commit(result.item);
    else if (result.kind === 'dismissed') this.overlayOpen.set(false);
  }

  protected onRowClicked(row: SearchRow): void {
    if (row.kind === 'item') this.commit(row.item);
  }

  protected clear(): void {
    this.onInput('');
  }

  protected onDocumentPointer(event: MouseEvent): void {
    if (!this.host.nativeElement.contains(event.target as Node)) this.overlayOpen.set(false);
  }

  /** A database player fills the field with its name; the command takes the text; the placeholder item the no-partner entry. */
  commit(item: SearchItem): void {
    if (item.renderer === 'db-player') {
      const player = item.data as SearchPlayer;
      const name = `${player.firstName} ${player.lastName}`;
      this.text.set(name);
      this.model.setQuery(name);
      this.entryChanged.emit(player);
    } else if (item.renderer === 'command' && item.id === NO_DATABASE_COMMAND_ID) {
      this.entryChanged.emit(SearchPlayer.fromString(this.text()));
    } else if (item.renderer === 'pre-registration-no-partner') {
      this.entryChanged.emit(SearchPlayer.fromNoPartner());
    } else return;
    this.overlayOpen.set(false);
  }
}
