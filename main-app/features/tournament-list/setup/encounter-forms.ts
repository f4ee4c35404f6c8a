// The encounter part of a discipline or tree form: one group per encounter of a match.
import { FormArray, FormControl, FormGroup, Validators, type AbstractControl } from '@angular/forms';

import { NAME_MAX_LENGTH } from '../../../ui-kit';

export interface EncounterValues {
  name: string;
  quickEntry: boolean;
  numPoints: number;
  numSets: number;
  draw: boolean;
}

export type EncounterForm = FormGroup<{
  name: FormControl<string>;
  quickEntry: FormControl<boolean>;
  numPoints: FormControl<number>;
  numSets: FormControl<number>;
  draw: FormControl<boolean>;
}>;

export function createEncounterForm(values: Partial<EncounterValues>): EncounterForm {
  return new FormGroup({
    name: new FormControl(values.name ?? '', { nonNullable: true, validators: Validators.maxLength(NAME_MAX_LENGTH) }),
    quickEntry: new FormControl(values.quickEntry ?? false, { nonNullable: true }),
    numPoints: new FormControl(values.numPoints ?? 1, { nonNullable: true }),
    numSets: new FormControl(values.numSets ?? 1, { nonNullable: true }),
    draw: new FormControl(values.draw ?? false, { nonNullable: true }),
  });
}

/**
 * Adds encounters at the end (copying goals, sets, quick entry and draw of the first, named
 * by `nameOf` with the position counted from 1) or removes them from the end until `count`
 * encounters remain. Returns the encounters added.
 */
export function resizeEncounters(
  encounters: FormArray<EncounterForm>,
  count: number,
  nameOf: (position: number) => string,
): EncounterForm[] {
  const added: EncounterForm[] = [];
  if (!Number.isInteger(count) || count < 1) return added;
  while (encounters.length > count) encounters.removeAt(encounters.length - 1);
  while (encounters.length < count) {
    const first = encounters.at(0)?.getRawValue();
    const encounter = createEncounterForm({
      name: nameOf(encounters.length + 1),
      quickEntry: first?.quickEntry,
      numPoints: first?.numPoints,
      numSets: first?.numSets,
      draw: first?.draw,
    });
    encounters.push(encounter);
    added.push(encounter);
  }
  return added;
}

/** Enables the control while `on` is true and disables it otherwise (only on a change). */
export function enableWhen(control: AbstractControl, on: boolean): void {
  if (on && control.disabled) control.enable();
  if (!on && control.enabled) control.disable();
}
