import { ChangeDetectionStrategy, Component, input, output, signal } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIconButton } from '../../../ui-kit';
import { type SearchPlayer, SearchAutocompleteComponent } from '../../../players';
import type { ImportPlayer } from './import-rows';

/** The database link of one imported player, with a search to change it. */
@Component({
  selector: 'app-import-player-link-cell',
  imports: [SearchAutocompleteComponent, TranslatePipe, ZelIconButton],
  template: `
    @if (searching()) {
      <div class="search">
        <app-search-autocomplete size="small" [value]="player().raw" (entryChanged)="onChosen($event)" />
        <zel-icon-button
          icon="close"
          size="small"
          label="COMMON-BTN-CLOSE"
          data-testid="link-search-close"
          (click)="searching.set(false)"
        />
      </div>
    } @else {
      @if (player().link?.kind === 'id-not-found') {
        <span class="not-found" data-testid="link-id-not-found">{{
          'CHECK_IN-IMPORT_DIALOG-LINK-ID_NOT_FOUND' | translate: { id: notFoundId() }
        }}</span>
      }
      <zel-icon-button
        icon="edit"
        size="small"
        label="COMMON-BTN-EDIT"
        data-testid="link-edit"
        (click)="searching.set(true)"
      />
      @if (player().link?.kind !== 'unlinked' && player().link) {
        <zel-icon-button
          icon="link_off"
          size="small"
          label="COMMON-BTN-UNLINK"
          data-testid="link-unlink"
          (click)="playerUnlinked.emit()"
        />
      }
    }
  `,
  styles: `
    :host {
      display: flex;
      align-items: center;
      gap: 4px;
    }
    .search {
      display: flex;
      align-items: center;
      gap: 4px;
      min-width: 260px;
    }
    .search app-search-autocomplete {
      flex: 1;
    }
    .not-found {
      color: var(--accent-error);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ImportPlayerLinkCellComponent {
  readonly player = input.required<ImportPlayer>();
  readonly playerLinked = output<SearchPlayer>();
  readonly playerUnlinked = output<void>();
  readonly searching = signal(false);

  protected notFoundId(): string {
    const link = this.player().link;
    return link?.kind === 'id-not-found' ? link.id : '';
  }

  protected onChosen(choice: SearchPlayer): void {
    this.searching.set(false);
    if (choice.type === 'player') this.playerLinked.emit(choice);
    else this.playerUnlinked.emit();
  }
}
