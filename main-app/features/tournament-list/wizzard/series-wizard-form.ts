import { Injectable, inject } from '@angular/core';
import { FormArray, FormControl, FormGroup, Validators } from '@angular/forms';
import { TranslateService } from '@ngx-translate/core';
import { Subscription, combineLatest, startWith } from 'rxjs';

import { AppLogger, lookupModeConfig, type EngineRecord, type TournamentManager } from '@zel/engine';

import { AppConfigService } from '../../../shell';
import { TournamentService } from '../../../storage';
import { dateText, managerOrFail, storedTournament } from '../setup/open-tournament';
import {
  RAVK_SERIES_FORMAT,
  calculateMaxNumEntries,
  convertRAVKTypeToEntryType,
  extractValuesFromDiscipline,
  extractValuesFromForm,
  generateDisciplineName,
} from './series-wizard-helpers';

/** The challenger's stage mode, whatever the form shows. */
const WIZARD_MODE = 'swiss';

function createInfoGroup(startTime: string) {
  return new FormGroup({
    id: new FormControl<string | null>(null),
    name: new FormControl('', { nonNullable: true, validators: Validators.required }),
    startTime: new FormControl(startTime, { nonNullable: true, validators: Validators.required }),
    shareOnResultPage: new FormControl(false, { nonNullable: true }),
    preRegistration: new FormControl(false, { nonNullable: true }),
    preRegistrationPublicWaitlist: new FormControl(false, { nonNullable: true }),
    preRegistrationInfo: new FormControl('', { nonNullable: true }),
    numTablesPlanned: new FormControl(2, { nonNullable: true, validators: [Validators.required, Validators.min(2)] }),
  });
}

function createWizardDiscipline(maxNumEntries: number) {
  return new FormGroup({
    _id: new FormControl<string | null>(null),
    stageId: new FormControl<string | null>(null),
    mode: new FormControl(WIZARD_MODE, { nonNullable: true, validators: Validators.required }),
    category: new FormControl('-', { nonNullable: true, validators: Validators.required }),
    gender: new FormControl('open', { nonNullable: true, validators: Validators.required }),
    entryType: new FormControl('byp', { nonNullable: true, validators: Validators.required }),
    maxNumEntries: new FormControl(maxNumEntries, {
      nonNullable: true,
      validators: [Validators.required, Validators.min(1)],
    }),
  });
}

export type WizardDisciplineForm = ReturnType<typeof createWizardDiscipline>;

function createDisciplinesGroup() {
  return new FormGroup({
    numDisciplines: new FormControl(1, { nonNullable: true, validators: [Validators.required, Validators.min(1)] }),
    disciplines: new FormArray<WizardDisciplineForm>([], Validators.minLength(1)),
  });
}

interface StageRecord extends EngineRecord {
  _id: string;
  tournamentMode?: string;
}

/**
 * The form of the challenger series page: a few tournament fields and one or two disciplines
 * by gender, category and entry type; every other setting is fixed by the series.
 */
@Injectable({ providedIn: 'root' })
export class SeriesWizardForm {
  private readonly logger = AppLogger.get('SeriesWizardForm');
  private readonly tournaments = inject(TournamentService);
  private readonly config = inject(AppConfigService);
  private readonly translate = inject(TranslateService);

  private readonly createdAt = new Date().toISOString();
  readonly infoForm = createInfoGroup(this.createdAt);
  readonly disciplineForm = createDisciplinesGroup();
  /** The entry limit for the current numbers of disciplines and courts. */
  maxNumEntries = calculateMaxNumEntries(1, 2);

  private subscriptions = new Subscription();

  static readonly calculateMaxNumEntries = calculateMaxNumEntries;
  static readonly generateDisciplineName = generateDisciplineName;
  static readonly extractValuesFromForm = extractValuesFromForm;
  static readonly extractValuesFromDiscipline = extractValuesFromDiscipline;
  static readonly convertRAVKTypeToEntryType = convertRAVKTypeToEntryType;

  get disciplines(): FormArray<WizardDisciplineForm> {
    return this.disciplineForm.controls.disciplines;
  }

  /** Fills the form from the open tournament. */
  init(): void {
    this.subscriptions.unsubscribe();
    this.subscriptions = new Subscription();
    this.resetGroups();
    const reader = this.tournaments.reader;
    const tournamentId = this.tournaments.manager.tournamentId;
    const tournament = reader.tournamentById(tournamentId) as EngineRecord;
    const options = (tournament['options'] ?? {}) as EngineRecord;
    const courts = tournament['numTablesPlanned'] as number | undefined;
    this.infoForm.patchValue({
      id: tournament._id ?? null,
      name: (tournament['name'] as string) ?? '',
      startTime: (tournament['startTime'] as string) ?? this.createdAt,
      shareOnResultPage: (options['shareOnResultPage'] as boolean) ?? false,
      preRegistration: (options['preRegistration'] as boolean) ?? false,
      preRegistrationPublicWaitlist: (options['preRegistrationPublicWaitlist'] as boolean) ?? false,
      preRegistrationInfo: (options['preRegistrationInfo'] as string) ?? '',
      numTablesPlanned: courts && courts > 1 ? courts : 2,
    });

    const forms: WizardDisciplineForm[] = [];
    for (const discipline of reader.disciplinesByTournament(tournamentId) as EngineRecord[]) {
      const stage = reader.latestStageOrNullByDiscipline(discipline._id as string) as StageRecord | null;
      const group = stage ? (reader.groupsByStage(stage._id) as EngineRecord[])[0] : undefined;
      const mode = (group?.['tournamentMode'] as string) ?? stage?.tournamentMode ?? WIZARD_MODE;
      const values = extractValuesFromDiscipline(discipline as Parameters<typeof extractValuesFromDiscipline>[0]);
      const form = createWizardDiscipline(
        (discipline['preRegistrationLimit'] as number | undefined) ??
          calculateMaxNumEntries(1, this.infoForm.controls.numTablesPlanned.value),
      );
      form.patchValue({
        _id: discipline._id as string,
        stageId: stage?._id ?? null,
        mode,
        category: values.division,
        gender: values.gender,
        entryType: values.entryType,
      });
      forms.push(form);
    }
    this.disciplines.clear();
    for (const form of forms) this.disciplines.push(form);
    this.disciplineForm.controls.numDisciplines.setValue(Math.max(1, forms.length));
    this.ensureCorrectNumDisciplines(this.disciplineForm.controls.numDisciplines.value);
    this.wire();
    this.infoForm.markAsPristine();
    this.disciplineForm.markAsPristine();
    for (const form of this.disciplines.controls) form.markAsPristine();

    const state = (tournament['state'] as string) ?? 'planned';
    if (state !== 'planned') this.infoForm.controls.numTablesPlanned.disable();
    const hasEntries = this.disciplines.controls.some(
      (form) =>
        !!form.controls._id.value &&
        (reader.entryIdsByDiscipline(form.controls._id.value, { includeDeactivated: true }) as string[]).length > 0,
    );
    if ((state === 'check-in' && hasEntries) || !['planned', 'pre-registration', 'check-in'].includes(state))
      this.disciplineForm.disable();
  }

  /** Every field back to the value it was created with; one discipline. */
  reset(): void {
    this.resetGroups();
    this.ensureCorrectNumDisciplines(1);
  }

  /** Adds initial disciplines or removes them from the end, and sets every entry limit. */
  ensureCorrectNumDisciplines(count: number): void {
    if (count < 0 || this.disciplines.length === count) return;
    const courts = this.infoForm.controls.numTablesPlanned.value;
    const limit = calculateMaxNumEntries(count, courts);
    while (this.disciplines.length < count) this.disciplines.push(createWizardDiscipline(limit));
    while (this.disciplines.length > count) this.disciplines.removeAt(this.disciplines.length - 1);
    for (const form of this.disciplines.controls) form.controls.maxNumEntries.setValue(limit);
  }

  /** The tournament patch; the fixed options are written only while the tournament is planned. */
  convertToTournament(): EngineRecord {
    const v = this.infoForm.getRawValue();
    const stored = this.storedTournament();
    const shown: EngineRecord = {
      multiDisciplineTournament: this.disciplines.length > 1,
      shareOnResultPage: v.shareOnResultPage,
      preRegistration: v.preRegistration,
      preRegistrationPublicWaitlist: v.preRegistrationPublicWaitlist,
      preRegistrationInfo: v.preRegistrationInfo,
    };
    let options: EngineRecord;
    if (((stored?.['state'] as string | undefined) ?? 'planned') === 'planned') {
      options = {
        brasquelAppEnabled: false,
        appCheckInAllowed: false,
        disableSingleDisciplineCheckInMode: true,
        matchAnnouncement: 'manual',
        activeMatchSize: 'normal',
        ...shown,
      };
    } else {
      // Once under way the organiser may have changed the fixed options elsewhere: they stay.
      options = { ...((stored?.['options'] as EngineRecord | undefined) ?? {}), ...shown };
    }
    return {
      _id: v.id ?? undefined,
      name: v.name,
      startTime: dateText(v.startTime),
      numTablesPlanned: v.numTablesPlanned,
      options,
    };
  }

  /** The fixed stage options of a challenger discipline. */
  convertToStageOptions(form: WizardDisciplineForm): EngineRecord {
    const preDraw = lookupModeConfig(WIZARD_MODE).supportsPreDraw === true;
    const options: EngineRecord = {
      maxLostMatches: 1,
      byeRating: true,
      pointsForDraw: 1,
      pointsForWin: 2,
      preventByes: false,
      useCloseMatchRating: false,
      closeMatchDifference: 1,
      closeMatchPointsWin: 2,
      closeMatchPointsLoose: 1,
      eliminationThirdPlace: false,
      // A mixed discipline is stored as doubles, so it plays with 2 players per team too.
      numPlayersPerTeam: form.controls.entryType.value === 'byp' || form.controls.gender.value === 'mixed' ? 2 : 1,
      courtsPerMatch: 1,
      preDrawMatches: preDraw,
      hasMatchConfiguration: false,
      matchConfigurations: [
        { name: 'Begegnung 1', draw: false, numPoints: 5, numSets: 1, twoAhead: false, quickEntry: true },
      ],
    };
    if (preDraw) options['numRoundsPlanned'] = 4;
    return options;
  }

  async save(): Promise<void> {
    let manager = this.managerOrFail();
    if (this.infoForm.dirty) {
      const patch = this.convertToTournament();
      if (patch['_id'] && patch['_id'] !== manager.tournamentId) {
        await this.tournaments.newTournament({ id: patch['_id'] as string, wizzard: RAVK_SERIES_FORMAT });
        manager = this.managerOrFail();
        patch['_id'] = manager.tournamentId;
        for (const form of this.disciplines.controls) {
          form.patchValue({ _id: null, stageId: null });
          form.markAsDirty();
        }
        this.infoForm.controls.id.setValue(manager.tournamentId);
      }
      await manager.updateTournament(patch);
      this.infoForm.markAsPristine();
    }
    for (const form of this.disciplines.controls)
      if (!form.controls._id.value || form.dirty) await this.saveDiscipline(manager, form);

    const carried = new Set(this.disciplines.controls.map((f) => f.controls._id.value).filter(Boolean));
    for (const discipline of this.tournaments.reader.disciplinesByTournament(manager.tournamentId) as EngineRecord[])
      if (!carried.has(discipline._id as string)) await manager.deleteDiscipline(discipline._id as string);
    await this.tournaments.persistTournament();
  }

  /** Saves, opens pre-registration or check-in and goes to the entries; nothing while invalid. */
  async gotoCheckIn(): Promise<void> {
    if (this.infoForm.invalid || this.disciplineForm.invalid) return;
    await this.save();
    await this.managerOrFail().prepareForCheckIn(this.infoForm.controls.numTablesPlanned.value);
    await this.tournaments.navigate.toEntries();
  }

  /** Opens the general settings pages of the tournament. */
  async showAllSettings(): Promise<void> {
    await this.tournaments.navigate.toAllSettings();
  }

  // ---- inside

  private resetGroups(): void {
    this.infoForm.enable();
    this.disciplineForm.enable();
    this.infoForm.reset();
    this.disciplines.clear();
    this.disciplineForm.reset();
  }

  private wire(): void {
    const numDisciplines = this.disciplineForm.controls.numDisciplines;
    this.subscriptions.add(
      numDisciplines.valueChanges.subscribe((count) => this.ensureCorrectNumDisciplines(Number(count))),
    );
    let first = true;
    this.subscriptions.add(
      combineLatest([
        numDisciplines.valueChanges.pipe(startWith(numDisciplines.value)),
        this.infoForm.controls.numTablesPlanned.valueChanges.pipe(
          startWith(this.infoForm.controls.numTablesPlanned.value),
        ),
      ]).subscribe(([count, courts]) => {
        const limit = calculateMaxNumEntries(Number(count), Number(courts));
        const changed = limit !== this.maxNumEntries;
        this.maxNumEntries = limit;
        // The stored limits stay until the user changes the numbers.
        if (changed && !first)
          for (const form of this.disciplines.controls) form.controls.maxNumEntries.setValue(limit);
        first = false;
      }),
    );
  }

  private async saveDiscipline(manager: TournamentManager, form: WizardDisciplineForm): Promise<void> {
    const v = form.getRawValue();
    const values = extractValuesFromForm(v.category, v.entryType, v.gender, 'normal');
    const entryType = convertRAVKTypeToEntryType(values.entryType);
    const { name, shortName } = generateDisciplineName(v.gender, v.category, values.entryType);
    const options = this.convertToStageOptions(form);
    const fields = {
      preRegistrationLimit: v.maxNumEntries,
      rules: values.rules,
      playerCategoryRestriction: values.playerCategoryRestriction,
      requiredPlayerCategories: values.requiredPlayerCategories,
      seriesFormat: RAVK_SERIES_FORMAT,
    };
    if (v._id) {
      const c = form.controls;
      if (c.entryType.dirty || c.category.dirty || c.gender.dirty || c.maxNumEntries.dirty)
        await manager.updateDiscipline(v._id, { entryType, name, shortName, ...fields });
      const stageIds = v.stageId
        ? [v.stageId]
        : (this.tournaments.reader.stagesByDiscipline(v._id) as StageRecord[]).map((s) => s._id);
      for (const stageId of stageIds)
        await manager.updateStageAndGroups(
          stageId,
          WIZARD_MODE,
          this.config.getStandingsConfig(WIZARD_MODE),
          options,
          true,
        );
    } else {
      const discipline = await manager.addDisciplineWithStage(
        name,
        shortName,
        this.translate.instant('COMMON-PRELIMINARY_ROUND'),
        entryType,
        WIZARD_MODE,
        options,
        this.config.getStandingsConfig(WIZARD_MODE),
        fields,
      );
      form.controls._id.setValue(discipline._id as string);
      const stage = this.tournaments.reader.latestStageOrNullByDiscipline(
        discipline._id as string,
      ) as StageRecord | null;
      form.controls.stageId.setValue(stage?._id ?? null);
    }
    form.markAsPristine();
    form.markAsUntouched();
  }

  private managerOrFail(): TournamentManager {
    return managerOrFail(this.tournaments);
  }

  private storedTournament(): EngineRecord | undefined {
    return storedTournament(this.tournaments);
  }
}
