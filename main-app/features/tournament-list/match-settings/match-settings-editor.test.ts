import { FormArray, FormControl, FormGroup } from '@angular/forms';
import { describe, expect, it } from 'vitest';

import { createEncounterForm, type EncounterForm } from '../setup/encounter-forms';
import { MatchSettingsEditor, matchSettingsSummaryParts, setsOptionLabel } from './match-settings-editor';

function matchForm(encounters = [{ name: 'Match', quickEntry: false, numPoints: 7, numSets: 2, draw: false }]) {
  return new FormGroup({
    hasMatchConfiguration: new FormControl(false, { nonNullable: true }),
    numEncounters: new FormControl(encounters.length, { nonNullable: true }),
    matchConfigurations: new FormArray<EncounterForm>(encounters.map((e) => createEncounterForm(e))),
  });
}

describe('match settings summary', () => {
  it.each([
    [false, false, 1, ['GOALS_TO_WIN 7', 'WINNING_SETS 2', 'ENCOUNTER 1']],
    [true, false, 1, ['QUICK_ENTRY', 'WINNING_SETS 2', 'ENCOUNTER 1']],
    [false, true, 1, ['GOALS_TO_WIN 7', 'ENCOUNTER 1']],
    [true, true, 3, ['QUICK_ENTRY', 'ENCOUNTER 3']],
  ])('quick entry %s, hideSets %s, %i encounters', (quickEntry, hideSets, encounters, parts) => {
    const form = matchForm();
    form.controls.matchConfigurations.at(0).controls.quickEntry.setValue(quickEntry);
    if (encounters > 1) form.patchValue({ hasMatchConfiguration: true, numEncounters: encounters });
    const text = matchSettingsSummaryParts(form, hideSets).map(
      (p) => p.key.replace('TOURNAMENT_SETUP-FORM_SETTINGS_SUMMARY-', '') + (p.params ? ' ' + p.params['number'] : ''),
    );
    expect(text).toEqual(parts);
  });

  it('counts one encounter while several encounters are off', () => {
    const form = matchForm();
    form.patchValue({ numEncounters: 4 });
    expect(matchSettingsSummaryParts(form, true).at(-1)?.params).toEqual({ number: 1 });
  });

  it.each([
    [1, 1],
    [2, 3],
    [3, 5],
    [10, 19],
  ])('labels %i winning sets as %i', (n, label) => expect(setsOptionLabel(n)).toBe(label));
});

describe('MatchSettingsEditor', () => {
  it('adds encounters named Encounter n with the first one settings, and cancel removes them again', () => {
    const form = matchForm();
    const editor = new MatchSettingsEditor(form);
    form.controls.hasMatchConfiguration.setValue(true);
    form.controls.numEncounters.setValue(3);
    expect(form.getRawValue().matchConfigurations).toEqual([
      { name: 'Match', quickEntry: false, numPoints: 7, numSets: 2, draw: false },
      { name: 'Encounter 2', quickEntry: false, numPoints: 7, numSets: 2, draw: false },
      { name: 'Encounter 3', quickEntry: false, numPoints: 7, numSets: 2, draw: false },
    ]);
    editor.cancel();
    expect(form.getRawValue()).toEqual({
      hasMatchConfiguration: false,
      numEncounters: 1,
      matchConfigurations: [{ name: 'Match', quickEntry: false, numPoints: 7, numSets: 2, draw: false }],
    });
  });

  it('copies quick entry of the first encounter to all and disables every goals field', () => {
    const form = matchForm();
    const editor = new MatchSettingsEditor(form);
    form.controls.numEncounters.setValue(3);
    form.controls.matchConfigurations.at(0).controls.quickEntry.setValue(true);
    expect(form.controls.matchConfigurations.controls.map((e) => e.controls.quickEntry.value)).toEqual([
      true,
      true,
      true,
    ]);
    expect(form.controls.matchConfigurations.controls.map((e) => e.controls.numPoints.disabled)).toEqual([
      true,
      true,
      true,
    ]);
    // Each encounter follows its own quick entry.
    form.controls.matchConfigurations.at(2).controls.quickEntry.setValue(false);
    expect(form.controls.matchConfigurations.at(2).controls.numPoints.enabled).toBe(true);
    editor.destroy();
  });

  it('resets changed values of encounters present at opening', () => {
    const form = matchForm([
      { name: 'A', quickEntry: true, numPoints: 5, numSets: 1, draw: false },
      { name: 'B', quickEntry: true, numPoints: 5, numSets: 1, draw: true },
    ]);
    form.controls.hasMatchConfiguration.setValue(true);
    const editor = new MatchSettingsEditor(form);
    expect(form.controls.matchConfigurations.at(1).controls.numPoints.disabled).toBe(true);
    form.controls.matchConfigurations.at(1).patchValue({ name: 'Changed', quickEntry: false, numPoints: 11 });
    form.controls.numEncounters.setValue(1);
    editor.reset();
    expect(form.getRawValue().matchConfigurations.map((e) => e.name)).toEqual(['A', 'B']);
    expect(form.getRawValue().matchConfigurations[1]).toEqual({
      name: 'B',
      quickEntry: true,
      numPoints: 5,
      numSets: 1,
      draw: true,
    });
    expect(form.controls.hasMatchConfiguration.value).toBe(true);
    editor.destroy();
  });

  it('keeps the edits when the dialog closes by other means', () => {
    const form = matchForm();
    const editor = new MatchSettingsEditor(form);
    form.controls.matchConfigurations.at(0).controls.numPoints.setValue(3);
    editor.destroy();
    expect(form.controls.matchConfigurations.at(0).controls.numPoints.value).toBe(3);
  });
});
