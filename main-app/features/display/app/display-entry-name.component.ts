import { ChangeDetectionStrategy, Component, type Signal, computed, viewChild } from '@angular/core';

import type { Entry } from '@zel/engine';
import { EntryNameService, type NamedEntry } from '../../../players';
import { type EntryNameInputs, type EntryNameTemplateHost, ZelEntryNameTemplate } from '../../../ui-kit';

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

/** One drawn name of a display window: its parts, and the classes of the element that holds them. */
interface DisplayName {
  readonly parts: Signal<Array<{ text: string; classes: string }>>;
  readonly holderClass: Signal<string>;
}

/**
 * The display windows' entry names wherever the kit draws one: no menus, no pointer. Drawn by the
 * template itself, without a component per name (a tree draws hundreds at once); its styles are in
 * the global stylesheet (display-entry-names.css).
 */
@Component({
  selector: 'zel-display-entry-name-template',
  imports: [ZelEntryNameTemplate],
  template: `
    <ng-template zelEntryNameTemplate let-name>
      @let n = nameOf(name);
      <span [className]="n.holderClass()">
        @for (part of n.parts(); track $index) {
          @if (!$first && !name.vertical()) {
            <span class="separator"> / </span>
          }
          <span [className]="part.classes">{{ part.text }}</span>
        }
      </span>
    </ng-template>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisplayEntryNameTemplate implements EntryNameTemplateHost {
  readonly nameTemplate = viewChild.required(ZelEntryNameTemplate);
  /** Each drawn name, made on its first drawing. */
  private readonly names = new WeakMap<EntryNameInputs, DisplayName>();

  protected nameOf(name: EntryNameInputs): DisplayName {
    let shown = this.names.get(name);
    if (!shown) {
      const service = name.injector.get(EntryNameService);
      const signals = computed(() => service.getEntriesSignalsFromIds(name.entryId()));
      shown = {
        parts: computed(() =>
          displayNames(signals().entries()).map(({ text, classes }) => ({
            text,
            classes: classes ? 'name ' + classes : 'name',
          })),
        ),
        holderClass: computed(
          () =>
            'zel-entry-name display-entry-name' +
            (name.vertical() ? ' vertical' : '') +
            (name.align() === 'right' ? ' align-right' : ''),
        ),
      };
      this.names.set(name, shown);
    }
    return shown;
  }
}
