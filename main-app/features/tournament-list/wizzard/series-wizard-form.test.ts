import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { TranslateService } from '@ngx-translate/core';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import type { EngineRecord } from '@zel/engine';

import { AppConfigService, ZEL_APP_CONFIG, ZEL_BUILD_INFO, type ZelAppConfig } from '../../../shell';
import { TournamentDbService, TournamentService } from '../../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../../storage/testing';
import { SeriesWizardForm } from './series-wizard-form';

const T = 'zel:wizardFormTou1';

let service: TournamentService;
let form: SeriesWizardForm;
let navigate: ReturnType<typeof vi.fn>;

beforeAll(loadTestEngine);

beforeEach(async () => {
  freshIndexedDb();
  storageProviders();
  navigate = vi.fn(async () => true);
  TestBed.configureTestingModule({
    providers: [
      { provide: Router, useValue: { url: '/', events: new Subject(), navigate, navigateByUrl: navigate } },
      {
        provide: TranslateService,
        useValue: { instant: (key: string) => (key === 'COMMON-PRELIMINARY_ROUND' ? 'Vorrunde' : key) },
      },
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
  service = TestBed.inject(TournamentService);
  form = TestBed.inject(SeriesWizardForm);
  await service.newTournament({ id: T, wizzard: 'ravk-challenger' });
});

afterEach(async () => {
  await service.destroy();
  await TestBed.inject(TournamentDbService).close();
});

const tournament = () => service.reader.tournamentById(service.manager.tournamentId) as EngineRecord;
const disciplines = () => service.reader.disciplinesByTournament(service.manager.tournamentId) as EngineRecord[];
const limits = () => form.disciplines.controls.map((d) => d.controls.maxNumEntries.value);

/** A named challenger on the given courts, with the user's changes flagged. */
function fill(name: string, courts: number): void {
  form.infoForm.patchValue({ name, numTablesPlanned: courts });
  form.infoForm.markAsDirty();
}

describe('SeriesWizardForm', () => {
  it('starts with one open doubles discipline on 2 courts', () => {
    form.init();
    expect(form.infoForm.getRawValue()).toMatchObject({ id: T, name: '', numTablesPlanned: 2 });
    expect(form.infoForm.controls.startTime.value).toMatch(/^\d{4}-\d\d-\d\dT/);
    expect(form.disciplines.getRawValue()).toEqual([
      { _id: null, stageId: null, mode: 'swiss', category: '-', gender: 'open', entryType: 'byp', maxNumEntries: 12 },
    ]);
    expect(form.infoForm.valid).toBe(false);
  });

  it('raises every limit with the courts and sets the limit of two disciplines', () => {
    form.init();
    form.infoForm.controls.numTablesPlanned.setValue(8);
    expect(limits()).toEqual([48]);
    form.infoForm.controls.numTablesPlanned.setValue(9);
    expect(limits()).toEqual([50]);
    form.infoForm.controls.numTablesPlanned.setValue(8);
    form.disciplineForm.controls.numDisciplines.setValue(2);
    expect(limits()).toEqual([32, 32]);
    expect(form.maxNumEntries).toBe(32);
  });

  it('stores a mixed seniors discipline as doubles with the fixed swiss settings, and reads it back', async () => {
    form.init();
    fill('Challenger', 8);
    // The date picker writes a date object.
    form.infoForm.controls.startTime.setValue(new Date('2027-05-02T00:00:00Z') as unknown as string);
    form.disciplineForm.controls.numDisciplines.setValue(2);
    form.disciplines.at(0).patchValue({ gender: 'mixed', category: 'senior', entryType: 'single' });
    form.disciplines.at(1).patchValue({ gender: 'men', category: '-', entryType: 'single' });
    await form.save();

    expect(tournament()).toMatchObject({
      name: 'Challenger',
      startTime: '2027-05-02T00:00:00.000Z',
      numTablesPlanned: 8,
      wizzard: 'ravk-challenger',
      options: {
        multiDisciplineTournament: true,
        disableSingleDisciplineCheckInMode: true,
        matchAnnouncement: 'manual',
        brasquelAppEnabled: false,
      },
    });
    const [mixed, men] = disciplines();
    expect(mixed).toMatchObject({
      name: 'Senioren Mixed',
      shortName: 'SM',
      entryType: 'byp',
      preRegistrationLimit: 32,
      rules: 'normal',
      playerCategoryRestriction: ['senior'],
      requiredPlayerCategories: ['men', 'women'],
      seriesFormat: 'ravk-challenger',
    });
    expect(men).toMatchObject({ name: 'Herren Einzel', shortName: 'HE', entryType: 'single' });
    const stage = service.reader.latestStageOrNullByDiscipline(mixed._id as string) as EngineRecord;
    expect(stage).toMatchObject({ name: 'Vorrunde', tournamentMode: 'swiss' });
    expect(stage['options']).toMatchObject({
      numPlayersPerTeam: 2,
      preDrawMatches: true,
      numRoundsPlanned: 4,
      maxLostMatches: 1,
      byeRating: true,
      matchConfigurations: [{ name: 'Begegnung 1', numPoints: 5, quickEntry: true, draw: false }],
    });

    form.init();
    expect(form.disciplines.getRawValue().map((d) => [d.gender, d.category, d.entryType, d.maxNumEntries])).toEqual([
      ['mixed', 'senior', 'byp', 32],
      ['men', '-', 'single', 32],
    ]);
    expect(form.disciplineForm.controls.numDisciplines.value).toBe(2);
  });

  it('deletes the stored discipline that no form carries, also with equal counts', async () => {
    form.init();
    fill('Challenger', 4);
    await form.save();
    const [before] = disciplines();
    form.reset();
    fill('Challenger', 4);
    form.disciplines.at(0).patchValue({ gender: 'women' });
    await form.save();
    const after = disciplines();
    expect(after).toHaveLength(1);
    expect(after[0]._id).not.toBe(before._id);
    expect(after[0]['name']).toBe('Damen Doppel');
  });

  it('keeps the options the wizard does not show once the tournament left planning', async () => {
    form.init();
    fill('Challenger', 4);
    await form.save();
    await service.manager.prepareForCheckIn(4);
    await service.manager.updateTournamentSettings({
      brasquelAppEnabled: true,
      appCheckInAllowed: true,
      matchAnnouncement: 'automatic',
      longMatchIndicatorThreshold: 20,
    });
    form.init();
    expect(form.infoForm.controls.numTablesPlanned.disabled).toBe(true);
    form.infoForm.patchValue({ name: 'Renamed', shareOnResultPage: true });
    form.infoForm.markAsDirty();
    await form.save();
    expect(tournament()).toMatchObject({
      name: 'Renamed',
      numTablesPlanned: 4,
      options: {
        shareOnResultPage: true,
        brasquelAppEnabled: true,
        appCheckInAllowed: true,
        matchAnnouncement: 'automatic',
        longMatchIndicatorThreshold: 20,
      },
    });
  });

  it('goes to check-in only when valid, and then opens the entries', async () => {
    form.init();
    await form.gotoCheckIn();
    expect(tournament()['state']).toBe('planned');
    fill('Challenger', 8);
    await form.gotoCheckIn();
    expect(tournament()['state']).toBe('check-in');
    expect(service.reader.courtsByTournament(T) as unknown[]).toHaveLength(8);
    expect(navigate).toHaveBeenCalled();
  });

  it('locks the disciplines in check-in once there are entries', async () => {
    form.init();
    fill('Challenger', 4);
    form.disciplines.at(0).patchValue({ entryType: 'single' });
    await form.save();
    await service.manager.prepareForCheckIn(4);
    form.init();
    expect(form.disciplineForm.enabled).toBe(true);
    const [stored] = disciplines();
    await service.manager.addEntriesToDiscipline(
      [{ _id: 'p1', type: 'player', firstName: 'A', lastName: 'B' }],
      stored._id as string,
    );
    form.init();
    expect(form.disciplineForm.disabled).toBe(true);
  });
});
