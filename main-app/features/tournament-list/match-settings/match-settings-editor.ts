// The form logic of the match settings summary and dialog: the dialog edits the caller's
// form in place and can put it back as it was when the dialog opened.
import type { FormArray, FormControl } from '@angular/forms';
import { Subscription } from 'rxjs';

import { enableWhen, resizeEncounters, type EncounterForm, type EncounterValues } from '../setup/encounter-forms';

/** The controls of a match settings form (a discipline form or a knock-out tree form has them). */
export interface MatchSettingsForm {
  controls: {
    hasMatchConfiguration: FormControl<boolean>;
    numEncounters: FormControl<number>;
    matchConfigurations: FormArray<EncounterForm>;
  };
}

export interface SummaryPart {
  key: string;
  params?: Record<string, unknown>;
}

/** The parts of the one-line summary, joined by " - " once translated. */
export function matchSettingsSummaryParts(form: MatchSettingsForm, hideSets: boolean): SummaryPart[] {
  const c = form.controls;
  const first = c.matchConfigurations.at(0)?.getRawValue();
  const parts: SummaryPart[] = [];
  if (first?.quickEntry) parts.push({ key: 'TOURNAMENT_SETUP-FORM_SETTINGS_SUMMARY-QUICK_ENTRY' });
  else parts.push({ key: 'TOURNAMENT_SETUP-FORM_SETTINGS_SUMMARY-GOALS_TO_WIN', params: { number: first?.numPoints } });
  if (!hideSets)
    parts.push({ key: 'TOURNAMENT_SETUP-FORM_SETTINGS_SUMMARY-WINNING_SETS', params: { number: first?.numSets } });
  parts.push({
    key: 'TOURNAMENT_SETUP-FORM_SETTINGS_SUMMARY-ENCOUNTER',
    params: { number: c.hasMatchConfiguration.value ? c.numEncounters.value : 1 },
  });
  return parts;
}

/** The label of a sets option: n for 1, else 2n − 1 (the sets needed at most). */
export function setsOptionLabel(n: number): number {
  return n === 1 ? 1 : 2 * n - 1;
}

/** An encounter added by the dialog is named "Encounter " and its position. */
export const dialogEncounterName = (position: number) => 'Encounter ' + position;

/**
 * The rules while the dialog is open, and reset. Created on opening (which remembers the
 * state for reset); `destroy` on closing ends the rules and keeps the edits.
 */
export class MatchSettingsEditor {
  private readonly subscriptions = new Subscription();
  private readonly encounterSubscriptions = new Map<EncounterForm, Subscription>();
  private readonly remembered: { hasMatchConfiguration: boolean; numEncounters: number; encounters: EncounterValues[] };

  constructor(private readonly form: MatchSettingsForm) {
    const c = form.controls;
    this.remembered = {
      hasMatchConfiguration: c.hasMatchConfiguration.value,
      numEncounters: c.numEncounters.value,
      encounters: c.matchConfigurations.controls.map((e) => e.getRawValue()),
    };
    for (const encounter of c.matchConfigurations.controls) this.watchEncounter(encounter);
    this.subscriptions.add(
      c.numEncounters.valueChanges.subscribe((count) => {
        const before = new Set(c.matchConfigurations.controls);
        resizeEncounters(c.matchConfigurations, Number(count), dialogEncounterName);
        for (const [encounter, subscription] of this.encounterSubscriptions)
          if (!c.matchConfigurations.controls.includes(encounter)) {
            subscription.unsubscribe();
            this.encounterSubscriptions.delete(encounter);
          }
        for (const encounter of c.matchConfigurations.controls)
          if (!before.has(encounter)) this.watchEncounter(encounter);
      }),
    );
    const first = c.matchConfigurations.at(0);
    if (first)
      this.subscriptions.add(
        first.controls.quickEntry.valueChanges.subscribe((quickEntry) => {
          for (const encounter of c.matchConfigurations.controls.slice(1))
            encounter.controls.quickEntry.setValue(quickEntry);
        }),
      );
  }

  /** Puts the settings back as they were when the dialog opened. */
  reset(): void {
    const c = this.form.controls;
    const { hasMatchConfiguration, numEncounters, encounters } = this.remembered;
    c.numEncounters.setValue(numEncounters);
    encounters.forEach((values, i) => c.matchConfigurations.at(i)?.setValue(values));
    c.hasMatchConfiguration.setValue(hasMatchConfiguration);
  }

  /** Reset, then the dialog closes. */
  cancel(): void {
    this.reset();
    this.destroy();
  }

  destroy(): void {
    this.subscriptions.unsubscribe();
    for (const subscription of this.encounterSubscriptions.values()) subscription.unsubscribe();
    this.encounterSubscriptions.clear();
  }

  private watchEncounter(encounter: EncounterForm): void {
    const apply = () => enableWhen(encounter.controls.numPoints, !encounter.controls.quickEntry.value);
    apply();
    this.encounterSubscriptions.set(encounter, encounter.controls.quickEntry.valueChanges.subscribe(apply));
  }
}
