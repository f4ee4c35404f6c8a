// The state machine behind the check-in box: which rows the box shows in each step, what a
// confirmed row does, and when the entry is handed to the list's strategy for storing.
import { Injector, signal, type Signal } from '@angular/core';
import { TranslateService } from '@ngx-translate/core';
import { Subscription, combineLatest, startWith } from 'rxjs';

import {
  NO_PARTNER_ENTRY_ID,
  type BucketAssignment,
  type BucketCategoryRecord,
  type Discipline,
  type Entry,
  type EntryId,
  type TournamentId,
} from '@zel/engine';

import { TournamentServiceBase } from '../../../storage';
import { SnackBarService } from '../../../ui-kit';
import {
  SearchPlayer,
  ENTRY_NAME_SEPARATOR,
  EntryNameService,
  NO_DATABASE_COMMAND_ID,
  BucketSearchItem,
  CommandSearchItem,
  DbPlayerSearchItem,
  DisciplineSearchItem,
  ENTRY_FLOW_COMMANDS,
  NoPartnerSearchItem,
  PlayerNameSearchItem,
  PreRegistrationEntrySearchItem,
  type BucketItemData,
  type DisciplineItemData,
  type SearchModel,
  createSearchSource,
  excludeSearchItems,
  withFixedSearchItems,
  withSearchHeader,
  type FixedSearchItem,
  type SearchItem,
  type SearchSource,
} from '../../../players';
import type { LiveTournament } from '../entry-name/live-tournament';
import {
  DEFAULT_CHECK_IN_CONFIG,
  computeCheckInConfig,
  requiredPlayersForTeam,
  type CheckInConfig,
} from './check-in-config';
import { buildDisciplineAssignments, disciplineSlotItem, isNoPartner, type DisciplineSlot } from './discipline-slots';
import {
  CheckInEntryStrategy,
  PreRegistrationEntryStrategy,
  TEAM_INCOMPLETE,
  type EntryFlowMode,
  type EntryStrategy,
} from './entry-strategies';

export type EntryFlowState =
  'player-search' | 'partner-search' | 'select-discipline' | 'select-bucket' | 'player-options';

/** The discipline being edited: the record, or the data of its row in the discipline list. */
export type SelectedDiscipline = Discipline | DisciplineItemData;

export const ALREADY_IN_TOURNAMENT = 'CHECK_IN-ERROR-PLAYER_NAME_ALREADY_IN_TOURNAMENT';
export const SAME_PLAYER_AS_PARTNER = 'CHECK_IN-ERROR-SAME_PLAYER_AS_PARTNER';
export const LATE_CHECK_IN_NOT_POSSIBLE = 'ZEL_CORE-ERROR-LATE_CHECK_IN_NOT_POSSIBLE';
const LIST_HEADER = 'CHECK_IN-SEARCH_FIELD_LIST_HEADER-';
const PLACEHOLDER = 'CHECK_IN-SEARCH_FIELD_PLACEHOLDER-';

export const PLAYERS_SOURCE_ID = 'players';
export const PRE_REGISTRATIONS_SOURCE_ID = 'pre-registrations';
const PLAYER_BASE_LIMIT = 20;
const PRE_REGISTRATION_BASE_LIMIT = 1000;

export interface EntryFlowDependencies {
  tournament: LiveTournament;
  translate: TranslateService;
  names: EntryNameService;
  snackBar: SnackBarService;
}

interface HistoryStep {
  state: EntryFlowState;
  selection: SearchPlayer[];
}

interface EnterOptions {
  /** Put the current state on the history (default). */
  push?: boolean;
  /** Cut the history back to before the last earlier visit of the new state (default). */
  cut?: boolean;
}

const isDisciplineRecord = (d: SelectedDiscipline): d is Discipline => !('label' in d);

export class EntryFlowController {
  private readonly stateSignal = signal<EntryFlowState>('player-search');
  private readonly configSignal = signal<CheckInConfig>(DEFAULT_CHECK_IN_CONFIG);
  private readonly selectedSignal = signal<readonly SearchPlayer[]>([]);

  readonly state: Signal<EntryFlowState> = this.stateSignal.asReadonly();
  readonly config: Signal<CheckInConfig> = this.configSignal.asReadonly();
  readonly selectedPlayers: Signal<readonly SearchPlayer[]> = this.selectedSignal.asReadonly();

  private openSlots: DisciplineSlot[] = [];
  private checkedInSlots: DisciplineSlot[] = [];
  private usedEntryIds = new Set<EntryId>();
  private history: HistoryStep[] = [];
  private entrySelection: SearchPlayer[] = [];
  private selectedDiscipline: SelectedDiscipline | undefined;
  private playerDbActive = false;
  private bucketIndex = 0;
  private chosenBuckets: BucketAssignment[] = [];
  private dbPlayers: readonly SearchPlayer[] = [];
  private readonly savedNames = new Map<EntryId, SearchPlayer>();
  private preRegistrationEntries: Entry[] = [];
  private playerBase: SearchSource = createSearchSource({ id: PLAYERS_SOURCE_ID, items: [] });
  private playerBaseSize = 0;
  private preRegistrationBase: SearchSource = createSearchSource({ id: PRE_REGISTRATIONS_SOURCE_ID, items: [] });
  private preRegistrationBaseSize = 0;
  private readonly subscriptions = new Subscription();

  constructor(
    private readonly model: SearchModel,
    readonly strategy: EntryStrategy,
    private readonly deps: EntryFlowDependencies,
  ) {
    const { streams } = deps.tournament;
    const id = this.tournamentId;
    this.subscriptions.add(
      combineLatest([
        streams.tournament(id),
        streams.disciplines(id),
        streams.anyStageTrigger.pipe(startWith(null)),
      ]).subscribe(() => this.takeOverConfig()),
    );
    this.subscriptions.add(streams.disciplines(id).subscribe(() => this.disciplinesChanged()));
    if (strategy.preRegistrationEntries$)
      this.subscriptions.add(
        strategy.preRegistrationEntries$.subscribe((entries) => {
          this.preRegistrationEntries = entries;
          this.rebuildBases();
          if (this.stateSignal() === 'player-search') this.showPlayerSearchSources();
        }),
      );
    this.rebuildBases();
    this.initState();
  }

  private get reader() {
    return this.deps.tournament.reader;
  }
  private get tournamentId(): TournamentId {
    return this.deps.tournament.reader.tournamentId();
  }

  /** The merged player list of the enabled player databases (empty when none is enabled). */
  setPlayerDbs(players: readonly SearchPlayer[]): void {
    this.dbPlayers = [...players];
    this.rebuildBases();
    this.updatePlayerDbActive();
    if (this.stateSignal() === 'player-search') this.showPlayerSearchSources();
  }

  /** Players per entry of the discipline (the selected one unless given). */
  requiredPlayersForTeam(discipline: Pick<Discipline, '_id' | 'entryType'> | undefined = this.selectedDiscipline) {
    return requiredPlayersForTeam(this.reader, this.configSignal(), discipline);
  }

  /** What the box reports on Enter or a click. */
  async selectOption(query: string, item: SearchItem): Promise<void> {
    this.model.clearError();
    switch (item.renderer) {
      case 'db-player':
      case 'player-name':
        return this.choosePlayer(item.data as SearchPlayer);
      case 'pre-registration-entry':
        return this.takeOverPreRegistration(item.data as Entry);
      case 'pre-registration-no-partner':
        return this.noPartner();
      case 'discipline':
        return this.chooseDiscipline(item as SearchItem<DisciplineItemData>);
      case 'bucket':
        return this.chooseBucket(item as SearchItem<BucketItemData>);
      case 'command':
        return this.runCommand(query, item.id);
      default:
        throw new Error(`Unexpected renderer ${String(item.renderer)}`);
    }
  }

  /** What the box reports on Escape or its back button. */
  goBack(): void {
    this.model.clearError();
    const step = this.history.pop();
    if (!step) return this.initState();
    this.setSelected(step.selection);
    switch (step.state) {
      case 'player-search':
        return this.initState();
      case 'select-bucket':
        return this.enterBucket(Math.max(0, this.bucketIndex - 1), { push: false });
      default:
        return this.enter(step.state, { push: false });
    }
  }

  destroy(): void {
    this.subscriptions.unsubscribe();
  }

  // ---- transitions ---------------------------------------------------------------------------

  private async runCommand(query: string, id: string): Promise<void> {
    switch (id) {
      case ENTRY_FLOW_COMMANDS.remove:
        return this.removeFromDiscipline();
      case ENTRY_FLOW_COMMANDS.back:
        return this.goBack();
      case NO_DATABASE_COMMAND_ID:
        return this.choosePlayer(PlayerNameSearchItem.fromNameString(query).data);
      case ENTRY_FLOW_COMMANDS.saveAssignments:
        return this.saveAndStart();
      case ENTRY_FLOW_COMMANDS.removeFromTournament:
        return this.removeFromTournament();
      default:
        throw new Error(`Unexpected command ${id}`);
    }
  }

  private async choosePlayer(player: SearchPlayer): Promise<void> {
    const config = this.configSignal();
    const state = this.stateSignal();
    if (this.selectedSignal().some((p) => p._id === player._id)) return this.toError(SAME_PLAYER_AS_PARTNER);
    this.setSelected([...this.selectedSignal(), player]);
    if (state === 'player-search') this.buildSlots();
    const registrations = this.strategy.registrationsForDuplicateCheck(player);
    if (config.sdc) {
      if (registrations.length > 0) {
        if (this.strategy.mode === 'check-in' && config.multiDiscipline)
          return this.completeEntry({ forced: true, adding: false });
        this.setSelected(this.existingRegistrationPlayers());
        if (this.strategy.mode === 'pre-registration' && config.multiDiscipline) return this.enter('select-discipline');
        return this.enter('player-options');
      }
      if (this.selectedSignal().length === config.playersPerTeam)
        return this.completeEntry({ forced: true, adding: false });
    } else if (config.multiDiscipline && !this.selectedDiscipline) {
      return this.enter('select-discipline');
    }
    const discipline = this.selectedDiscipline;
    if (discipline && registrations.some((r) => r.disciplineId === discipline._id)) {
      if (this.selectedSignal().length === 1 && this.playerDbActive) return this.enter('player-options');
      this.dropLastPlayer();
      return this.toError(ALREADY_IN_TOURNAMENT);
    }
    const entryType = discipline?.entryType ?? config.globalEntryType;
    if (
      (state === 'player-search' || state === 'partner-search') &&
      entryType === 'byp' &&
      this.selectedSignal().length < this.requiredPlayersForTeam()
    )
      return this.enter('partner-search', { cut: state !== 'partner-search' });
    if (this.usedEntryIds.has(player._id)) return this.enter('player-options');
    return this.completeEntry({ forced: false, adding: true });
  }

  private async completeEntry(options: { forced: boolean; adding: boolean }): Promise<void> {
    const discipline = this.selectedDiscipline;
    if (!discipline) return this.enter('select-discipline');
    if (options.adding && !this.fillSlot(discipline, this.selectedSignal())) return;
    if (this.bucketCategories(discipline).length > 0) return this.startBuckets();
    if (this.configSignal().multiDiscipline) return this.enter('select-discipline', { push: false });
    if (options.forced) return this.enter('select-discipline');
    return this.saveAndStart();
  }

  /**
   * The discipline's open slot takes the players needed for an entry, from the front. A checked-in
   * slot that was emptied in this edit takes them back. Reports whether the slot took them.
   */
  private fillSlot(discipline: Pick<Discipline, '_id' | 'entryType'>, players: readonly SearchPlayer[]): boolean {
    const slot =
      this.openSlots.find((s) => s.discipline._id === discipline._id && !s.disabled) ??
      this.checkedInSlots.find((s) => s.discipline._id === discipline._id && !s.disabled && s.players.length === 0);
    if (!slot) {
      this.toError(LATE_CHECK_IN_NOT_POSSIBLE);
      return false;
    }
    const required = this.requiredPlayersForTeam(discipline);
    if (players.length < required) {
      this.toError(TEAM_INCOMPLETE, { total: required });
      return false;
    }
    slot.players = players.slice(0, required);
    slot.incomplete = slot.players.some(isNoPartner);
    return true;
  }

  private async takeOverPreRegistration(entry: Entry): Promise<void> {
    const multi = this.configSignal().multiDiscipline;
    if (entry.type === 'team' && (multi || (entry.players ?? []).includes(NO_PARTNER_ENTRY_ID))) {
      const members = (entry.players ?? [])
        .filter((id): id is EntryId => !!id && id !== NO_PARTNER_ENTRY_ID)
        .map((id) => this.reader.entryOrNullById(id))
        .filter((member): member is Entry => member?.type === 'player' || member?.type === 'player_name')
        .map((member) => SearchPlayer.fromEntry(member));
      this.setSelected(members);
      this.buildSlots();
      return this.enter(multi ? 'select-discipline' : 'partner-search');
    }
    if (entry.type !== 'team' && multi) {
      this.setSelected([SearchPlayer.fromEntry(entry)]);
      this.buildSlots();
      return this.enter('select-discipline');
    }
    const discipline = this.selectedDiscipline;
    if (!discipline || !this.strategy.completePreRegistration)
      throw new Error('No discipline to complete the pre-registration in');
    await this.strategy.completePreRegistration(discipline, entry);
    this.rebuildBases();
    this.initState();
  }

  private async noPartner(): Promise<void> {
    const config = this.configSignal();
    const selected = this.selectedSignal();
    if (config.sdc) {
      const missing = Math.max(1, config.playersPerTeam - selected.length);
      this.setSelected([...selected, ...placeholders(missing)]);
      return this.enter('select-discipline');
    }
    const discipline = this.selectedDiscipline;
    if (!discipline) return this.enter('select-discipline');
    const missing = Math.max(1, this.requiredPlayersForTeam(discipline) - selected.length);
    if (!this.fillSlot(discipline, [...selected, ...placeholders(missing)])) return;
    return this.completeEntry({ forced: false, adding: false });
  }

  private async chooseDiscipline(item: SearchItem<DisciplineItemData>): Promise<void> {
    if (item.disabled) return;
    const discipline = item.data;
    this.selectedDiscipline = discipline;
    if (this.configSignal().sdc) {
      const selected = this.selectedSignal();
      for (const slot of [...this.checkedInSlots, ...this.openSlots]) {
        slot.players = slot.discipline._id === discipline._id ? [...selected] : [];
        slot.incomplete = slot.players.some(isNoPartner);
      }
      if (this.bucketCategories(discipline).length > 0) return this.startBuckets();
      return this.saveAndStart();
    }
    if (discipline.selected) return this.enter('player-options');
    if (discipline.entryType === 'byp' && this.selectedSignal().length < this.requiredPlayersForTeam(discipline))
      return this.enter('partner-search');
    if (!this.fillSlot(discipline, this.selectedSignal())) return;
    if (this.bucketCategories(discipline).length > 0) return this.startBuckets();
    return this.enter('select-discipline', { push: false });
  }

  private async chooseBucket(item: SearchItem<BucketItemData>): Promise<void> {
    const discipline = this.selectedDiscipline;
    if (!discipline) throw new Error('No discipline selected for a bucket');
    const { bucketId, categoryId } = item.data;
    if (bucketId) this.chosenBuckets.push({ categoryId, bucketId });
    if (this.bucketIndex + 1 < this.bucketCategories(discipline).length)
      return this.enterBucket(this.bucketIndex + 1, { cut: false });
    const slot = this.slotOf(discipline);
    if (slot) slot.bucketAssignments = [...this.chosenBuckets];
    const config = this.configSignal();
    if (config.sdc || !config.multiDiscipline) return this.saveAndStart();
    return this.enter('select-discipline', { push: false });
  }

  private async removeFromDiscipline(): Promise<void> {
    const discipline = this.selectedDiscipline;
    const slot = discipline ? this.slotOf(discipline) : undefined;
    if (!slot) throw new Error('No assignments found');
    slot.players = [];
    if (!this.configSignal().multiDiscipline) await this.saveAssignments();
    this.goBack();
  }

  private async removeFromTournament(): Promise<void> {
    const slots = [...this.checkedInSlots, ...this.openSlots];
    if (slots.length > 0) {
      for (const slot of slots) slot.players = [];
      await this.saveAssignments();
    }
    this.goBack();
  }

  private async saveAndStart(): Promise<void> {
    await this.saveAssignments();
    this.initState();
  }

  private async saveAssignments(): Promise<void> {
    await this.strategy.persistAssignments({
      openSlots: this.openSlots,
      checkedInSlots: this.checkedInSlots,
      selectedPlayers: this.selectedSignal(),
      playersPerTeam: this.configSignal().playersPerTeam,
      playerDbActive: this.playerDbActive,
      onSavedName: (player) => this.nameSaved(player),
      onError: (key, params) => this.toError(key, params),
    });
    this.openSlots = [];
    this.checkedInSlots = [];
    this.rebuildBases();
  }

  // ---- states --------------------------------------------------------------------------------

  /** The start: player search with nothing selected. */
  private initState(): void {
    const config = this.configSignal();
    this.stateSignal.set('player-search');
    this.history = [];
    this.setSelected([]);
    this.entrySelection = [];
    this.openSlots = [];
    this.checkedInSlots = [];
    this.selectedDiscipline = config.multiDiscipline ? undefined : this.disciplines()[0];
    this.usedEntryIds = new Set();
    this.updatePlayerDbActive();
    this.showPlayerSearchSources();
    this.model.reset();
    this.present();
  }

  private enter(state: EntryFlowState, options: EnterOptions = {}): void {
    const from = this.stateSignal();
    this.moveTo(state, options);
    switch (state) {
      case 'partner-search':
        this.usedEntryIds = this.strategy.partnerSearchBlacklist(this.configSignal().sdc, this.selectedDiscipline);
        this.model.setSources(this.partnerSources());
        this.model.panelEnabled.set(this.playerDbActive);
        this.model.reset();
        break;
      case 'select-discipline':
        this.enterSelectDiscipline(from, options.push !== false);
        break;
      case 'player-options':
        this.model.setSources([createSearchSource({ id: 'player-options', items: [this.removeCommand()] })]);
        this.model.panelEnabled.set(true);
        this.model.reset();
        break;
      case 'select-bucket':
      case 'player-search':
        throw new Error(`Unexpected state ${state}`);
    }
    this.present();
  }

  /** Cuts and pushes the history as asked, then makes the state current with the selection as its entry selection. */
  private moveTo(state: EntryFlowState, options: EnterOptions): void {
    if (options.cut !== false) {
      const last = this.history.map((step) => step.state).lastIndexOf(state);
      if (last >= 0) this.history = this.history.slice(0, last);
    }
    if (options.push !== false) this.history.push({ state: this.stateSignal(), selection: this.entrySelection });
    this.stateSignal.set(state);
    this.entrySelection = [...this.selectedSignal()];
  }

  private enterSelectDiscipline(from: EntryFlowState, pushed: boolean): void {
    const config = this.configSignal();
    const pre = this.strategy.mode === 'pre-registration';
    this.selectedDiscipline = undefined;
    const item = (slot: DisciplineSlot, open: boolean) => disciplineSlotItem(slot, open, (p) => this.playerNames(p));
    if (config.sdc) {
      const items = [
        ...this.openSlots.map((slot) => item(slot, true)),
        ...(pre ? [] : this.checkedInSlots.map((slot) => item(slot, false))),
      ].sort((a, b) => a.data.order - b.data.order);
      if (!pre && this.checkedInSlots[0]?.players.length) {
        this.setSelected(this.checkedInSlots[0].players);
        this.entrySelection = [...this.selectedSignal()];
      }
      this.model.setSources([
        this.listSource('sdc-disciplines', items, 'change-discipline'),
        createSearchSource({ id: 'discipline-commands', items: [this.command('removeFromTournament')] }),
      ]);
      this.model.panelEnabled.set(true);
      this.model.reset();
      this.model.selectRowWhere((row) => row.kind === 'item' && isSelectedDisciplineRow(row.item));
      return;
    }
    if (from === 'partner-search' || from === 'select-bucket') {
      this.setSelected(this.selectedSignal().slice(0, 1));
      this.entrySelection = [...this.selectedSignal()];
    }
    const open = this.openSlots.map((slot) => item(slot, true));
    const checkedIn = pre ? [] : this.checkedInSlots.map((slot) => item(slot, false));
    this.model.setSources([
      this.listSource('open-disciplines', open, 'open-disciplines'),
      this.listSource('checked-in-disciplines', checkedIn, 'checked-in-disciplines'),
      createSearchSource({ id: 'discipline-commands', items: [this.command('saveAssignments')] }),
    ]);
    this.model.panelEnabled.set(true);
    this.model.reset();
    if (!pushed || [...open, ...checkedIn].some((i) => i.data.selected)) this.model.selectLastItemRow();
  }

  private startBuckets(): void {
    this.chosenBuckets = [];
    this.enterBucket(0);
  }

  private enterBucket(index: number, options: EnterOptions = {}): void {
    const discipline = this.selectedDiscipline;
    if (!discipline) throw new Error('No discipline selected for a bucket');
    const categories = this.bucketCategories(discipline);
    const category = categories[index];
    if (!category) throw new Error(`No bucket category ${index}`);
    this.moveTo('select-bucket', options);
    this.bucketIndex = index;
    const earlier = new Set(categories.slice(0, index).map((c) => c.categoryId));
    this.chosenBuckets = this.chosenBuckets.filter((b) => earlier.has(b.categoryId));
    const { categoryId } = category;
    const items: SearchItem[] = [BucketSearchItem.notSet(this.t('COMMON-NOT_SET'), categoryId)];
    category.buckets.forEach((bucket, position) =>
      items.push(
        BucketSearchItem.fromBucket(
          `bucket:${categoryId}:${bucket.bucketId || position}`,
          bucket.bucketId,
          categoryId,
          { bucketId: bucket.bucketId, name: bucket.name ?? '', code: bucket.code ?? '', color: bucket.color ?? '' },
          bucket.name ?? '',
        ),
      ),
    );
    this.model.setSources([
      createSearchSource({
        id: `buckets:${categoryId}`,
        items,
        header: this.t(`COMMON-BUCKET_CATEGORIES-${categoryId}`),
      }),
    ]);
    this.model.panelEnabled.set(true);
    this.model.reset();
    this.present();
  }

  // ---- sources -------------------------------------------------------------------------------

  private rebuildBases(): void {
    const seen = new Set<string>();
    const items: SearchItem[] = [];
    const add = (item: SearchItem) => {
      if (seen.has(item.id)) return;
      seen.add(item.id);
      items.push(item);
    };
    this.dbPlayers.forEach((player) => add(DbPlayerSearchItem.fromPlayer(player)));
    this.strategy
      .tournamentNamedPlayers()
      .filter((entry) => entry.type === 'player' && !entry.reference?.length)
      .forEach((entry) => add(PlayerNameSearchItem.fromPlayer(entry, true)));
    this.savedNames.forEach((player) => add(PlayerNameSearchItem.fromSimplePlayer(player)));
    this.playerBaseSize = items.length;
    const noDatabase: FixedSearchItem = {
      item: CommandSearchItem.fromData(
        NO_DATABASE_COMMAND_ID,
        'link_off',
        this.t('CHECK_IN-COMMAND-ENTRY_NO_DATABASE'),
        'muted',
      ),
      visibility: 'query-only',
    };
    this.playerBase = withFixedSearchItems(
      createSearchSource({ id: PLAYERS_SOURCE_ID, items, limit: PLAYER_BASE_LIMIT }),
      [],
      [noDatabase],
    );

    const preItems = this.preRegistrationEntries.map((entry) =>
      PreRegistrationEntrySearchItem.fromEntry(this.reader.entryDisplayName(entry), entry),
    );
    this.preRegistrationBaseSize = preItems.length;
    this.preRegistrationBase = excludeSearchItems(
      createSearchSource({
        id: PRE_REGISTRATIONS_SOURCE_ID,
        items: preItems,
        header: this.t(`${LIST_HEADER}pre-registrations`),
        limit: PRE_REGISTRATION_BASE_LIMIT,
      }),
      this.strategy.completedPreRegistrationEntryIds?.() ?? new Set(),
    );
  }

  private showPlayerSearchSources(): void {
    this.model.setSources([this.preRegistrationBase, withSearchHeader(this.playerBase, this.listHeader())]);
    this.model.panelEnabled.set(this.preRegistrationBaseSize > 0 || this.playerBaseSize > 0);
  }

  private partnerSources(): SearchSource[] {
    const excluded = new Set([...this.usedEntryIds, ...this.selectedSignal().map((p) => p._id)]);
    const partners = withSearchHeader(excludeSearchItems(this.playerBase, excluded), this.listHeader());
    if (!this.strategy.allowsNoPartner) return [partners];
    return [
      withFixedSearchItems(partners, [{ item: NoPartnerSearchItem.create(), visibility: 'empty-query-only' }], []),
    ];
  }

  private listSource(id: string, items: SearchItem[], header: string): SearchSource {
    return createSearchSource({ id, items, header: this.t(LIST_HEADER + header), limit: items.length });
  }

  private command(name: 'removeFromTournament' | 'saveAssignments'): SearchItem {
    return name === 'removeFromTournament'
      ? CommandSearchItem.fromData(
          ENTRY_FLOW_COMMANDS.removeFromTournament,
          'delete',
          this.t('CHECK_IN-COMMAND-ENTRY_REMOVE_FROM_TOURNAMENT'),
        )
      : CommandSearchItem.fromData(
          ENTRY_FLOW_COMMANDS.saveAssignments,
          'how_to_reg',
          this.t('CHECK_IN-COMMAND-SAVE_ASSIGNMENTS'),
        );
  }

  private removeCommand(): SearchItem {
    const discipline = this.selectedDiscipline;
    const label =
      this.configSignal().multiDiscipline && discipline
        ? this.t('CHECK_IN-COMMAND-ENTRY_REMOVE_FROM_MULTI_DISCIPLINE', {
            shortName: discipline.shortName ?? '',
            name: discipline.name ?? '',
          })
        : this.t('CHECK_IN-COMMAND-ENTRY_REMOVE_FROM_DISCIPLINE');
    return CommandSearchItem.fromData(ENTRY_FLOW_COMMANDS.remove, 'delete', label);
  }

  // ---- presentation --------------------------------------------------------------------------

  /** The list header of the player lists in the current state. */
  private listHeader(): string {
    const state = this.stateSignal();
    if (state === 'partner-search') {
      const total = this.requiredPlayersForTeam();
      if (total > 2)
        return this.t(`${LIST_HEADER}partner-search-NTH`, { current: this.selectedSignal().length + 1, total });
      const discipline = this.selectedDiscipline;
      if (this.configSignal().multiDiscipline && discipline)
        return this.t(`${LIST_HEADER}partner-search-MULTIPLE-DISCIPLINES`, {
          shortName: discipline.shortName ?? '',
          name: discipline.name ?? '',
        });
    }
    return this.t(LIST_HEADER + state);
  }

  /** Icon, placeholder and header of the box after a state change. */
  private present(): void {
    const state = this.stateSignal();
    this.model.icon.set(this.history.length > 0 ? 'arrow_back' : 'search');
    const total = this.requiredPlayersForTeam();
    this.model.placeholder.set(
      state === 'partner-search' && total > 2
        ? this.t(`${PLACEHOLDER}partner-search-NTH`, { current: this.selectedSignal().length + 1, total })
        : this.t(PLACEHOLDER + state),
    );
    const discipline = this.selectedDiscipline;
    const header =
      state === 'player-options' && this.configSignal().multiDiscipline && discipline && !isDisciplineRecord(discipline)
        ? `[${discipline.shortName}] ${discipline.label}`
        : this.playerNames(this.selectedSignal());
    this.model.header.set(header || undefined);
  }

  /** Shows a user error in the box (which shakes) and as a toast; the flow stays where it is. */
  private toError(key: string, params?: Record<string, unknown>): void {
    this.model.raiseError({ code: key, messageKey: key, params, severity: 'error' });
    this.deps.snackBar.errToast(this.t(key, params));
  }

  // ---- helpers -------------------------------------------------------------------------------

  private takeOverConfig(): void {
    const config = computeCheckInConfig(this.reader, this.tournamentId);
    this.configSignal.set(config);
    this.model.headerEnabled.set(!config.sdc || config.globalEntryType !== 'byp');
  }

  private disciplinesChanged(): void {
    if (this.playerDbActive || this.playerBaseSize > 0) this.playerDbActive = this.configSignal().playerInputPossible;
    if (this.stateSignal() === 'player-search' && this.selectedSignal().length === 0)
      this.selectedDiscipline = this.configSignal().multiDiscipline ? undefined : this.disciplines()[0];
  }

  private updatePlayerDbActive(): void {
    this.playerDbActive =
      this.playerBaseSize === 0 && this.preRegistrationBaseSize === 0 ? false : this.configSignal().playerInputPossible;
  }

  private nameSaved(player: SearchPlayer): void {
    if (this.savedNames.has(player._id)) return;
    this.savedNames.set(player._id, player);
    this.rebuildBases();
  }

  private buildSlots(): void {
    const slots = buildDisciplineAssignments(this.reader, this.strategy, this.selectedSignal(), this.strategy.mode);
    this.openSlots = slots.open;
    this.checkedInSlots = slots.checkedIn;
  }

  private slotOf(discipline: Pick<Discipline, '_id'>): DisciplineSlot | undefined {
    return (
      this.openSlots.find((s) => s.discipline._id === discipline._id) ??
      this.checkedInSlots.find((s) => s.discipline._id === discipline._id)
    );
  }

  private existingRegistrationPlayers(): SearchPlayer[] {
    return this.strategy.existingRegistrationPlayers(this.openSlots, this.checkedInSlots, this.selectedDiscipline);
  }

  private bucketCategories(discipline: Pick<Discipline, '_id'>): BucketCategoryRecord[] {
    return this.reader.latestStageOrNullByDiscipline(discipline._id)?.options?.bucketCategories ?? [];
  }

  private disciplines(): Discipline[] {
    return this.reader.disciplinesByTournament(this.tournamentId);
  }

  private setSelected(players: readonly SearchPlayer[]): void {
    this.selectedSignal.set([...players]);
  }

  private dropLastPlayer(): void {
    this.setSelected(this.selectedSignal().slice(0, -1));
  }

  private playerNames(players: readonly SearchPlayer[]): string {
    return players.map((player) => this.deps.names.getPlayerName({ ...player })).join(ENTRY_NAME_SEPARATOR);
  }

  private t(key: string, params?: Record<string, unknown>): string {
    return this.deps.translate.instant(key, params) as string;
  }
}

function placeholders(count: number): SearchPlayer[] {
  return Array.from({ length: count }, () => SearchPlayer.fromNoPartner());
}

function isSelectedDisciplineRow(item: SearchItem): boolean {
  return DisciplineSearchItem.isItem(item) && item.data.selected;
}

export interface EntryFlowOptions {
  /** The page's injector: the flow takes the open tournament, translations, entry names and toasts from it. */
  injector: Injector;
  /** The model of the search box the flow drives. */
  model: SearchModel;
  mode: EntryFlowMode;
  /** Called with the players after a check-in was stored (check-in mode). */
  afterCheckIn?: (players: readonly SearchPlayer[]) => void;
}

/** The flow of one list of the check-in page; `destroy` it when the list changes or the page closes. */
export function createEntryFlow(options: EntryFlowOptions): EntryFlowController {
  const { injector } = options;
  const tournament = injector.get(TournamentServiceBase) as LiveTournament;
  const strategy =
    options.mode === 'check-in'
      ? new CheckInEntryStrategy(tournament, options.afterCheckIn)
      : new PreRegistrationEntryStrategy(tournament);
  return new EntryFlowController(options.model, strategy, {
    tournament,
    translate: injector.get(TranslateService),
    names: injector.get(EntryNameService),
    snackBar: injector.get(SnackBarService),
  });
}
