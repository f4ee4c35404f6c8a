import { ChangeDetectionStrategy, Component, effect, inject } from '@angular/core';
import { MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import {
  DbPlayerSearchService,
  SearchFieldComponent,
  SearchModel,
  limitSearchItems,
  type SearchFieldSelection,
  type PlayerRef,
  type SearchPlayer,
} from '../../../players';
import { ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader } from '../../../ui-kit';

/** Picks a player of the databases to link; closes with its source and id, or with nothing. */
@Component({
  selector: 'app-link-player-dialog',
  imports: [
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
      <zel-dialog-content class="link-content">
        <app-search-field [model]="model" (selected)="choose($event)" (back)="dialogRef.close()" />
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button class="cancel" [label]="'COMMON-BTN-CANCEL' | translate" (click)="dialogRef.close()" />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .link-content {
      min-height: 380px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class LinkPlayerDialogComponent {
  protected readonly dialogRef = inject(MatDialogRef<LinkPlayerDialogComponent, PlayerRef>);
  private readonly search = inject(DbPlayerSearchService);
  readonly model = new SearchModel();

  constructor() {
    this.model.placeholder.set('PLAYER_DB-FORM_LABEL-SEARCH_PLAYERS');
    effect(() => {
      const source = this.search.source();
      // A link names a federation record: the user's own players are not offered.
      const federationOnly = {
        id: source.id,
        search: (query: string) => {
          const result = source.search(query);
          return { ...result, items: result.items.filter((i) => (i.data as SearchPlayer).source !== 'local') };
        },
      };
      this.model.setSources([limitSearchItems(federationOnly, 5)]);
      this.model.loading.set(!this.search.everLoaded());
    });
  }

  /** A chosen player closes the dialog with its source and id. */
  choose(selection: SearchFieldSelection): void {
    if (selection.item.renderer !== 'db-player') return;
    const player = selection.item.data as SearchPlayer;
    if (!player.source) return;
    this.dialogRef.close({ source: player.source, _id: player._id });
  }
}
