import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  computed,
  effect,
  inject,
  input,
  signal,
  untracked,
} from '@angular/core';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { Subscription, debounceTime, merge } from 'rxjs';

import {
  AppLogger,
  QualificationSeeder,
  lookupModeConfig,
  type GroupSeed,
  type StageId,
  type TournamentModeId,
} from '@zel/engine';

import { AppConfigService } from '../../../shell';
import { TournamentService } from '../../../storage';
import { SnackBarService, ZelButton, ZelTab, ZelTabs, safeInstant } from '../../../ui-kit';
import { eliminationBoxHeight, type EliminationTreeOptionsInit } from '../../display';
import { StageSetupPort } from '../stage-setup.port';
import { EliminationTreePreviewComponent } from '../tree-preview/elimination-tree-preview.component';
import { CreateTreesFormComponent } from './create-trees-form.component';
import {
  EliminationTreesForm,
  formDefaults,
  isSinglePlayer,
  poulesEliminationDefaults,
  previewMatches,
  type PreviewMatch,
} from './elimination-forms';

/** The debounce of the preview after a form change. */
export const PREVIEW_DEBOUNCE_MS = 100;

/** A seed without any entry: its tree's places lie beyond the ranking. */
function hasNoEntry(seed: GroupSeed): boolean {
  return !seed.seed.flat(2).some((side) => typeof side === 'string' && side !== '');
}

/** Turns the standings of a finished stage into one or more knock-out trees and starts them. */
@Component({
  selector: 'app-create-elimination',
  imports: [CreateTreesFormComponent, EliminationTreePreviewComponent, TranslatePipe, ZelButton, ZelTab, ZelTabs],
  host: { class: 'app-create-elimination' },
  template: `
    <header class="page-header">
      <button type="button" class="back" data-testid="create-elimination-back" (click)="back()">‹</button>
      <h1>{{ 'TOURNAMENT_SETUP-HEADER-CREATE_ELIMINATION' | translate }}</h1>
      <zel-button
        appearance="primary"
        color="primary"
        label="TOURNAMENT_SETUP-HEADER_BTN-START_ELIMINATION"
        data-testid="start-elimination"
        [disabled]="starting()"
        (click)="startElimination()"
      />
    </header>
    <div class="body">
      <section class="forms">
        @for (form of forms(); track form.disciplineId) {
          <app-create-trees-form
            [form]="form"
            [singlePlayer]="form.singlePlayer"
            [sharedPreliminary]="forms().length > 1"
          />
        }
      </section>
      <section class="preview">
        <h2>{{ 'TOURNAMENT_SETUP-HEADER-ELIMINATION_PREVIEW' | translate }}</h2>
        @if (forms().length > 1) {
          <zel-tabs [selectedIndex]="disciplineIndex()" (selectedIndexChange)="selectDiscipline($event)">
            @for (form of forms(); track form.disciplineId) {
              <zel-tab>[{{ disciplineNames()[$index].shortName }}] {{ disciplineNames()[$index].name }}</zel-tab>
            }
          </zel-tabs>
        }
        @if (seeds().length > 1) {
          <zel-tabs
            [selectedIndex]="treeIndex()"
            (selectedIndexChange)="selectTree($event)"
            data-testid="preview-tree-tabs"
          >
            @for (seed of seeds(); track $index) {
              <zel-tab>{{ seed.name }}</zel-tab>
            }
          </zel-tabs>
        }
        <div class="preview-tree" data-testid="elimination-preview">
          @if (preview(); as p) {
            <app-elimination-tree-preview [matches]="p.matches" [options]="p.options" />
          }
        </div>
      </section>
    </div>
  `,
  styleUrls: ['../stage-page.css', './create-elimination.component.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CreateEliminationComponent {
  readonly tournamentId = input<string>('');
  readonly stageId = input.required<StageId>();

  private readonly logger = AppLogger.get('CreateEliminationComponent');
  private readonly tournament = inject(TournamentService);
  private readonly translate = inject(TranslateService);
  private readonly config = inject(AppConfigService);
  private readonly setup = inject(StageSetupPort);
  private readonly snackBar = inject(SnackBarService);

  readonly forms = signal<EliminationTreesForm[]>([]);
  readonly disciplineIndex = signal(0);
  readonly treeIndex = signal(0);
  readonly seeds = signal<GroupSeed[]>([]);
  readonly starting = signal(false);
  private rounds = signal<PreviewMatch[][] | null>(null);
  private formSubscription: Subscription | undefined;

  protected readonly disciplineNames = computed(() =>
    this.forms().map((f) => this.tournament.reader.disciplineOrNullById(f.disciplineId) ?? { shortName: '', name: '' }),
  );

  protected readonly preview = computed(() => {
    const matches = this.rounds();
    const seed = this.seeds()[this.treeIndex()];
    if (!matches || !seed) return null;
    const mode = seed.tournamentMode;
    const options: EliminationTreeOptionsInit = {
      boxHeight: eliminationBoxHeight(seed.options.numPlayersPerTeam ?? 1),
      boxWidth: 248,
      columnGap: 81,
      labelGap: 0,
      labelHeight: 0,
      paddingTopBottom: 10,
      paddingLeftRight: 1,
      rowGap: 8,
      pairGap: 16,
      showWinnerBracket: true,
      showLoserBracket: true,
      labelTopPosition: true,
      showLabels: false,
      fixedWidth: true,
      doubleElimination: mode === 'double_elimination',
      directPlayoffs: mode === 'direct_playoffs',
      thirdPlaceMatch: !!seed.options.eliminationThirdPlace,
    };
    return { matches, options };
  });

  constructor() {
    effect(() => {
      const stageId = this.stageId();
      untracked(() => this.buildForms(stageId));
    });
    inject(DestroyRef).onDestroy(() => this.destroyForms());
  }

  selectDiscipline(index: number): void {
    this.disciplineIndex.set(index);
    this.treeIndex.set(0);
    this.updateTreeSeeds();
  }

  selectTree(index: number): void {
    this.treeIndex.set(index);
    this.updatePreviewRounds();
  }

  /** Computes every seed first; a failure creates nothing. Then one stage per discipline, all started together. */
  async startElimination(): Promise<void> {
    if (this.starting()) return;
    const stageId = this.stageId();
    const reader = this.tournament.reader;
    let seedsByForm: GroupSeed[][];
    try {
      seedsByForm = this.forms().map((form) => this.seedsOf(form, stageId, true));
    } catch (error) {
      this.logger.error('startElimination() seeding failed', error);
      this.snackBar.errToast('COMMON-ERROR', error instanceof Error ? error.message : String(error));
      return;
    }
    this.starting.set(true);
    try {
      const standings = reader.standingsConfigByStage(stageId) ?? {};
      const stageIds: StageId[] = [];
      for (const [i, form] of this.forms().entries()) {
        const seeds = seedsByForm[i];
        const columns = this.config.getStandingsConfig(seeds[0]?.tournamentMode ?? 'elimination').columns;
        const stage = await this.tournament.manager.createStageFromSeeds(
          form.disciplineId,
          safeInstant(this.translate, 'COMMON-ELIMINATION'),
          { ...standings, columns },
          seeds,
        );
        stageIds.push(stage._id);
      }
      await this.tournament.startChosenStages(stageIds);
      const [first] = stageIds;
      if (first) await this.tournament.navigate.toDisciplineMain(this.forms()[0].disciplineId, first);
    } catch (error) {
      this.logger.error('startElimination() failed', error);
      this.snackBar.errToast('COMMON-ERROR', error instanceof Error ? error.message : String(error));
    } finally {
      this.starting.set(false);
    }
  }

  async back(): Promise<void> {
    const form = this.forms()[0];
    const disciplineId = form?.disciplineId ?? this.tournament.reader.stageById(this.stageId()).disciplineIds[0];
    const last = this.tournament.reader.stagesByDiscipline(disciplineId).at(-1);
    if (last) await this.tournament.navigate.toDisciplineMain(disciplineId, last._id);
  }

  private buildForms(stageId: StageId): void {
    this.destroyForms();
    const reader = this.tournament.reader;
    const stage = reader.stageById(stageId);
    const tournament = reader.tournamentById(reader.tournamentId());
    const hook = this.setup.getBeforeEliminationHook(tournament.wizzard);
    const names = safeInstant(this.translate, 'TOURNAMENT_SETUP-FORM_ELIMINATION-NAME_DEFAULT').split(',');
    const treeName = (i: number) =>
      i < names.length && names[i]
        ? names[i]
        : safeInstant(this.translate, 'TOURNAMENT_SETUP-FORM_ELIMINATION-NAME_UNKNOWN', { index: i + 1 });
    const defaults = formDefaults(reader, stageId);
    const pouleBracket = !!lookupModeConfig(stage.tournamentMode as TournamentModeId).pouleBracket;
    const forms = stage.disciplineIds.map((disciplineId) => {
      const initial = hook
        ? hook(reader, reader.disciplineById(disciplineId), stageId)
        : poulesEliminationDefaults(reader, (key) => safeInstant(this.translate, key), stageId, pouleBracket);
      return new EliminationTreesForm(
        disciplineId,
        reader.entryIdsByDisciplineAndStage(disciplineId, stageId).length,
        isSinglePlayer(reader, disciplineId, stageId),
        defaults,
        treeName,
        initial,
      );
    });
    this.forms.set(forms);
    this.disciplineIndex.set(0);
    this.treeIndex.set(0);
    this.formSubscription = merge(...forms.map((f) => f.update$))
      .pipe(debounceTime(PREVIEW_DEBOUNCE_MS))
      .subscribe(() => {
        this.updateTreeSeeds();
        this.forms.set([...this.forms()]);
      });
    this.updateTreeSeeds();
  }

  private destroyForms(): void {
    this.formSubscription?.unsubscribe();
    for (const form of this.forms()) form.destroy();
  }

  private seedsOf(form: EliminationTreesForm, stageId: StageId, strict: boolean): GroupSeed[] {
    const seeder = new QualificationSeeder(this.tournament.reader, stageId);
    return form.transitionGroups().map((group) => {
      const seed = seeder.getSeed(group);
      const groupSeed: GroupSeed = { ...seed, name: group.name, options: group.options, tournamentMode: group.mode };
      if (strict && hasNoEntry(groupSeed))
        throw new Error(`No entries for the places ${group.fromPlace}-${group.toPlace}`);
      return groupSeed;
    });
  }

  private updateTreeSeeds(): void {
    const forms = this.forms();
    const index = Math.min(this.disciplineIndex(), Math.max(0, forms.length - 1));
    this.disciplineIndex.set(index);
    const form = forms[index];
    if (!form) {
      this.seeds.set([]);
      this.rounds.set(null);
      return;
    }
    try {
      const seeds = this.seedsOf(form, this.stageId(), false);
      this.seeds.set(seeds);
      this.treeIndex.set(Math.min(this.treeIndex(), Math.max(0, seeds.length - 1)));
    } catch (error) {
      this.logger.error('updateTreeSeeds() seeding failed', error);
      this.seeds.set([]);
    }
    this.updatePreviewRounds();
  }

  private updatePreviewRounds(): void {
    const form = this.forms()[this.disciplineIndex()];
    const seed = this.seeds()[this.treeIndex()];
    if (!form || !seed) {
      this.rounds.set(null);
      return;
    }
    try {
      this.rounds.set(previewMatches(this.tournament.manager.createTestRound(form.disciplineId, seed)));
    } catch (error) {
      this.logger.error('createTestRound failed', error);
      this.rounds.set(null);
    }
  }
}
