import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { FormArray, FormControl, FormGroup } from '@angular/forms';
import { MatDialog } from '@angular/material/dialog';
import { readFileSync } from 'node:fs';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { AppConfigService, ZEL_APP_CONFIG, ZEL_BUILD_INFO, type ZelAppConfig } from '../../../shell';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { createEncounterForm, type EncounterForm } from '../setup/encounter-forms';
import { MatchSettingsSummaryComponent } from './match-settings-summary.component';

const setupTexts = (lang: string) => JSON.parse(readFileSync(`../i18n/tournament-setup/${lang}.json`, 'utf8'));

function matchForm() {
  return new FormGroup({
    hasMatchConfiguration: new FormControl(false, { nonNullable: true }),
    numEncounters: new FormControl(1, { nonNullable: true }),
    matchConfigurations: new FormArray<EncounterForm>([
      createEncounterForm({ name: 'Match', quickEntry: false, numPoints: 7, numSets: 1, draw: false }),
    ]),
  });
}

@Component({
  imports: [MatchSettingsSummaryComponent],
  template: '<app-match-settings-summary [form]="form()" />',
})
class Host {
  readonly form = signal(matchForm());
}

let hideSets = false;

beforeEach(() => {
  TestBed.configureTestingModule({
    providers: [
      provideKitTesting(),
      {
        provide: ZEL_APP_CONFIG,
        useFactory: () => ({ sport: 'table_soccer', modes: [], featureFlags: { hideSets } }) as unknown as ZelAppConfig,
      },
      { provide: ZEL_BUILD_INFO, useValue: { buildNumber: 9, buildTime: '2026-12-16T08:00:00Z', version: '3.0.0' } },
      AppConfigService,
    ],
  });
  useKitTexts({ en: setupTexts('en'), de: setupTexts('de') });
});

afterEach(() => {
  TestBed.inject(MatDialog).closeAll();
  hideSets = false;
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 30));
const overlay = () => document.querySelector('.cdk-overlay-container') as HTMLElement;

async function render() {
  const fixture = TestBed.createComponent(Host);
  await fixture.whenStable();
  const text = () => (fixture.nativeElement as HTMLElement).querySelector('[data-testid="summary-text"]')?.textContent;
  return { fixture, form: fixture.componentInstance.form(), text };
}

describe('match settings summary and dialog', () => {
  it('describes the settings and follows the changes', async () => {
    const { fixture, form, text } = await render();
    expect(text()).toBe('7 goals to win - 1 winning set - 1 encounter');
    form.patchValue({ hasMatchConfiguration: true, numEncounters: 3 });
    form.controls.matchConfigurations.at(0).controls.quickEntry.setValue(true);
    await settle();
    await fixture.whenStable();
    expect(text()).toBe('Quick entry - 1 winning set - 3 encounters');
  });

  it('opens the dialog on the caller form: new encounters are added, cancel removes them', async () => {
    const { fixture, form } = await render();
    (fixture.nativeElement as HTMLElement)
      .querySelector<HTMLElement>('[data-testid="match-settings-summary"]')!
      .click();
    await fixture.whenStable();
    expect(overlay().querySelector('[data-testid="sets"]')).not.toBeNull();
    form.controls.hasMatchConfiguration.setValue(true);
    form.controls.numEncounters.setValue(3);
    await fixture.whenStable();
    TestBed.inject(MatDialog).openDialogs[0].componentRef!.changeDetectorRef.detectChanges();
    expect(overlay().querySelectorAll('[data-testid="encounter"]')).toHaveLength(3);
    expect(form.getRawValue().matchConfigurations.map((e) => e.name)).toEqual(['Match', 'Encounter 2', 'Encounter 3']);
    overlay().querySelector<HTMLElement>('[data-testid="cancel"] button')!.click();
    await fixture.whenStable();
    expect(form.getRawValue().matchConfigurations.map((e) => e.name)).toEqual(['Match']);
    expect(form.controls.hasMatchConfiguration.value).toBe(false);
  });

  it('keeps the edits when the dialog closes by its header', async () => {
    const { fixture, form } = await render();
    (fixture.nativeElement as HTMLElement)
      .querySelector<HTMLElement>('[data-testid="match-settings-summary"]')!
      .click();
    await fixture.whenStable();
    form.controls.matchConfigurations.at(0).controls.numPoints.setValue(9);
    overlay().querySelector<HTMLElement>('zel-dialog-header .close-btn button, zel-dialog-header .close-btn')!.click();
    await fixture.whenStable();
    expect(TestBed.inject(MatDialog).openDialogs).toHaveLength(0);
    expect(form.controls.matchConfigurations.at(0).controls.numPoints.value).toBe(9);
  });

  it('with hideSets shows two parts and no sets selector', async () => {
    hideSets = true;
    const { fixture, text } = await render();
    expect(text()).toBe('7 goals to win - 1 encounter');
    (fixture.nativeElement as HTMLElement)
      .querySelector<HTMLElement>('[data-testid="match-settings-summary"]')!
      .click();
    await fixture.whenStable();
    expect(overlay().querySelector('[data-testid="sets"]')).toBeNull();
    expect(overlay().querySelector('[data-testid="goals"]')).not.toBeNull();
  });
});
