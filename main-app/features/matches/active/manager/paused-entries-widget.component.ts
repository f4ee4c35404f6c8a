import { ChangeDetectionStrategy, Component, input } from '@angular/core';

import { type Entry } from '@zel/engine';

import { ZelEntryNamePlaceholder, ZelSidebarAccordion } from '../../../../ui-kit';

/** The paused entries. */
@Component({
  selector: 'app-paused-entries-widget',
  imports: [ZelEntryNamePlaceholder, ZelSidebarAccordion],
  template: `
    <zel-sidebar-accordion headline="TOURNAMENT-MANAGER_HEADLINE-PAUSED_ENTRIES">
      @for (entry of entries(); track entry._id) {
        <div class="paused-entry" data-testid="paused-entry"><zel-entry-name-placeholder [entryId]="entry._id" /></div>
      }
    </zel-sidebar-accordion>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PausedEntriesWidgetComponent {
  readonly entries = input.required<Entry[]>();
}
