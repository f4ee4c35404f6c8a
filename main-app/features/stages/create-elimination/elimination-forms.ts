// The forms of the create-elimination page: one per discipline of the source stage, each with
// its trees, their place ranges and mode rules, and what they hand to qualification seeding.
import { FormArray, FormControl, FormGroup, type AbstractControl } from '@angular/forms';
import { Subject, Subscription } from 'rxjs';

import type {
  DrawRounds,
  EntrySeedingMode,
  MatchConfigurationRecord,
  StageOptions,
  StageTransitionGroup,
  TeamSeedingMode,
  TournamentModeId,
  TournamentReader,
} from '@zel/engine';

export type KoMode = 'elimination' | 'double_elimination' | 'direct_playoffs' | 'lord_have_mercy';

/** One tree as a wizard or the poule defaults preset it. */
export interface EliminationTreePreset {
  name?: string;
  poulesSeeding?: string;
  fromPlace?: number;
  toPlace?: number;
  thirdPlace?: boolean;
  createTeams?: boolean;
  koMode?: string;
  hasMatchConfiguration?: boolean;
  numEncounters?: number;
  matchConfigurations?: Array<Partial<EncounterValues>>;
}

/** The initial set-up of the page's forms. */
export interface EliminationTreesConfig {
  trees: EliminationTreePreset[];
  mutable?: boolean;
  mutableFields?: string[];
  immutableFields?: string[];
}

export interface EncounterValues {
  name: string;
  quickEntry: boolean;
  numPoints: number;
  numSets: number;
  draw: boolean;
}

export type TreeEncounterForm = FormGroup<{
  name: FormControl<string>;
  quickEntry: FormControl<boolean>;
  numPoints: FormControl<number>;
  numSets: FormControl<number>;
  draw: FormControl<boolean>;
}>;

export type TreeForm = FormGroup<{
  _id: FormControl<string>;
  name: FormControl<string>;
  poulesSeeding: FormControl<string>;
  fromPlace: FormControl<number>;
  toPlace: FormControl<number>;
  thirdPlace: FormControl<boolean>;
  koMode: FormControl<KoMode>;
  createTeams: FormControl<boolean>;
  drawTeamSize: FormControl<number>;
  teamSeeding: FormControl<TeamSeedingMode>;
  hasMatchConfiguration: FormControl<boolean>;
  numEncounters: FormControl<number>;
  matchConfigurations: FormArray<TreeEncounterForm>;
}>;

export type TreeValue = ReturnType<TreeForm['getRawValue']>;

export const KO_MODE_OPTIONS: ReadonlyArray<{ value: KoMode; label: string; description: string }> = [
  {
    value: 'elimination',
    label: 'TOURNAMENT_SETUP-SELECT_OPTION-KO_MODE_TITLE_SINGLE',
    description: 'TOURNAMENT_SETUP-SELECT_OPTION-KO_MODE_DESC_SINGLE',
  },
  {
    value: 'double_elimination',
    label: 'TOURNAMENT_SETUP-FORM_LABEL-DOUBLE_ELIMINATION',
    description: 'TOURNAMENT_SETUP-SELECT_OPTION-KO_MODE_DESC_DOUBLE',
  },
  {
    value: 'direct_playoffs',
    label: 'TOURNAMENT_SETUP-FORM_LABEL-DIRECT_PLAYOFFS',
    description: 'TOURNAMENT_SETUP-SELECT_OPTION-KO_MODE_DESC_DIRECT',
  },
  {
    value: 'lord_have_mercy',
    label: 'TOURNAMENT_SETUP-SELECT_OPTION-KO_MODE_TITLE_LHM',
    description: 'TOURNAMENT_SETUP-SELECT_OPTION-KO_MODE_DESC_LHM',
  },
];

/** The knock-out modes offered: `lord_have_mercy` only for single-player disciplines. */
export function koModeOptions(singlePlayer: boolean) {
  return KO_MODE_OPTIONS.filter((o) => singlePlayer || o.value !== 'lord_have_mercy');
}

const TEAM_SEEDING_KEYS: Array<[TeamSeedingMode, string]> = [
  ['firstWithLast', 'FIRST_WITH_LAST'],
  ['firstWithMiddle', 'FIRST_WITH_MIDDLE'],
  ['firstWithSecond', 'FIRST_WITH_SECOND'],
  ['firstHalfWithRandom', 'FIRST_HALF_WITH_RANDOM'],
  ['random', 'RANDOM'],
];
export const TEAM_SEEDING_OPTIONS = TEAM_SEEDING_KEYS.map(([value, key]) => ({
  value,
  label: 'TOURNAMENT_SETUP-SELECT_OPTION-TEAM_SEEDING_TITLE_' + key,
  description: 'TOURNAMENT_SETUP-SELECT_OPTION-TEAM_SEEDING_DESC_' + key,
}));

/** Places spread evenly over `count` trees; the last tree ends at the entry count. */
export function spreadPlaces(entries: number, count: number): Array<[number, number]> {
  const t = Math.floor(entries / count);
  return Array.from({ length: count }, (_, i) => [i * t + 1, i === count - 1 ? entries : (i + 1) * t]);
}

/** The tree counts offered: 1 to max(min(20, floor(entries / 3)), 1). */
export function treeCountOptions(maxTrees: number): number[] {
  return Array.from({ length: Math.max(1, maxTrees) }, (_, i) => i + 1);
}

/** The form defaults of a source stage: its options overlaid with its first group's. */
export function formDefaults(reader: TournamentReader, stageId: string): StageOptions {
  const stage = reader.stageById(stageId);
  const first = reader.groupsByStage(stageId)[0];
  return { ...(stage.options ?? {}), ...(first?.options ?? {}) };
}

/** Single-player: the entry type `single`, or `monster_dyp` when the source stage has exactly one group. */
export function isSinglePlayer(reader: TournamentReader, disciplineId: string, stageId: string): boolean {
  const type = reader.entryTypeByDisciplineId(disciplineId);
  return type === 'single' || (type === 'monster_dyp' && reader.groupsByStage(stageId).length === 1);
}

function encounterForm(values: Partial<EncounterValues>): TreeEncounterForm {
  return new FormGroup({
    name: new FormControl(values.name ?? '', { nonNullable: true }),
    quickEntry: new FormControl(values.quickEntry ?? false, { nonNullable: true }),
    numPoints: new FormControl(values.numPoints ?? 1, { nonNullable: true }),
    numSets: new FormControl(values.numSets ?? 1, { nonNullable: true }),
    draw: new FormControl(values.draw ?? false, { nonNullable: true }),
  });
}

/** A new tree form with the defaults' match settings. */
export function createTreeForm(name: string, defaults: StageOptions): TreeForm {
  const configurations = (defaults.matchConfigurations ?? []) as MatchConfigurationRecord[];
  return new FormGroup({
    _id: new FormControl('', { nonNullable: true }),
    name: new FormControl(name, { nonNullable: true }),
    poulesSeeding: new FormControl('', { nonNullable: true }),
    fromPlace: new FormControl(1, { nonNullable: true }),
    toPlace: new FormControl(2, { nonNullable: true }),
    thirdPlace: new FormControl(false, { nonNullable: true }),
    koMode: new FormControl<KoMode>('elimination', { nonNullable: true }),
    createTeams: new FormControl(false, { nonNullable: true }),
    drawTeamSize: new FormControl(Math.min(3, Math.max(2, defaults.numPlayersPerTeam ?? 0)), { nonNullable: true }),
    teamSeeding: new FormControl<TeamSeedingMode>({ value: 'firstWithLast', disabled: true }, { nonNullable: true }),
    hasMatchConfiguration: new FormControl(defaults.hasMatchConfiguration ?? false, { nonNullable: true }),
    numEncounters: new FormControl(configurations.length, { nonNullable: true }),
    matchConfigurations: new FormArray(
      configurations.map((c) =>
        encounterForm({
          name: (c.name as string) ?? '',
          quickEntry: !!c.quickEntry,
          numPoints: c.numPoints as number,
          numSets: c.numSets as number,
          draw: false,
        }),
      ),
    ),
  });
}

/** The options of a tree's new group. */
export function generateOptions(defaults: StageOptions, tree: TreeValue, singlePlayer: boolean): StageOptions {
  const numPlayersPerTeam =
    tree.koMode === 'lord_have_mercy'
      ? 2
      : singlePlayer && tree.createTeams
        ? tree.drawTeamSize
        : defaults.numPlayersPerTeam;
  return {
    pointsForWin: defaults.pointsForWin,
    pointsForDraw: defaults.pointsForDraw,
    courtsPerMatch: defaults.courtsPerMatch,
    maxLostMatches: defaults.maxLostMatches,
    closeMatchDifference: defaults.closeMatchDifference,
    closeMatchPointsWin: defaults.closeMatchPointsWin,
    closeMatchPointsLoose: defaults.closeMatchPointsLoose,
    byeRating: false,
    useCloseMatchRating: false,
    numPlayersPerTeam,
    hasMatchConfiguration: tree.hasMatchConfiguration,
    matchConfigurations: tree.matchConfigurations.map((c) => ({
      name: c.name,
      draw: c.draw,
      numPoints: c.numPoints,
      numSets: c.numSets,
      quickEntry: c.quickEntry,
      twoAhead: true,
    })),
    eliminationThirdPlace: tree.thirdPlace,
    preventByes: false,
    preDrawMatches: false,
  };
}

/** The input of qualification seeding for one tree. */
export function stageTransitionGroup(
  disciplineId: string,
  defaults: StageOptions,
  tree: TreeValue,
  singlePlayer: boolean,
): StageTransitionGroup {
  const group: StageTransitionGroup = {
    name: tree.name,
    createTeams: tree.koMode === 'lord_have_mercy' ? true : tree.createTeams,
    teamSeedingMode: tree.teamSeeding,
    mode: tree.koMode as TournamentModeId,
    entrySeedingMode: tree.poulesSeeding
      ? (tree.poulesSeeding as EntrySeedingMode)
      : tree.koMode === 'direct_playoffs'
        ? 'directPlayoffs'
        : 'elimination',
    options: generateOptions(defaults, tree, singlePlayer),
    source: { disciplineId },
  };
  if (!tree.poulesSeeding) {
    group.fromPlace = tree.fromPlace;
    group.toPlace = tree.toPlace;
  }
  return group;
}

/** The poule defaults of a source stage whose mode has a poule bracket; none otherwise. */
export function poulesEliminationDefaults(
  reader: TournamentReader,
  translate: (key: string) => string,
  stageId: string,
  pouleBracket: boolean,
): EliminationTreesConfig | undefined {
  if (!pouleBracket) return undefined;
  const p = reader.groupsByStage(stageId).length;
  const disciplineId = reader.stageById(stageId).disciplineIds[0];
  const n = reader.entryIdsByDisciplineAndStage(disciplineId, stageId).length;
  return {
    trees: [
      {
        name: translate('COMMON-POULES-PRINCIPALE'),
        poulesSeeding: 'poules-principale',
        fromPlace: 1,
        toPlace: 2 * p,
        thirdPlace: true,
      },
      {
        name: translate('COMMON-POULES-COMPLEMENTAIRE'),
        poulesSeeding: 'poules-complementaire',
        fromPlace: 2 * p + 1,
        toPlace: n,
        thirdPlace: false,
      },
    ],
    mutable: true,
    immutableFields: ['fromPlace', 'toPlace', 'koMode', 'createTeams'],
  };
}

/** A test-round match of the preview: id "round-match", state by its sides. */
export interface PreviewMatch {
  _id: string;
  state: 'bye' | 'planned' | 'open';
  entries: unknown[];
}

export function previewMatches(rounds: DrawRounds): PreviewMatch[][] {
  return rounds.map((round, r) =>
    round.map((sides, i) => {
      const present = sides.filter((s) => s !== null && s !== undefined && !(Array.isArray(s) && s.length === 0));
      const state = sides.length < 2 ? 'bye' : present.length < sides.length ? 'planned' : 'open';
      return { _id: `${r}-${i}`, state, entries: sides as unknown[] };
    }),
  );
}

/** The forms of one discipline: its trees and their rules; `update$` fires on every change. */
export class EliminationTreesForm {
  readonly main = new FormGroup({
    numberOfTrees: new FormControl(1, { nonNullable: true }),
    trees: new FormArray<TreeForm>([]),
  });
  readonly update$ = new Subject<void>();
  private readonly subscriptions = new Subscription();
  private readonly treeSubscriptions = new Map<TreeForm, Subscription>();
  private readonly mutable: boolean;
  private readonly mutableFields: string[];
  private readonly immutableFields: string[];
  private correcting = false;

  constructor(
    readonly disciplineId: string,
    readonly numEntries: number,
    readonly singlePlayer: boolean,
    readonly defaults: StageOptions,
    private readonly treeName: (index: number) => string,
    initial?: EliminationTreesConfig,
  ) {
    this.mutable = initial?.mutable ?? true;
    this.mutableFields = initial?.mutableFields ?? [];
    this.immutableFields = initial?.immutableFields ?? [];
    if (initial?.trees.length) {
      this.main.controls.numberOfTrees.setValue(initial.trees.length, { emitEvent: false });
      initial.trees.forEach((preset, i) => {
        const tree = this.addTree(i);
        patchPreset(tree, preset);
      });
    } else {
      this.addTree(0);
      this.spread();
    }
    this.trees.controls.forEach((tree) => this.applyRules(tree));
    this.subscriptions.add(
      this.main.controls.numberOfTrees.valueChanges.subscribe((count) => this.setTreeCount(count)),
    );
  }

  get trees(): FormArray<TreeForm> {
    return this.main.controls.trees;
  }

  /** Whether a field may be enabled by the rules. */
  fieldEnabled(name: string): boolean {
    if (this.immutableFields.includes(name)) return false;
    return this.mutable || this.mutableFields.includes(name);
  }

  /** The input of qualification seeding for every tree, read with the disabled fields. */
  transitionGroups(): StageTransitionGroup[] {
    return this.trees.controls.map((tree) =>
      stageTransitionGroup(this.disciplineId, this.defaults, tree.getRawValue(), this.singlePlayer),
    );
  }

  destroy(): void {
    this.subscriptions.unsubscribe();
    for (const s of this.treeSubscriptions.values()) s.unsubscribe();
    this.treeSubscriptions.clear();
    this.update$.complete();
  }

  private setTreeCount(count: number): void {
    let changed = false;
    while (this.trees.length < count) {
      this.applyRules(this.addTree(this.trees.length));
      changed = true;
    }
    while (this.trees.length > count) {
      const tree = this.trees.at(this.trees.length - 1);
      this.treeSubscriptions.get(tree)?.unsubscribe();
      this.treeSubscriptions.delete(tree);
      this.trees.removeAt(this.trees.length - 1);
      changed = true;
    }
    if (changed) this.spread();
    this.update$.next();
  }

  private spread(): void {
    const places = spreadPlaces(this.numEntries, this.trees.length);
    this.correcting = true;
    this.trees.controls.forEach((tree, i) => tree.patchValue({ fromPlace: places[i][0], toPlace: places[i][1] }));
    this.correcting = false;
  }

  private addTree(index: number): TreeForm {
    const tree = createTreeForm(this.treeName(index), this.defaults);
    this.trees.push(tree, { emitEvent: false });
    const subscription = new Subscription();
    const c = tree.controls;
    subscription.add(c.toPlace.valueChanges.subscribe(() => this.correctFollowing(tree)));
    subscription.add(c.koMode.valueChanges.subscribe(() => this.applyRules(tree)));
    subscription.add(c.createTeams.valueChanges.subscribe(() => this.applyRules(tree)));
    subscription.add(tree.valueChanges.subscribe(() => this.update$.next()));
    this.treeSubscriptions.set(tree, subscription);
    return tree;
  }

  /** Every tree after this one starts after its predecessor; a range left empty gets two places. */
  private correctFollowing(tree: TreeForm): void {
    if (this.correcting) return;
    this.correcting = true;
    const start = this.trees.controls.indexOf(tree);
    for (let j = start + 1; j < this.trees.length; j++) {
      const previous = this.trees.at(j - 1).controls.toPlace.value;
      const next = this.trees.at(j).controls;
      next.fromPlace.setValue(previous + 1);
      if (next.toPlace.value <= previous) next.toPlace.setValue(previous + 2);
    }
    this.correcting = false;
    this.update$.next();
  }

  /** The mode and team rules, never enabling what the set-up keeps disabled. */
  private applyRules(tree: TreeForm): void {
    const c = tree.controls;
    for (const [name, control] of Object.entries(c) as Array<[string, AbstractControl]>) {
      if (name === 'thirdPlace' || name === 'createTeams' || name === 'teamSeeding') continue;
      this.setEnabled(control, this.fieldEnabled(name));
    }
    const mode = c.koMode.value;
    this.setEnabled(
      c.thirdPlace,
      mode !== 'double_elimination' && mode !== 'direct_playoffs' && this.fieldEnabled('thirdPlace'),
    );
    if (mode === 'lord_have_mercy') {
      if (!c.createTeams.value) c.createTeams.setValue(true, { emitEvent: false });
      this.setEnabled(c.createTeams, false);
    } else {
      this.setEnabled(c.createTeams, this.fieldEnabled('createTeams'));
    }
    this.setEnabled(c.teamSeeding, c.createTeams.value && this.fieldEnabled('teamSeeding'));
  }

  private setEnabled(control: AbstractControl, enabled: boolean): void {
    if (enabled && control.disabled) control.enable({ emitEvent: false });
    else if (!enabled && control.enabled) control.disable({ emitEvent: false });
  }
}

function patchPreset(tree: TreeForm, preset: EliminationTreePreset): void {
  const { matchConfigurations, koMode, ...rest } = preset;
  tree.patchValue({ ...rest, ...(koMode ? { koMode: koMode as KoMode } : {}) }, { emitEvent: false });
  if (matchConfigurations) {
    tree.controls.matchConfigurations.clear({ emitEvent: false });
    for (const c of matchConfigurations)
      tree.controls.matchConfigurations.push(encounterForm({ ...c, draw: false }), { emitEvent: false });
    if (preset.numEncounters === undefined)
      tree.controls.numEncounters.setValue(matchConfigurations.length, { emitEvent: false });
  }
}
