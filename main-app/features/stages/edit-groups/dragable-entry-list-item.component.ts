import { ChangeDetectionStrategy, Component, input } from '@angular/core';

import { ZelEntryNamePlaceholder, ZelIcon } from '../../../ui-kit';

/** An entry of the group page: drag handle, name and, for poules, its seed number. */
@Component({
  selector: 'app-dragable-entry-list-item',
  imports: [ZelEntryNamePlaceholder, ZelIcon],
  host: { class: 'app-dragable-entry-list-item', '[attr.data-entry-id]': 'entryId()' },
  template: `
    <zel-icon class="handle" icon="drag_indicator" />
    <zel-entry-name-placeholder class="name" [entryId]="entryId()" />
    @if (seedNumber()) {
      <span class="seed">#{{ seedNumber() }}</span>
    }
  `,
  styles: `
    :host {
      display: flex;
      align-items: center;
      gap: 8px;
      padding: 6px 8px;
      cursor: grab;
      background: var(--background-bg-cards, #fff);
    }
    .name {
      flex: 1;
      min-width: 0;
    }
    .seed {
      opacity: 0.6;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DragableEntryListItemComponent {
  readonly entryId = input.required<string>();
  readonly seedNumber = input<number | undefined>(undefined);
}
