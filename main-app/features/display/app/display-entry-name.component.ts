import { ChangeDetectionStrategy, Component, computed, inject, input, viewChild } from '@angular/core';

import type { Entry } from '@zel/engine';
import { EntryNameService, type NamedEntry } from '../../../players';
import { type EntryNameIds, type EntryNameTemplateHost, ZelEntryNameTemplate } from '../../../ui-kit';

/** The public colour classes of a shown name: the team's own colour for all members, else the member's own. */
export function publicColorClasses(entry: Entry, member: Entry | null | undefined): string {
  const source = entry.color && entry.colorPublic ? entry : member?.color && member.colorPublic ? member : null;
  if (!source) return '';
  return 'highlight-font-' + source.color + (source.colorGlow ? ' highlight-glow' : '');
}

/** The names of one or more entries as display windows show them: no menus, no pointer. */
export function displayNames(entries: readonly NamedEntry[]): Array<{ text: string; classes: string }> {
  return entries.flatMap((named) => {
    if (named.players) {
      return named.players.map((member, i) => ({
        text: named.names[i] || '??',
        classes: publicColorClasses(named.data, member),
      }));
    }
    return [{ text: named.names[0] || '??', classes: publicColorClasses(named.data, null) }];
  });
}

/** The entry-name component of display windows. */
@Component({
  selector: 'zel-entry-name',
  host: {
    class: 'zel-entry-name display-entry-name',
    '[class.vertical]': 'vertical()',
    '[class.align-right]': "align() === 'right'",
  },
  template: `
    @for (name of names(); track $index) {
      @if (!$first && !vertical()) {
        <span class="separator"> / </span>
      }
      <span class="name" [class]="'name ' + name.classes">{{ name.text }}</span>
    }
  `,
  styles: `
    :host {
      display: inline-flex;
      flex-wrap: nowrap;
      min-width: 0;
      pointer-events: none;
      overflow: hidden;
      text-overflow: ellipsis;
      white-space: nowrap;
    }
    :host(.vertical) {
      flex-direction: column;
    }
    :host(.align-right) {
      justify-content: flex-end;
      text-align: right;
    }
    .name {
      overflow: hidden;
      text-overflow: ellipsis;
    }
    .separator {
      white-space: pre;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisplayEntryNameComponent {
  readonly entryId = input.required<EntryNameIds>();
  readonly vertical = input(false);
  readonly align = input<'left' | 'right'>('left');

  private readonly service = inject(EntryNameService);
  private readonly signals = computed(() => this.service.getEntriesSignalsFromIds(this.entryId()));
  protected readonly names = computed(() => displayNames(this.signals().entries()));
}

/** The display windows' entry names wherever the kit draws one. */
@Component({
  selector: 'zel-display-entry-name-template',
  imports: [DisplayEntryNameComponent, ZelEntryNameTemplate],
  template: `
    <ng-template zelEntryNameTemplate let-name>
      <zel-entry-name [entryId]="name.entryId()" [vertical]="name.vertical()" [align]="name.align()" />
    </ng-template>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisplayEntryNameTemplate implements EntryNameTemplateHost {
  readonly nameTemplate = viewChild.required(ZelEntryNameTemplate);
}
