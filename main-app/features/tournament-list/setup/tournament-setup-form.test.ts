import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { TranslateService } from '@ngx-translate/core';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import type { DisciplineEntryType, EngineRecord, TournamentModeId } from '@zel/engine';

import { AppConfigService, ZEL_APP_CONFIG, ZEL_BUILD_INFO, type FeatureFlags, type ZelAppConfig } from '../../../shell';
import { TournamentDbService, TournamentService } from '../../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../../storage/testing';
import { MANAGER_NOT_INITIALIZED, TournamentSetupForm, type DisciplineForm } from './tournament-setup-form';

const T = 'zel:setupFormTour1';

/** The English texts the form builds names from. */
const TEXTS: Record<string, string> = {
  'TOURNAMENT_SETUP-DEFAULT_DISCIPLINE_NAME': 'Discipline {num}',
  'TOURNAMENT_SETUP-DEFAULT_DISCIPLINE_SHORT_NAME': 'D{num}',
  'TOURNAMENT_SETUP-DEFAULT_ENCOUNTER_NAME': 'Encounter {num}',
  'COMMON-PRELIMINARY_ROUND': 'Preliminary round',
  'COMMON-ELIMINATION': 'Elimination',
};
const translate = {
  instant: (key: string, params?: Record<string, unknown>) =>
    (TEXTS[key] ?? key).replace(/\{(\w+)\}/g, (_, name: string) => String(params?.[name] ?? '')),
};

let flags: Partial<FeatureFlags>;
let service: TournamentService;
let form: TournamentSetupForm;

/** Stream re-evaluation (10 ms) and the change batch (100 ms) have run. */
const pause = (ms = 40) => new Promise((resolve) => setTimeout(resolve, ms));

beforeAll(loadTestEngine);

beforeEach(async () => {
  freshIndexedDb();
  flags = { publicResultPage: true, forcedLogin: false, syncEnabled: false };
  storageProviders();
  TestBed.configureTestingModule({
    providers: [
      { provide: Router, useValue: { url: '/', events: new Subject(), navigate: vi.fn(async () => true) } },
      { provide: TranslateService, useValue: translate },
      {
        provide: ZEL_APP_CONFIG,
        useFactory: () =>
          ({
            sport: 'table_soccer',
            modes: [],
            defaultStageOptions: {},
            featureFlags: flags,
          }) as unknown as ZelAppConfig,
      },
      { provide: ZEL_BUILD_INFO, useValue: { buildNumber: 9, buildTime: '2026-12-16T08:00:00Z', version: '3.0.0' } },
      AppConfigService,
    ],
  });
  service = TestBed.inject(TournamentService);
  form = TestBed.inject(TournamentSetupForm);
  await service.newTournament({ id: T });
});

afterEach(async () => {
  form.destroy();
  await service.destroy();
  await TestBed.inject(TournamentDbService).close();
});

const tournament = () => service.reader.tournamentById(service.manager.tournamentId) as EngineRecord;
const disciplines = () => service.reader.disciplinesByTournament(service.manager.tournamentId) as EngineRecord[];
const discipline = (i = 0): DisciplineForm => form.disciplines.at(i);

/** A discipline form set to a mode, changed by the user. */
function chooseMode(d: DisciplineForm, mode: string): void {
  d.controls.mode.setValue(mode as TournamentModeId);
  d.markAsDirty();
}

describe('TournamentSetupForm: building and rules', () => {
  it('starts a tournament without disciplines with one default discipline', () => {
    form.init();
    const d = discipline();
    expect(form.disciplines.length).toBe(1);
    expect(d.getRawValue()).toMatchObject({
      name: 'Discipline 1',
      shortName: 'D1',
      entryType: 'single',
      mode: null,
      numEncounters: 1,
      pairingStyle: 'monrad',
      randomizeEntries: true,
    });
    expect(d.getRawValue().matchConfigurations.map((c) => c.name)).toEqual(['Encounter 1']);
    expect(form.infoForm.getRawValue()).toMatchObject({ numTablesPlanned: 1, state: 'planned', id: T });
    // The mode is required.
    expect(form.valid$.value).toBe(false);
    chooseMode(d, 'swiss');
    expect(form.valid$.value).toBe(true);
  });

  it('plans 5 rounds when pre-draw goes on without rounds, and saves none once it is off', () => {
    form.init();
    const d = discipline();
    chooseMode(d, 'swiss');
    d.controls.preDrawMatches.setValue(true);
    expect(d.controls.numRoundsPlanned.value).toBe(5);
    expect(d.controls.numRoundsPlanned.enabled).toBe(true);
    d.controls.numRoundsPlanned.setValue(null);
    expect(d.controls.numRoundsPlanned.hasError('required')).toBe(true);
    d.controls.numRoundsPlanned.setValue(7);
    expect(form.convertToStageOptions(d)).toMatchObject({ preDrawMatches: true, numRoundsPlanned: 7 });
    d.controls.preDrawMatches.setValue(false);
    expect(d.controls.numRoundsPlanned.disabled).toBe(true);
    expect(form.convertToStageOptions(d)).not.toHaveProperty('numRoundsPlanned');
    // A mode without pre-draw saves it off whatever the field says.
    d.controls.preDrawMatches.setValue(true);
    chooseMode(d, 'round_robin');
    expect(form.convertToStageOptions(d)).toMatchObject({ preDrawMatches: false, randomizeEntries: false });
    expect(form.convertToStageOptions(d)).not.toHaveProperty('pairingStyle');
  });

  it.each([
    // mode, entry type before, entry type after, players per team after, draw enabled, bye rating enabled
    ['monster_dyp', 'single', 'monster_dyp', 2, true, false],
    ['whist', 'byp', 'monster_dyp', 2, true, false],
    ['elimination', 'byp', 'byp', 2, false, false],
    ['swiss', 'team_name', 'team_name', 1, true, true],
  ])('choosing %s with entry type %s', (mode, before, after, players, draw, bye) => {
    form.init();
    const d = discipline();
    d.controls.entryType.setValue(before as DisciplineEntryType);
    d.controls.byeRating.setValue(true);
    chooseMode(d, mode);
    expect(d.controls.entryType.value).toBe(after);
    expect(d.controls.numPlayersPerTeam.value).toBe(players);
    expect(d.controls.matchConfigurations.at(0).controls.draw.enabled).toBe(draw);
    expect(d.controls.byeRating.enabled).toBe(bye);
    if (!bye) expect(d.controls.byeRating.value).toBe(false);
  });

  it.each([
    ['byp', 3, false, 2],
    ['byp', 3, true, 3],
    ['byp', 5, true, 2],
    ['dyp', 1, false, 2],
    ['monster_dyp', 4, false, 4],
    ['single', 2, false, 1],
  ])('entry type %s with %i players (triples %s) gives %i', (entryType, current, triples, players) => {
    flags.supportsTriplesEntryType = triples;
    form.init();
    const d = discipline();
    d.controls.entryType.setValue('single');
    d.controls.numPlayersPerTeam.setValue(current);
    d.controls.entryType.setValue(entryType as DisciplineEntryType);
    expect(d.controls.numPlayersPerTeam.value).toBe(players);
  });

  it.each([
    ['swiss', false, ['single', 'byp', 'team_name']],
    ['swiss', true, ['single', 'byp:2', 'byp:3', 'team_name']],
    ['last_one_standing', false, ['single', 'byp', 'team_name', 'monster_dyp']],
    ['monster_dyp', true, ['monster_dyp']],
  ])('offers for %s (triples %s) the entry types %j, never dyp', (mode, triples, values) => {
    const options = TournamentSetupForm.buildEntryTypeOptions(mode, triples);
    expect(options.map((o) => o.radioValue)).toEqual(values);
    if (triples && mode === 'swiss')
      expect(options[2]).toMatchObject({
        label: 'TOURNAMENT_SETUP-ENTRY_TYPE-TRIPLES',
        explanation: 'TOURNAMENT_SETUP-FORM_EXPLANATION-TRIPLES',
      });
    form.init();
    expect(form.getEntryTypeOptions(null)).toEqual([]);
  });

  it('quick entry on the first encounter disables its goals and the close-match fields, and saves no close-match rating', () => {
    form.init();
    const d = discipline();
    chooseMode(d, 'swiss');
    d.controls.useCloseMatchRating.setValue(true);
    const first = d.controls.matchConfigurations.at(0);
    first.controls.quickEntry.setValue(true);
    expect(first.controls.numPoints.disabled).toBe(true);
    for (const field of [
      'useCloseMatchRating',
      'closeMatchDifference',
      'closeMatchPointsWin',
      'closeMatchPointsLoose',
    ] as const)
      expect(d.controls[field].disabled).toBe(true);
    expect(form.convertToStageOptions(d)['useCloseMatchRating']).toBe(false);
    first.controls.quickEntry.setValue(false);
    expect(first.controls.numPoints.enabled).toBe(true);
    expect(form.convertToStageOptions(d)['useCloseMatchRating']).toBe(true);
  });

  it('adds encounters copying the first and removes them from the end; one is saved without match configuration', () => {
    form.init();
    const d = discipline();
    chooseMode(d, 'swiss');
    const first = d.controls.matchConfigurations.at(0);
    first.patchValue({ numPoints: 9, numSets: 2, quickEntry: true, draw: true });
    d.controls.numEncounters.setValue(3);
    expect(d.getRawValue().matchConfigurations).toEqual([
      { name: 'Encounter 1', numPoints: 9, numSets: 2, quickEntry: true, draw: true },
      { name: 'Encounter 2', numPoints: 9, numSets: 2, quickEntry: true, draw: true },
      { name: 'Encounter 3', numPoints: 9, numSets: 2, quickEntry: true, draw: true },
    ]);
    expect((form.convertToStageOptions(d)['matchConfigurations'] as unknown[]).length).toBe(1);
    d.controls.hasMatchConfiguration.setValue(true);
    expect((form.convertToStageOptions(d)['matchConfigurations'] as unknown[]).length).toBe(3);
    d.controls.numEncounters.setValue(2);
    expect(d.getRawValue().matchConfigurations.map((c) => c.name)).toEqual(['Encounter 1', 'Encounter 2']);
  });

  it('adds the buckets a mode lists, with names, codes and colours by position', () => {
    form.init();
    const d = discipline();
    chooseMode(d, 'snake_draw');
    expect(d.getRawValue().bucketCategories).toEqual([
      {
        categoryId: 'snake_draw_bucket',
        buckets: [
          { bucketId: 'sdb_1', name: 'Bucket A', code: 'A', color: 'yellow' },
          { bucketId: 'sdb_2', name: 'Bucket B', code: 'B', color: 'red' },
        ],
      },
    ]);
    chooseMode(d, 'swiss');
    expect(d.getRawValue().bucketCategories).toEqual([]);
  });

  it('cannot switch off the multi-discipline switch with two disciplines', () => {
    form.init();
    expect(form.infoForm.controls.multiDisciplineTournament.enabled).toBe(true);
    form.addDiscipline('Doubles', 'D');
    expect(form.infoForm.controls.multiDisciplineTournament.disabled).toBe(true);
    form.removeDiscipline(1);
    expect(form.infoForm.controls.multiDisciplineTournament.enabled).toBe(true);
  });

  it('shows 1 court for a tournament without a stored number of courts', async () => {
    await service.manager.updateTournament({ numTablesPlanned: 0 });
    form.init();
    expect(form.infoForm.controls.numTablesPlanned.value).toBe(1);
  });

  it('fails to save without an open tournament', async () => {
    form.init();
    await service.destroy();
    await expect(form.saveTournament()).rejects.toThrow(MANAGER_NOT_INITIALIZED);
  });
});

describe('TournamentSetupForm: saving', () => {
  /** Info and one swiss discipline, saved. */
  async function savedSwiss(): Promise<void> {
    form.init();
    form.infoForm.patchValue({ name: 'Cup', numTablesPlanned: 4 });
    form.infoForm.markAsDirty();
    const d = discipline();
    chooseMode(d, 'swiss');
    d.controls.preDrawMatches.setValue(true);
    d.controls.matchConfigurations.at(0).controls.numPoints.setValue(7);
    await form.saveTournament();
  }

  it('writes tournament, discipline and stage, and builds the same form again', async () => {
    await savedSwiss();
    expect(tournament()).toMatchObject({
      name: 'Cup',
      numTablesPlanned: 4,
      state: 'planned',
      options: { matchAnnouncement: 'manual', activeMatchSize: 'normal', disableSingleDisciplineCheckInMode: false },
    });
    const [stored] = disciplines();
    expect(stored).toMatchObject({ name: 'Discipline 1', shortName: 'D1', entryType: 'single' });
    const stage = service.reader.latestStageOrNullByDiscipline(stored._id as string) as EngineRecord;
    expect(stage).toMatchObject({ name: 'Preliminary round', tournamentMode: 'swiss' });
    expect(stage['options']).toMatchObject({ preDrawMatches: true, numRoundsPlanned: 5 });
    expect(discipline().controls.stageId.value).toBe(stage._id);

    form.init();
    expect(form.infoForm.getRawValue()).toMatchObject({ name: 'Cup', numTablesPlanned: 4 });
    expect(discipline().getRawValue()).toMatchObject({
      _id: stored._id,
      stageId: stage._id,
      mode: 'swiss',
      preDrawMatches: true,
      numRoundsPlanned: 5,
    });
    expect(discipline().getRawValue().matchConfigurations[0].numPoints).toBe(7);
  });

  it('counts a never stored tournament with changes as unsaved until its first save, and a stored one never', async () => {
    form.init();
    expect(form.hasUnsavedNewTournament()).toBe(false);
    form.infoForm.controls.name.setValue('Spring Cup');
    form.infoForm.markAsDirty();
    expect(form.hasUnsavedNewTournament()).toBe(true);
    await form.saveTournament();
    expect(form.hasUnsavedNewTournament()).toBe(false);
    form.infoForm.controls.name.setValue('Renamed');
    form.infoForm.markAsDirty();
    // stored once: further changes are the settings page's own business, nothing vanishes
    expect(form.hasUnsavedNewTournament()).toBe(false);
  });

  it('stores the dates of the date picker as texts and reads them back', async () => {
    form.init();
    // The date picker writes date objects into the text fields.
    form.infoForm.controls.startTime.setValue(new Date('2027-04-18T00:00:00Z') as unknown as string);
    form.infoForm.controls.endTime.setValue(new Date('2027-04-19T00:00:00Z') as unknown as string);
    form.infoForm.markAsDirty();
    await form.saveTournament();
    expect(tournament()).toMatchObject({ startTime: '2027-04-18T00:00:00.000Z', endTime: '2027-04-19T00:00:00.000Z' });
    form.init();
    expect(form.infoForm.controls.startTime.value).toBe('2027-04-18T00:00:00.000Z');
  });

  it('creates one stage for all disciplines with a shared preliminary', async () => {
    form.init();
    form.infoForm.patchValue({ sharedPreliminary: true });
    form.infoForm.markAsDirty();
    chooseMode(discipline(), 'swiss');
    const second = form.addDiscipline('Doubles', 'DD', undefined, 'byp', null, 'swiss');
    second.markAsDirty();
    await form.saveTournament();
    const stages = service.reader.stagesByTournament(T) as EngineRecord[];
    expect(stages).toHaveLength(1);
    expect((service.reader.disciplineIdsByStage(stages[0]._id as string) as string[]).sort()).toEqual(
      disciplines()
        .map((d) => d._id)
        .sort(),
    );
  });

  it('opens check-in with the planned number of courts', async () => {
    form.init();
    form.infoForm.patchValue({ numTablesPlanned: 3 });
    form.infoForm.markAsDirty();
    chooseMode(discipline(), 'swiss');
    await expect(form.prepareForCheckIn()).resolves.toBe(T);
    expect(tournament()['state']).toBe('check-in');
    expect(service.reader.courtsByTournament(T) as unknown[]).toHaveLength(3);
  });

  it('locks entry type and mode of a stored discipline with entries', async () => {
    await savedSwiss();
    await service.manager.prepareForCheckIn(4);
    const [stored] = disciplines();
    await service.manager.addEntriesToDiscipline(
      [{ _id: 'p1', type: 'player', firstName: 'A', lastName: 'B' }],
      stored._id as string,
    );
    form.init();
    expect(discipline().controls.entryType.disabled).toBe(true);
    expect(discipline().controls.mode.disabled).toBe(true);
    expect(discipline().controls.numEncounters.enabled).toBe(true);
  });
});

describe('TournamentSetupForm: mends', () => {
  it('keeps every option the pages do not show once the tournament left planning', async () => {
    form.init();
    chooseMode(discipline(), 'swiss');
    await form.saveTournament();
    await service.manager.prepareForCheckIn(2);
    await service.manager.updateTournamentSettings({
      matchAnnouncement: 'automatic',
      activeMatchSize: 'small',
      longMatchIndicatorThreshold: 25,
      disableSingleDisciplineCheckInMode: true,
      automaticallyOpenEntryFeeDialog: true,
    });
    form.init();
    form.infoForm.patchValue({ name: 'Renamed', shareOnResultPage: true });
    form.infoForm.markAsDirty();
    await form.saveTournament();
    expect(tournament()).toMatchObject({
      name: 'Renamed',
      options: {
        shareOnResultPage: true,
        matchAnnouncement: 'automatic',
        activeMatchSize: 'small',
        longMatchIndicatorThreshold: 25,
        disableSingleDisciplineCheckInMode: true,
        automaticallyOpenEntryFeeDialog: true,
      },
    });
  });

  it('keeps the groups of a stage under way and lays only the changed fields over them', async () => {
    form.init();
    chooseMode(discipline(), 'swiss');
    await form.saveTournament();
    const [stored] = disciplines();
    const d = stored._id as string;
    await service.manager.prepareForCheckIn(2);
    const players = [1, 2, 3, 4].map((i) => ({
      _id: `p${i}`,
      type: 'player' as const,
      firstName: 'P',
      lastName: `${i}`,
    }));
    await service.manager.addEntriesToDiscipline(players, d);
    const [stage] = service.reader.stagesByDiscipline(d) as EngineRecord[];
    await service.manager.startStages([stage._id as string]);
    const [group] = service.reader.groupsByStage(stage._id as string) as EngineRecord[];
    // A group setting that the form does not carry.
    await service.manager.updateOptionsForStage(stage._id as string, { maxPlannedRounds: 8 });
    const groupBefore = service.reader.groupById(group._id as string) as EngineRecord;

    form.init();
    discipline().controls.pointsForWin.setValue(3);
    discipline().markAsDirty();
    await form.saveTournament();

    const groupAfter = service.reader.groupById(group._id as string) as EngineRecord;
    expect(groupAfter['tournamentMode']).toBe(groupBefore['tournamentMode']);
    expect(groupBefore['options']).toMatchObject({ maxPlannedRounds: 8 });
    expect(groupAfter['options']).toEqual({ ...(groupBefore['options'] as EngineRecord), pointsForWin: 3 });
    const stageAfter = service.reader.stageById(stage._id as string) as EngineRecord;
    expect(stageAfter['tournamentMode']).toBe('swiss');
    expect(stageAfter['options']).toMatchObject({ pointsForWin: 3 });
  });

  it('moves the settings to the tournament the changed expert id creates, disciplines included', async () => {
    form.init();
    chooseMode(discipline(), 'swiss');
    form.addDiscipline('Doubles', 'DD', undefined, 'byp', null, 'round_robin').markAsDirty();
    await form.saveTournament();
    form.init();
    form.infoForm.patchValue({ id: 'moved', name: 'Moved' });
    form.infoForm.markAsDirty();
    const id = await form.saveTournament();
    expect(id).toBe('zel:moved');
    expect(service.manager.tournamentId).toBe('zel:moved');
    expect(tournament()).toMatchObject({ _id: 'zel:moved', name: 'Moved' });
    expect(disciplines().map((d) => d['name'])).toEqual(['Discipline 1', 'Doubles']);
    expect((service.reader.stagesByTournament('zel:moved') as unknown[]).length).toBe(2);
  });

  it('deletes a stored discipline that no form carries, also when the counts are equal', async () => {
    form.init();
    chooseMode(discipline(), 'swiss');
    form.addDiscipline('Second', 'S2', undefined, 'single', null, 'swiss').markAsDirty();
    await form.saveTournament();
    form.init();
    form.removeDiscipline(0);
    form.addDiscipline('Third', 'S3', undefined, 'single', null, 'swiss').markAsDirty();
    await form.saveTournament();
    expect(disciplines().map((d) => d['name'])).toEqual(['Second', 'Third']);
  });

  it('writes the state the tournament has, unless setState chose one', async () => {
    form.init();
    chooseMode(discipline(), 'swiss');
    await service.manager.prepareForCheckIn(2);
    form.infoForm.patchValue({ name: 'After check-in' });
    form.infoForm.markAsDirty();
    await form.saveTournament();
    expect(tournament()['state']).toBe('check-in');
    await pause();
    expect(form.infoForm.controls.state.value).toBe('check-in');
    expect(form.infoForm.controls.numTablesPlanned.disabled).toBe(true);

    form.setState('planned');
    await form.saveTournament();
    expect(tournament()['state']).toBe('planned');
  });
});
