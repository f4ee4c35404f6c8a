import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppConfigService, ZEL_APP_CONFIG, ZEL_BUILD_INFO, type ZelAppConfig } from '../../../shell';
import { TournamentDbService, TournamentService } from '../../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../../storage/testing';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { TournamentSetupForm } from '../setup/tournament-setup-form';
import { DisciplineOptionsComponent } from './discipline-options.component';

let service: TournamentService;
let setup: TournamentSetupForm;
beforeAll(loadTestEngine);
beforeEach(async () => {
  freshIndexedDb();
  storageProviders();
  TestBed.configureTestingModule({
    providers: [
      provideKitTesting(),
      { provide: Router, useValue: { url: '/', events: new Subject(), navigate: vi.fn(async () => true) } },
      {
        provide: ZEL_APP_CONFIG,
        useValue: {
          sport: 'table_soccer',
          modes: [],
          defaultStageOptions: {},
          featureFlags: {},
        } as unknown as ZelAppConfig,
      },
      { provide: ZEL_BUILD_INFO, useValue: { buildNumber: 9, buildTime: '2026-12-16T08:00:00Z', version: '3.0.0' } },
      AppConfigService,
    ],
  });
  useKitTexts();
  service = TestBed.inject(TournamentService);
  setup = TestBed.inject(TournamentSetupForm);
  await service.newTournament({ id: 'zel:byeChoice01' });
});
afterEach(async () => {
  await service.destroy();
  await TestBed.inject(TournamentDbService).close();
});

// The bye radio group of a mode that can prevent byes: it shows what the form stores and
// stores the choice as the two flags, both marked as changed.
describe('bye choice of the discipline options', () => {
  it.each([
    ['rating', { byeRating: true, preventByes: false }],
    ['prevent', { byeRating: false, preventByes: true }],
    ['none', { byeRating: false, preventByes: false }],
  ] as const)('choosing %s stores %j', async (choice, stored) => {
    const form = setup.addDiscipline('Singles', 'S');
    form.controls.byeRating.setValue(choice === 'none');
    form.controls.preventByes.setValue(false);
    const fixture = TestBed.createComponent(DisciplineOptionsComponent);
    fixture.componentRef.setInput('form', form);
    fixture.componentRef.setInput('supportsPreventByes', true);
    fixture.detectChanges();
    const radio = (value: string) =>
      Array.from(
        fixture.nativeElement.querySelectorAll('zel-radio-group mat-radio-button') as NodeListOf<HTMLElement>,
      ).filter((button) => button.closest('zel-radio-group')!.querySelectorAll('mat-radio-button').length === 3)[
        ['none', 'rating', 'prevent'].indexOf(value)
      ];
    expect(radio('none')).toBeDefined();
    expect(radio(choice === 'none' ? 'rating' : 'none').querySelector('input')!.checked).toBe(true);
    radio(choice).querySelector('input')!.click();
    fixture.detectChanges();
    expect({ byeRating: form.controls.byeRating.value, preventByes: form.controls.preventByes.value }).toEqual(stored);
    expect(form.controls.byeRating.dirty && form.controls.preventByes.dirty).toBe(true);
  });
});
