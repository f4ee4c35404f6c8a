import { ChangeDetectionStrategy, Component, viewChild } from '@angular/core';

import type { Match } from '@zel/engine';
import { type EntryNameTemplateHost, ZelEntryNameTemplate } from '../../../ui-kit';
import { EntryNameComponent } from './entry-name.component';

/** The organiser's entry names wherever the kit draws one: the full name with its menu. */
@Component({
  selector: 'app-entry-name-template',
  imports: [EntryNameComponent, ZelEntryNameTemplate],
  template: `
    <ng-template zelEntryNameTemplate let-name>
      <app-entry-name
        [entryId]="name.entryId()"
        [vertical]="name.vertical()"
        [align]="name.align()"
        [entryFeeEnabled]="name.entryFeeEnabled()"
        [disciplineId]="name.disciplineId()"
        [match]="asMatch(name.match())"
      />
    </ng-template>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EntryNameTemplateComponent implements EntryNameTemplateHost {
  readonly nameTemplate = viewChild.required(ZelEntryNameTemplate);
  /** The kit hands on the match it was given: the places that draw names give matches. */
  protected asMatch(match: unknown): Match | undefined {
    return match as Match | undefined;
  }
}
