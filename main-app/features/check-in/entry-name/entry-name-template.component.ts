import { ChangeDetectionStrategy, Component, type Signal, viewChild } from '@angular/core';

import type { Match } from '@zel/engine';
import { type EntryNameInputs, type EntryNameTemplateHost, ZelEntryNameTemplate, ZelIcon } from '../../../ui-kit';
import { ALWAYS, ENTRY_NAMES_MARKUP, EntryNameState } from './entry-name-state';

/**
 * The organiser's entry names wherever the kit draws one: the full name with its menu. Drawn by the
 * template itself, without a component per name: a tree or a table draws hundreds at once.
 */
@Component({
  selector: 'app-entry-name-template',
  imports: [ZelEntryNameTemplate, ZelIcon],
  template:
    '<ng-template zelEntryNameTemplate let-name>@let n = stateOf(name);<span [className]="n.holderClass()">' +
    ENTRY_NAMES_MARKUP +
    '</span></ng-template>',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EntryNameTemplateComponent implements EntryNameTemplateHost {
  readonly nameTemplate = viewChild.required(ZelEntryNameTemplate);
  /** Each drawn name's state, made on its first drawing. */
  private readonly states = new WeakMap<EntryNameInputs, EntryNameState>();

  protected stateOf(name: EntryNameInputs): EntryNameState {
    let state = this.states.get(name);
    if (!state) {
      state = new EntryNameState(
        {
          entryId: name.entryId,
          vertical: name.vertical,
          align: name.align,
          interactive: ALWAYS.true,
          // the kit hands on the match it was given: the places that draw names give matches
          match: name.match as Signal<Match | undefined>,
          disciplineId: name.disciplineId,
          numReannouncements: ALWAYS.undefined,
          entryFeeEnabled: name.entryFeeEnabled,
          preRegistration: ALWAYS.false,
          checkIn: ALWAYS.false,
        },
        name.injector,
      );
      this.states.set(name, state);
    }
    return state;
  }
}
