import { Injectable, inject } from '@angular/core';
import { FormArray, FormControl, FormGroup, Validators } from '@angular/forms';
import { TranslateService } from '@ngx-translate/core';
import { BehaviorSubject, Subscription, merge, startWith } from 'rxjs';

import {
  AppLogger,
  lookupModeConfig,
  type DisciplineEntryType,
  type EngineRecord,
  type ModeConfig,
  type TournamentId,
  type TournamentManager,
  type TournamentModeId,
  type TournamentReader,
} from '@zel/engine';

import { AppConfigService } from '../../../shell';
import { FREE_TEXT_MAX_LENGTH, NAME_MAX_LENGTH } from '../../../ui-kit';
import { TournamentService } from '../../../storage';
import { MANAGER_NOT_INITIALIZED, dateText, managerOrFail, storedTournament } from './open-tournament';
import { createEncounterForm, enableWhen, resizeEncounters, type EncounterForm } from './encounter-forms';
import { buildEntryTypeOptions, playersPerTeamFor, type EntryTypeOption } from './entry-type-options';

export { MANAGER_NOT_INITIALIZED };

/** Colours of new buckets, by position, cycling. */
export const BUCKET_PALETTE = ['yellow', 'red', 'orange', 'turquise', 'petrol', 'green', 'blue', 'lila', 'grey'];

/** Tournament options that the settings pages show; every other option is kept once the tournament left planning. */
const SHOWN_OPTIONS = [
  'brasquelAppEnabled',
  'appCheckInAllowed',
  'fairPlayRating',
  'fairPlayWinnerId',
  'fairPlaySponsorImage',
  'primaryColor',
  'shareOnResultPage',
  'multiDisciplineTournament',
  'preRegistration',
  'preRegistrationInfo',
  'preRegistrationPublicWaitlist',
  'sharedPreliminary',
] as const;

const ctl = <T>(value: T) => new FormControl<T>(value, { nonNullable: true });
const opt = <T>(value: T | null = null) => new FormControl<T | null>(value);
/** Text controls with their length limit: a longer value (typed, pasted or read from a file) is refused. */
const textCtl = (limit = NAME_MAX_LENGTH) =>
  new FormControl('', { nonNullable: true, validators: Validators.maxLength(limit) });
const optTextCtl = (limit = NAME_MAX_LENGTH) => new FormControl<string | null>(null, Validators.maxLength(limit));
/** Image addresses may be long; the same limit as the text fields that show them. */
export const ADDRESS_MAX_LENGTH = 2000;

function createInfoForm() {
  return new FormGroup({
    id: optTextCtl(),
    code: optTextCtl(),
    name: textCtl(),
    description: optTextCtl(FREE_TEXT_MAX_LENGTH),
    startTime: opt<string>(),
    endTime: opt<string>(),
    numTablesPlanned: ctl(1),
    shareOnResultPage: ctl(false),
    multiDisciplineTournament: ctl(false),
    state: ctl('planned'),
    locationId: optTextCtl(),
    seriesId: optTextCtl(),
    entryFee: ctl(false),
    entryFeeCurrency: opt<string>(),
    brasquelAppEnabled: ctl(false),
    appCheckInAllowed: ctl(false),
    primaryColor: optTextCtl(),
    fairPlayRating: ctl(false),
    fairPlayWinnerId: optTextCtl(),
    fairPlaySponsorImageDarkMode: optTextCtl(ADDRESS_MAX_LENGTH),
    fairPlaySponsorImageLightMode: optTextCtl(ADDRESS_MAX_LENGTH),
    preRegistration: ctl(false),
    preRegistrationInfo: optTextCtl(FREE_TEXT_MAX_LENGTH),
    preRegistrationPublicWaitlist: ctl(false),
    sharedPreliminary: ctl(false),
  });
}

export type TournamentInfoForm = ReturnType<typeof createInfoForm>;

function createBucketForm(values: { bucketId?: string; name?: string; code?: string; color?: string }) {
  return new FormGroup({
    bucketId: ctl(values.bucketId ?? ''),
    name: new FormControl(values.name ?? '', { nonNullable: true, validators: Validators.maxLength(NAME_MAX_LENGTH) }),
    code: new FormControl(values.code ?? '', { nonNullable: true, validators: Validators.maxLength(NAME_MAX_LENGTH) }),
    color: ctl(values.color ?? ''),
  });
}
type BucketForm = ReturnType<typeof createBucketForm>;

function createBucketCategoryForm(categoryId: string, buckets: BucketForm[] = []) {
  return new FormGroup({
    categoryId: new FormControl(categoryId, { nonNullable: true, validators: Validators.required }),
    buckets: new FormArray<BucketForm>(buckets),
  });
}
type BucketCategoryForm = ReturnType<typeof createBucketCategoryForm>;

function createDisciplineForm() {
  return new FormGroup({
    _id: opt<string>(),
    stageId: opt<string>(),
    name: new FormControl('', {
      nonNullable: true,
      validators: [Validators.required, Validators.maxLength(NAME_MAX_LENGTH)],
    }),
    shortName: new FormControl('', {
      nonNullable: true,
      validators: [Validators.required, Validators.maxLength(NAME_MAX_LENGTH)],
    }),
    entryType: new FormControl<DisciplineEntryType>('single', { nonNullable: true, validators: Validators.required }),
    mode: new FormControl<TournamentModeId | null>(null, Validators.required),
    pointsForWin: opt<number>(),
    pointsForDraw: opt<number>(),
    maxLostMatches: opt<number>(),
    useCloseMatchRating: ctl(false),
    closeMatchDifference: opt<number>(),
    closeMatchPointsWin: opt<number>(),
    closeMatchPointsLoose: opt<number>(),
    byeRating: ctl(false),
    preventByes: ctl(false),
    hasMatchConfiguration: ctl(false),
    preDrawMatches: ctl(false),
    numRoundsPlanned: opt<number>(),
    numPlayersPerTeam: ctl(1),
    courtsPerMatch: opt<number>(),
    eliminationThirdPlace: ctl(false),
    numEncounters: ctl(1),
    pairingStyle: ctl('monrad'),
    randomizeEntries: ctl(true),
    matchConfigurations: new FormArray<EncounterForm>([]),
    preRegistrationLimit: opt<number>(),
    bucketCategories: new FormArray<BucketCategoryForm>([]),
  });
}

export type DisciplineForm = ReturnType<typeof createDisciplineForm>;

interface StageRecord extends EngineRecord {
  _id: string;
  state?: string;
  order?: number;
  tournamentMode?: TournamentModeId;
  options?: EngineRecord;
  standingsConfig?: unknown;
}

const sameJson = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);
const letter = (i: number) => String.fromCharCode(65 + (i % 26));

/**
 * The shared form of the tournament settings pages: tournament fields and one form per
 * discipline with its mode and stage options, the rules that tie the fields together, and
 * the conversion into the records the manager operations take.
 */
@Injectable({ providedIn: 'root' })
export class TournamentSetupForm {
  private readonly logger = AppLogger.get('TournamentSetupForm');
  private readonly tournaments = inject(TournamentService);
  private readonly config = inject(AppConfigService);
  private readonly translate = inject(TranslateService);

  infoForm: TournamentInfoForm = createInfoForm();
  readonly disciplines = new FormArray<DisciplineForm>([]);
  readonly valid$ = new BehaviorSubject<boolean>(false);

  private subscriptions = new Subscription();
  private readonly disciplineSubscriptions = new Map<DisciplineForm, Subscription>();
  /** Set once `setState` chose the state; until then the state follows the tournament. */
  private stateChosen = false;

  private get triplesAllowed(): boolean {
    return this.config.getFeatureFlags().supportsTriplesEntryType === true;
  }

  /** Rebuilds the form from the open tournament. */
  init(): void {
    this.subscriptions.unsubscribe();
    this.subscriptions = new Subscription();
    this.clearDisciplines();
    this.infoForm.reset();
    this.stateChosen = false;

    const reader = this.tournaments.reader;
    const tournamentId = this.tournaments.manager.tournamentId;
    const tournament = reader.tournamentById(tournamentId) as EngineRecord;
    const options = (tournament['options'] ?? {}) as EngineRecord;
    const image = (options['fairPlaySponsorImage'] ?? {}) as { darkMode?: string; lightMode?: string };
    this.infoForm.patchValue({
      id: (tournament._id as string) ?? null,
      name: (tournament['name'] as string) ?? '',
      code: (tournament['code'] as string) ?? null,
      description: (tournament['description'] as string) ?? null,
      startTime: (tournament['startTime'] as string) ?? null,
      endTime: (tournament['endTime'] as string) ?? null,
      state: (tournament['state'] as string) ?? 'planned',
      locationId: (tournament['locationId'] as string) ?? null,
      seriesId: (tournament['seriesId'] as string) ?? null,
      entryFee: (tournament['entryFee'] as boolean) ?? false,
      entryFeeCurrency: (tournament['entryFeeCurrency'] as string) ?? null,
      numTablesPlanned: (tournament['numTablesPlanned'] as number) || 1,
      multiDisciplineTournament: (options['multiDisciplineTournament'] as boolean) ?? false,
      shareOnResultPage: (options['shareOnResultPage'] as boolean) ?? false,
      primaryColor: (options['primaryColor'] as string) ?? null,
      appCheckInAllowed: (options['appCheckInAllowed'] as boolean) ?? false,
      fairPlayRating: (options['fairPlayRating'] as boolean) ?? false,
      fairPlayWinnerId: (options['fairPlayWinnerId'] as string) ?? null,
      fairPlaySponsorImageDarkMode: image.darkMode ?? null,
      fairPlaySponsorImageLightMode: image.lightMode ?? null,
      brasquelAppEnabled: (options['brasquelAppEnabled'] as boolean) ?? false,
      preRegistration: (options['preRegistration'] as boolean) ?? false,
      preRegistrationInfo: (options['preRegistrationInfo'] as string) ?? null,
      preRegistrationPublicWaitlist: (options['preRegistrationPublicWaitlist'] as boolean) ?? false,
      sharedPreliminary: (options['sharedPreliminary'] as boolean) ?? false,
    });
    this.infoForm.markAsPristine();

    const stored = reader.disciplinesByTournament(tournamentId) as EngineRecord[];
    if (stored.length === 0) {
      this.addDiscipline(this.defaultDisciplineName(1), this.defaultDisciplineShortName(1));
    } else {
      for (const discipline of stored) {
        const stage = reader.latestStageOrNullByDiscipline(discipline._id as string) as StageRecord | null;
        let options: EngineRecord | undefined;
        let mode: TournamentModeId | undefined;
        if (stage) {
          const group = (reader.groupsByStage(stage._id) as EngineRecord[])[0];
          options = { ...(stage.options ?? {}), ...((group?.['options'] as EngineRecord) ?? {}) };
          mode = (group?.['tournamentMode'] as TournamentModeId | undefined) ?? stage.tournamentMode;
        }
        this.addDiscipline(
          discipline['name'] as string,
          discipline['shortName'] as string,
          options,
          discipline['entryType'] as DisciplineEntryType,
          discipline['preRegistrationLimit'] as number | undefined,
          mode,
          discipline._id as string,
          stage?._id,
        );
      }
    }

    this.subscriptions.add(
      merge(this.infoForm.statusChanges, this.disciplines.statusChanges)
        .pipe(startWith(null))
        .subscribe(() => this.valid$.next(this.isValid())),
    );
    this.subscriptions.add(
      this.disciplines.valueChanges.pipe(startWith(null)).subscribe(() => {
        enableWhen(this.infoForm.controls.multiDisciplineTournament, this.disciplines.length <= 1);
      }),
    );
    this.followTournament();
  }

  /** Adds a discipline form and wires its rules; a new discipline gets the default options. */
  addDiscipline(
    name?: string,
    shortName?: string,
    options?: EngineRecord,
    entryType?: DisciplineEntryType,
    preRegistrationLimit?: number | null,
    mode?: TournamentModeId | null,
    disciplineId?: string | null,
    stageId?: string | null,
  ): DisciplineForm {
    const form = createDisciplineForm();
    const source = options ?? this.config.getDefaultStageOptions();
    const configurations = (source['matchConfigurations'] as EngineRecord[] | undefined) ?? [];
    form.patchValue({
      _id: disciplineId ?? null,
      stageId: stageId ?? null,
      name: name ?? '',
      shortName: shortName ?? '',
      entryType: entryType ?? 'single',
      mode: mode ?? null,
      pointsForWin: (source['pointsForWin'] as number) ?? null,
      pointsForDraw: (source['pointsForDraw'] as number) ?? null,
      maxLostMatches: (source['maxLostMatches'] as number) ?? null,
      useCloseMatchRating: (source['useCloseMatchRating'] as boolean) ?? false,
      closeMatchDifference: (source['closeMatchDifference'] as number) ?? null,
      closeMatchPointsWin: (source['closeMatchPointsWin'] as number) ?? null,
      closeMatchPointsLoose: (source['closeMatchPointsLoose'] as number) ?? null,
      byeRating: (source['byeRating'] as boolean) ?? false,
      preventByes: (source['preventByes'] as boolean) ?? false,
      hasMatchConfiguration: (source['hasMatchConfiguration'] as boolean) ?? false,
      preDrawMatches: (source['preDrawMatches'] as boolean) ?? false,
      numRoundsPlanned: (source['numRoundsPlanned'] as number) ?? null,
      numPlayersPerTeam: (source['numPlayersPerTeam'] as number) ?? 1,
      courtsPerMatch: (source['courtsPerMatch'] as number) ?? null,
      eliminationThirdPlace: (source['eliminationThirdPlace'] as boolean) ?? false,
      numEncounters: Math.max(1, configurations.length),
      pairingStyle: (source['pairingStyle'] as string) ?? 'monrad',
      randomizeEntries: (source['randomizeEntries'] as boolean) ?? true,
      preRegistrationLimit: preRegistrationLimit ?? null,
    });
    const encounters = form.controls.matchConfigurations;
    const list = configurations.length > 0 ? configurations : [{}];
    list.forEach((c, i) => {
      // A new discipline's encounter is named by the default text; stored ones keep their names.
      const own = options ? (c['name'] as string | undefined) : undefined;
      encounters.push(
        createEncounterForm({
          name: own ?? this.encounterName(i + 1),
          quickEntry: (c['quickEntry'] as boolean) ?? false,
          numPoints: (c['numPoints'] as number) ?? 1,
          numSets: (c['numSets'] as number) ?? 1,
          draw: (c['draw'] as boolean) ?? false,
        }),
      );
    });
    for (const category of (source['bucketCategories'] as EngineRecord[] | undefined) ?? []) {
      const buckets = ((category['buckets'] as EngineRecord[] | undefined) ?? []).map((b) =>
        createBucketForm({
          bucketId: (b['bucketId'] as string) ?? '',
          name: b['name'] as string,
          code: b['code'] as string,
          color: b['color'] as string,
        }),
      );
      form.controls.bucketCategories.push(createBucketCategoryForm(category['categoryId'] as string, buckets));
    }
    this.disciplines.push(form);
    this.wireDiscipline(form);
    form.markAsPristine();
    return form;
  }

  removeDiscipline(index: number): void {
    const form = this.disciplines.at(index);
    if (!form) return;
    this.disciplineSubscriptions.get(form)?.unsubscribe();
    this.disciplineSubscriptions.delete(form);
    this.disciplines.removeAt(index);
  }

  /** The entry types offered for a mode; none without a mode. */
  getEntryTypeOptions(mode: string | null | undefined): EntryTypeOption[] {
    return mode ? TournamentSetupForm.buildEntryTypeOptions(mode, this.triplesAllowed) : [];
  }

  static buildEntryTypeOptions(mode: string, triplesAllowed: boolean): EntryTypeOption[] {
    return buildEntryTypeOptions(mode, triplesAllowed);
  }

  /** The tournament patch from the raw values, disabled fields included. */
  convertToTournament(): EngineRecord {
    const v = this.infoForm.getRawValue();
    const stored = this.storedTournament();
    const storedState = (stored?.['state'] as string | undefined) ?? 'planned';
    const shown: EngineRecord = {
      brasquelAppEnabled: v.brasquelAppEnabled,
      appCheckInAllowed: v.appCheckInAllowed,
      fairPlayRating: v.fairPlayRating,
      fairPlayWinnerId: v.fairPlayWinnerId ?? undefined,
      primaryColor: v.primaryColor ?? undefined,
      shareOnResultPage: v.shareOnResultPage,
      multiDisciplineTournament: v.multiDisciplineTournament,
      preRegistration: v.preRegistration,
      preRegistrationInfo: v.preRegistrationInfo ?? undefined,
      preRegistrationPublicWaitlist: v.preRegistrationPublicWaitlist,
      sharedPreliminary: v.sharedPreliminary,
    };
    const dark = v.fairPlaySponsorImageDarkMode || undefined;
    const light = v.fairPlaySponsorImageLightMode || undefined;
    if (dark || light) shown['fairPlaySponsorImage'] = { darkMode: dark ?? light, lightMode: light ?? dark };
    let options: EngineRecord;
    if (storedState === 'planned') {
      options = {
        ...shown,
        disableSingleDisciplineCheckInMode: false,
        matchAnnouncement: 'manual',
        activeMatchSize: 'normal',
      };
    } else {
      // Once the tournament left planning, options the pages do not show stay as they are.
      const kept = { ...((stored?.['options'] as EngineRecord | undefined) ?? {}) };
      for (const key of SHOWN_OPTIONS) delete kept[key];
      options = { ...kept, ...shown };
    }
    for (const key of Object.keys(options)) if (options[key] === undefined) delete options[key];
    return {
      _id: v.id ?? undefined,
      code: v.code ?? undefined,
      name: v.name,
      description: v.description ?? undefined,
      startTime: dateText(v.startTime),
      endTime: dateText(v.endTime),
      locationId: v.locationId ?? undefined,
      seriesId: v.seriesId ?? undefined,
      entryFee: v.entryFee,
      entryFeeCurrency: v.entryFeeCurrency ?? undefined,
      numTablesPlanned: v.numTablesPlanned,
      state: this.stateChosen ? v.state : storedState,
      options,
    };
  }

  /** The stage options of a discipline form (raw values, with its mode's flags). */
  convertToStageOptions(form: DisciplineForm): EngineRecord {
    const v = form.getRawValue();
    const mode: ModeConfig = v.mode ? lookupModeConfig(v.mode) : { supportedEntryTypes: [] };
    const encounters = v.matchConfigurations.map((c) => ({
      name: c.name,
      draw: c.draw,
      numPoints: c.numPoints,
      numSets: c.numSets,
      twoAhead: false,
      quickEntry: c.quickEntry,
    }));
    const options: EngineRecord = {
      matchConfigurations: v.hasMatchConfiguration ? encounters : encounters.slice(0, 1),
      maxLostMatches: v.maxLostMatches,
      byeRating: v.byeRating,
      pointsForDraw: v.pointsForDraw,
      pointsForWin: v.pointsForWin,
      preventByes: v.preventByes,
      closeMatchDifference: v.closeMatchDifference,
      closeMatchPointsWin: v.closeMatchPointsWin,
      closeMatchPointsLoose: v.closeMatchPointsLoose,
      numPlayersPerTeam: v.numPlayersPerTeam,
      courtsPerMatch: v.courtsPerMatch,
      hasMatchConfiguration: v.hasMatchConfiguration,
      useCloseMatchRating: encounters[0]?.quickEntry ? false : v.useCloseMatchRating,
      eliminationThirdPlace: !!v.eliminationThirdPlace,
      preDrawMatches: mode.supportsPreDraw ? v.preDrawMatches : false,
      randomizeEntries: mode.supportsRandomizeEntries ? v.randomizeEntries : false,
      bucketCategories: v.bucketCategories.map((c) => ({
        categoryId: c.categoryId,
        buckets: c.buckets.map((b) => ({ bucketId: b.bucketId, name: b.name, code: b.code, color: b.color })),
      })),
    };
    if (mode.supportsPreDraw && v.preDrawMatches && v.numRoundsPlanned != null)
      options['numRoundsPlanned'] = v.numRoundsPlanned;
    if (mode.supportsPairingStyle) options['pairingStyle'] = v.pairingStyle;
    for (const key of Object.keys(options)) if (options[key] === null) delete options[key];
    return options;
  }

  /**
   * Whether unloading the page now would lose a tournament: it was never stored (its first
   * transaction still waits for the first save) and the form holds changes.
   */
  hasUnsavedNewTournament(): boolean {
    let neverStored: boolean;
    try {
      const handler = this.tournaments.persistence.changeHandler;
      const waiting = [...handler.getNewTransactions(), ...this.tournaments.unsavedTransactions];
      // Before the first batch is flushed there is no transaction at all.
      neverStored = handler.getTransactionLog().length === 0 || waiting.some((t) => t.number === 0);
    } catch {
      return false; // no open tournament
    }
    if (!neverStored) return false;
    return this.infoForm.dirty || this.disciplines.dirty;
  }

  /** Writes the tournament and its disciplines; gives the tournament id. */
  async saveTournament(): Promise<TournamentId> {
    let manager = this.managerOrFail();
    const patch = this.convertToTournament();
    if (this.infoForm.dirty) {
      if (patch['_id'] && patch['_id'] !== manager.tournamentId) {
        // A new id: the settings move to a new tournament created under it, every discipline as new.
        await this.tournaments.newTournament({ id: patch['_id'] as string });
        manager = this.managerOrFail();
        patch['_id'] = manager.tournamentId;
        for (const form of this.disciplines.controls) {
          form.patchValue({ _id: null, stageId: null });
          form.markAsDirty();
        }
        this.infoForm.controls.id.setValue(manager.tournamentId);
        this.followTournament();
      }
      await manager.updateTournament(patch);
      this.infoForm.markAsPristine();
    }

    const reader = this.tournaments.reader;
    const tournamentId = manager.tournamentId;
    const stages = reader.stagesByTournament(tournamentId) as StageRecord[];
    const shared = this.infoForm.controls.sharedPreliminary.value && !stages.some((s) => (s.order ?? 0) > 0);

    for (const form of this.disciplines.controls)
      if (!form.controls._id.value || form.dirty) await this.saveDiscipline(form, { saveStages: !shared });

    const carried = new Set(this.disciplines.controls.map((form) => form.controls._id.value).filter(Boolean));
    for (const discipline of reader.disciplinesByTournament(tournamentId) as EngineRecord[])
      if (!carried.has(discipline._id as string)) await manager.deleteDiscipline(discipline._id as string);

    const first = this.disciplines.at(0);
    if (shared && first && first.controls.mode.value) await this.updateSharedPreliminaryStage(first);

    this.infoForm.controls.numTablesPlanned.markAsPristine();
    await this.tournaments.persistTournament();
    return tournamentId;
  }

  async saveDiscipline(form: DisciplineForm, { saveStages }: { saveStages: boolean }): Promise<void> {
    const mode = form.controls.mode.value;
    if (!mode) return;
    const manager = this.managerOrFail();
    const reader = this.tournaments.reader;
    const options = this.convertToStageOptions(form);
    const v = form.getRawValue();
    if (v._id) {
      const c = form.controls;
      if (c.entryType.dirty || c.name.dirty || c.shortName.dirty || c.preRegistrationLimit.dirty) {
        await manager.updateDiscipline(v._id, {
          entryType: v.entryType,
          name: v.name,
          shortName: v.shortName,
          preRegistrationLimit: v.preRegistrationLimit ?? undefined,
        });
      }
      if (saveStages) {
        if (v.stageId) {
          await this.updateOneStage(v.stageId, mode, options);
        } else {
          for (const stage of reader.stagesByDiscipline(v._id) as StageRecord[])
            await manager.updateStage(stage._id, { tournamentMode: mode, options });
        }
      }
    } else {
      await this.saveNewDiscipline(form, mode, options, saveStages);
    }
    form.markAsPristine();
    form.markAsUntouched();
  }

  /** Saves the settings, then opens pre-registration or check-in with the planned courts. */
  async prepareForCheckIn(): Promise<TournamentId> {
    const tournamentId = await this.saveTournament();
    await this.managerOrFail().prepareForCheckIn(this.infoForm.controls.numTablesPlanned.value);
    return tournamentId;
  }

  /** Sets the tournament state the next save writes. */
  setState(state: string): void {
    this.stateChosen = true;
    if (this.infoForm.controls.state.value === state) return;
    this.infoForm.controls.state.setValue(state);
    this.infoForm.markAsDirty();
  }

  destroy(): void {
    this.subscriptions.unsubscribe();
    this.subscriptions = new Subscription();
    this.clearDisciplines();
  }

  // ---- inside

  private isValid(): boolean {
    const ok = (status: string) => status !== 'INVALID' && status !== 'PENDING';
    return ok(this.infoForm.status) && ok(this.disciplines.status);
  }

  private managerOrFail(): TournamentManager {
    return managerOrFail(this.tournaments);
  }

  private storedTournament(): EngineRecord | undefined {
    return storedTournament(this.tournaments);
  }

  private defaultDisciplineName(num: number): string {
    return this.translate.instant('TOURNAMENT_SETUP-DEFAULT_DISCIPLINE_NAME', { num });
  }
  private defaultDisciplineShortName(num: number): string {
    return this.translate.instant('TOURNAMENT_SETUP-DEFAULT_DISCIPLINE_SHORT_NAME', { num });
  }
  private encounterName(num: number): string {
    return this.translate.instant('TOURNAMENT_SETUP-DEFAULT_ENCOUNTER_NAME', { num });
  }

  private clearDisciplines(): void {
    for (const subscription of this.disciplineSubscriptions.values()) subscription.unsubscribe();
    this.disciplineSubscriptions.clear();
    this.disciplines.clear();
  }

  /**
   * Follows the open tournament: the form's state (unless chosen by `setState`), the fields
   * locked once it left planning, and the locks of stored disciplines.
   */
  private followTournament(): Subscription {
    const streams = this.tournaments.streams;
    const tournamentId = this.tournaments.manager.tournamentId;
    const subscription = merge(streams.tournamentState(tournamentId), streams.transactionStream)
      .pipe(startWith(null))
      .subscribe(() => {
        if (this.tournaments.tournamentId && this.tournaments.tournamentId !== tournamentId) return;
        this.applyTournamentState();
      });
    this.subscriptions.add(subscription);
    return subscription;
  }

  private applyTournamentState(): void {
    const stored = this.storedTournament();
    if (!stored) return;
    const state = (stored['state'] as string) ?? 'planned';
    if (!this.stateChosen && this.infoForm.controls.state.value !== state)
      this.infoForm.controls.state.setValue(state, { emitEvent: false });
    const planned = state === 'planned';
    enableWhen(this.infoForm.controls.numTablesPlanned, planned);
    enableWhen(this.infoForm.controls.id, planned);
    for (const form of this.disciplines.controls) this.applyDisciplineLocks(form);
  }

  /** A stored discipline keeps its entry type and mode once it has entries or no planned stage. */
  private applyDisciplineLocks(form: DisciplineForm): void {
    const disciplineId = form.controls._id.value;
    if (!disciplineId) return;
    const reader: TournamentReader = this.tournaments.reader;
    if (!reader.disciplineOrNullById(disciplineId)) return;
    const stages = reader.stagesByDiscipline(disciplineId) as StageRecord[];
    const anyPlanned = stages.some((s) => s.state === 'planned');
    const entries = (reader.entryIdsByDiscipline(disciplineId, { includeDeactivated: true }) as string[]).length;
    const preRegistrations = (reader.preRegistrationsByDiscipline(disciplineId) as unknown[]).length;
    const locked = !anyPlanned || entries > 0 || preRegistrations > 0;
    enableWhen(form.controls.entryType, !locked);
    enableWhen(form.controls.mode, !locked);
    enableWhen(form.controls.numEncounters, anyPlanned);
    enableWhen(form.controls.hasMatchConfiguration, anyPlanned);
    enableWhen(form.controls.randomizeEntries, anyPlanned);
  }

  private wireDiscipline(form: DisciplineForm): void {
    const c = form.controls;
    const subscription = new Subscription();
    const first = () => c.matchConfigurations.at(0);

    const applyModeRules = (modeId: string, withRounds: boolean) => {
      const mode = lookupModeConfig(modeId);
      this.applyDrawRule(form, mode);
      if (mode.supportsByeRating) enableWhen(c.byeRating, true);
      else {
        c.byeRating.setValue(false);
        enableWhen(c.byeRating, false);
      }
      if (withRounds) this.applyRoundsRule(form);
      this.applyBucketRule(form, mode);
      return mode;
    };
    if (c.mode.value) applyModeRules(c.mode.value, true);

    const quickEntryRule = () => {
      const encounter = first();
      if (!encounter) return;
      const on = encounter.controls.quickEntry.value;
      enableWhen(encounter.controls.numPoints, !on);
      for (const field of [
        c.useCloseMatchRating,
        c.closeMatchDifference,
        c.closeMatchPointsWin,
        c.closeMatchPointsLoose,
      ])
        enableWhen(field, !on);
    };
    quickEntryRule();
    const firstEncounter = first();
    if (firstEncounter) {
      subscription.add(firstEncounter.controls.quickEntry.valueChanges.subscribe(quickEntryRule));
      subscription.add(
        firstEncounter.controls.draw.valueChanges.subscribe((draw) => enableWhen(c.pointsForDraw, draw === true)),
      );
    }
    subscription.add(
      c.numEncounters.valueChanges.subscribe((count) => {
        const added = resizeEncounters(c.matchConfigurations, Number(count), (n) => this.encounterName(n));
        if (added.length > 0 && c.mode.value) this.applyDrawRule(form, lookupModeConfig(c.mode.value));
      }),
    );
    subscription.add(
      c.mode.valueChanges.subscribe((modeId) => {
        if (!modeId) return;
        const mode = applyModeRules(modeId, false);
        const supported = mode.supportedEntryTypes as DisciplineEntryType[];
        if (!supported.includes(c.entryType.value) && supported.length > 0) c.entryType.setValue(supported[0]);
      }),
    );
    subscription.add(c.preDrawMatches.valueChanges.subscribe(() => this.applyRoundsRule(form)));
    const playersRule = (entryType: string) =>
      c.numPlayersPerTeam.setValue(playersPerTeamFor(entryType, c.numPlayersPerTeam.value, this.triplesAllowed));
    playersRule(c.entryType.value);
    subscription.add(c.entryType.valueChanges.subscribe(playersRule));
    this.disciplineSubscriptions.set(form, subscription);
    this.applyDisciplineLocks(form);
  }

  private applyDrawRule(form: DisciplineForm, mode: ModeConfig): void {
    for (const encounter of form.controls.matchConfigurations.controls) {
      if (mode.drawAllowed) enableWhen(encounter.controls.draw, true);
      else {
        encounter.controls.draw.setValue(false);
        enableWhen(encounter.controls.draw, false);
      }
    }
  }

  private applyRoundsRule(form: DisciplineForm): void {
    const rounds = form.controls.numRoundsPlanned;
    if (form.controls.preDrawMatches.value) {
      rounds.setValidators(Validators.required);
      enableWhen(rounds, true);
      if (rounds.value == null) rounds.setValue(5);
    } else {
      rounds.clearValidators();
      enableWhen(rounds, false);
    }
    rounds.updateValueAndValidity();
  }

  private applyBucketRule(form: DisciplineForm, mode: ModeConfig): void {
    const wanted = mode.bucketCategories ?? [];
    const categories = form.controls.bucketCategories;
    for (let i = categories.length - 1; i >= 0; --i)
      if (!wanted.some((w) => w.categoryId === categories.at(i).controls.categoryId.value)) categories.removeAt(i);
    for (const category of wanted) {
      let present = categories.controls.find((f) => f.controls.categoryId.value === category.categoryId);
      if (!present) {
        present = createBucketCategoryForm(category.categoryId);
        categories.push(present);
      }
      const buckets = present.controls.buckets;
      for (let i = buckets.length - 1; i >= 0; --i)
        if (!category.buckets.some((b) => b.bucketId === buckets.at(i).controls.bucketId.value)) buckets.removeAt(i);
      category.buckets.forEach((bucket, i) => {
        if (buckets.controls.some((f) => f.controls.bucketId.value === bucket.bucketId)) return;
        buckets.push(
          createBucketForm({
            bucketId: bucket.bucketId,
            name: 'Bucket ' + letter(i),
            code: letter(i),
            color: BUCKET_PALETTE[i % BUCKET_PALETTE.length],
          }),
        );
      });
    }
  }

  /**
   * Updates the stage a discipline form edits. A planned stage and its groups take mode and
   * options anew; a stage that is under way keeps every group's mode and the options nobody
   * changed: only the changed fields are laid over the stage and its groups.
   */
  private async updateOneStage(
    stageId: string,
    mode: TournamentModeId,
    options: EngineRecord,
    disciplineIds?: string[],
  ) {
    const manager = this.managerOrFail();
    const reader = this.tournaments.reader;
    const stage = reader.stageById(stageId) as StageRecord;
    if (stage.state === 'planned') {
      const standingsConfig =
        stage.tournamentMode === mode && stage.standingsConfig
          ? stage.standingsConfig
          : this.config.getStandingsConfig(mode);
      await manager.updateStageAndGroups(stageId, mode, standingsConfig, options, true, disciplineIds);
      return;
    }
    const before = stage.options ?? {};
    const changed: EngineRecord = {};
    for (const [key, value] of Object.entries(options)) if (!sameJson(before[key], value)) changed[key] = value;
    if (Object.keys(changed).length === 0) return;
    await manager.updateStage(stageId, { options: { ...before, ...changed } });
    await manager.updateOptionsForStage(stageId, changed);
  }

  private stageName(mode: TournamentModeId): string {
    return this.translate.instant(
      lookupModeConfig(mode).elimination ? 'COMMON-ELIMINATION' : 'COMMON-PRELIMINARY_ROUND',
    );
  }

  private async saveNewDiscipline(
    form: DisciplineForm,
    mode: TournamentModeId,
    options: EngineRecord,
    saveStages: boolean,
  ) {
    const manager = this.managerOrFail();
    const v = form.getRawValue();
    const extra = v.preRegistrationLimit != null ? { preRegistrationLimit: v.preRegistrationLimit } : {};
    let discipline: EngineRecord;
    if (saveStages) {
      discipline = await manager.addDisciplineWithStage(
        v.name,
        v.shortName,
        this.stageName(mode),
        v.entryType,
        mode,
        options,
        this.config.getStandingsConfig(mode),
        extra,
      );
      const stage = this.tournaments.reader.latestStageOrNullByDiscipline(
        discipline._id as string,
      ) as StageRecord | null;
      form.controls.stageId.setValue(stage?._id ?? null);
    } else {
      discipline = await manager.addDiscipline(v.name, v.shortName, v.entryType, extra);
    }
    form.controls._id.setValue(discipline._id as string);
  }

  private async updateSharedPreliminaryStage(form: DisciplineForm): Promise<void> {
    const manager = this.managerOrFail();
    const mode = form.controls.mode.value!;
    const options = this.convertToStageOptions(form);
    const disciplineIds = (this.tournaments.reader.disciplinesByTournament(manager.tournamentId) as EngineRecord[]).map(
      (d) => d._id as string,
    );
    const stageId = form.controls.stageId.value;
    if (stageId) {
      await this.updateOneStage(stageId, mode, options, disciplineIds);
    } else {
      const stage = await manager.addStage(
        this.stageName(mode),
        mode,
        this.config.getStandingsConfig(mode),
        options,
        disciplineIds,
      );
      form.controls.stageId.setValue(stage._id as string);
      form.markAsPristine();
    }
  }
}
