import { ChangeDetectionStrategy, Component, Injector, ViewEncapsulation, inject, input } from '@angular/core';

import type { DisciplineId, Match } from '@zel/engine';
import { ZelIcon } from '../../../ui-kit';
import { ENTRY_NAMES_MARKUP, type EntryIdInput, EntryNameState } from './entry-name-state';

/**
 * Entry names with their pause, deactivation, payment and mark state; a click opens the entry menu.
 * Its styles are in the global stylesheet (entry-names.css): the window's entry-name template draws
 * the same markup without this component.
 */
@Component({
  selector: 'app-entry-name',
  imports: [ZelIcon],
  host: {
    class: 'entry-names',
    '[class.vertical]': 'vertical()',
    '[class.align-right]': "align() === 'right'",
  },
  template: '@let n = state;' + ENTRY_NAMES_MARKUP,
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EntryNameComponent {
  readonly entryId = input<EntryIdInput>(undefined);
  readonly vertical = input(false);
  readonly align = input<'left' | 'right'>('left');
  readonly interactive = input(true);
  readonly match = input<Match | undefined>(undefined);
  readonly disciplineId = input<DisciplineId | undefined>(undefined);
  readonly numReannouncements = input<number | undefined>(undefined);
  readonly entryFeeEnabled = input(false);
  readonly preRegistration = input(false);
  readonly checkIn = input(false);

  protected readonly state = new EntryNameState(this, inject(Injector));
}
