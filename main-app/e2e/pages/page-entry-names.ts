// The browser test pages' entry names: each entry's name as text, read from the page's tournament,
// wherever the kit draws a name.
import { Component, inject, input, viewChild } from '@angular/core';

import { TournamentServiceBase } from '../../storage';
import { type EntryNameIds, type EntryNameTemplateHost, ZelEntryNameTemplate } from '../../ui-kit';

/** The entries' names as text, joined by " / ". */
@Component({ selector: 'zel-page-entry-name', template: '{{ name() }}' })
class PageEntryName {
  readonly entryId = input<EntryNameIds>();
  private readonly tournament = inject(TournamentServiceBase);
  protected name(): string {
    const id = this.entryId();
    const ids = typeof id === 'string' ? [id] : (id ?? []).filter((one): one is string => !!one);
    return ids
      .map((one) => this.tournament.reader.entryOrNullById(one))
      .map((entry) => (entry ? `${entry.firstName} ${entry.lastName}` : ''))
      .join(' / ');
  }
}

/** Holds the pages' entry-name template (provideEntryNameTemplate(PageEntryNames)). */
@Component({
  imports: [PageEntryName, ZelEntryNameTemplate],
  template: `<ng-template zelEntryNameTemplate let-name
    ><zel-page-entry-name [entryId]="name.entryId()"
  /></ng-template>`,
})
export class PageEntryNames implements EntryNameTemplateHost {
  readonly nameTemplate = viewChild.required(ZelEntryNameTemplate);
}
