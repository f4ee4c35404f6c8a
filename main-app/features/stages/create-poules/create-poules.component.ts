import {
  CdkDrag,
  CdkDragDrop,
  CdkDropList,
  CdkDropListGroup,
  moveItemInArray,
  transferArrayItem,
} from '@angular/cdk/drag-drop';
import { NgComponentOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, effect, inject, input, signal, untracked } from '@angular/core';
import { FormArray, FormControl, FormGroup, ReactiveFormsModule } from '@angular/forms';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';

import { AppLogger, PouleDraw, type GroupSeed, type MatchConfigurationRecord, type StageId } from '@zel/engine';

import { AppConfigService } from '../../../shell';
import { TournamentService } from '../../../storage';
import {
  SnackBarService,
  ZelButton,
  ZelCard,
  ZelEntryNamePlaceholder,
  ZelInfoBox,
  ZelNumberSelect,
  safeInstant,
} from '../../../ui-kit';
import { StageSetupPort } from '../stage-setup.port';
import {
  drawPoules,
  isValidPoule,
  pouleLetter,
  pouleSizes,
  rankedEntries,
  validPouleCounts,
  type RankedEntry,
} from './poule-ranking';

type EncounterGroup = FormGroup<{
  name: FormControl<string>;
  quickEntry: FormControl<boolean>;
  numPoints: FormControl<number>;
  numSets: FormControl<number>;
  draw: FormControl<boolean>;
}>;

/** Takes the best entries of a finished stage, snake-draws them into poules, lets them be moved, and starts a poule stage. */
@Component({
  selector: 'app-create-poules',
  imports: [
    CdkDrag,
    CdkDropList,
    CdkDropListGroup,
    NgComponentOutlet,
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelCard,
    ZelEntryNamePlaceholder,
    ZelInfoBox,
    ZelNumberSelect,
  ],
  host: { class: 'app-create-poules' },
  template: `
    <header class="page-header">
      <button type="button" class="back" data-testid="create-poules-back" (click)="back()">‹</button>
      <h1>{{ 'TOURNAMENT_SETUP-HEADER-CREATE_POULES' | translate }}</h1>
      <zel-button
        appearance="primary"
        color="primary"
        label="TOURNAMENT_SETUP-HEADER_BTN-START_POULES"
        data-testid="start-poules"
        [disabled]="!canStart()"
        (click)="start()"
      />
    </header>
    <div class="body">
      <zel-card class="settings" headline="TOURNAMENT_SETUP-HEADER-POULES_SETTINGS">
        <zel-number-select
          label="TOURNAMENT_SETUP-FORM_LABEL-POULES_ADVANCE"
          [options]="validCounts()"
          [formControl]="countControl"
          data-testid="poule-count"
        />
        <p class="explanation">{{ 'TOURNAMENT_SETUP-FORM_EXPLANATION-POULES_ADVANCE' | translate }}</p>
        <p class="structure" data-testid="poule-structure">
          {{ 'TOURNAMENT_SETUP-FORM_SUMMARY-POULES_STRUCTURE' | translate: { sizes: sizes() } }}
        </p>
        @if (summary) {
          <ng-container
            *ngComponentOutlet="
              summary;
              inputs: { form: matchSettings, dialogTitle: 'TOURNAMENT_SETUP-DIALOG_HEADLINE-MATCH_SETTINGS' }
            "
          />
        }
      </zel-card>
      <section class="preview">
        <div class="preview-header">
          <h2>{{ 'TOURNAMENT_SETUP-HEADER-POULES_PREVIEW' | translate }} ({{ poules().length }})</h2>
          <zel-button
            label="TOURNAMENT_SETUP-BUTTON-POULES_RESET"
            data-testid="poules-reset"
            [disabled]="poules().length === 0"
            (click)="resetDistribution()"
          />
        </div>
        @if (poules().length === 0) {
          <zel-info-box
            type="warn"
            data-testid="poules-warning"
            message="TOURNAMENT_SETUP-INFO-POULES_NOT_ENOUGH_ENTRIES"
          />
        } @else if (!allValid()) {
          <zel-info-box type="warn" data-testid="poules-warning" message="TOURNAMENT_SETUP-INFO-POULES_INVALID_SIZES" />
        }
        <div class="poules" cdkDropListGroup>
          @for (poule of poules(); track $index; let p = $index) {
            <div class="poule" [class.invalid]="!valid(poule)" data-testid="poule">
              <h3>
                {{ 'TOURNAMENT_SETUP-POULE_NAME' | translate: { name: letter(p) } }}
                <span class="size" data-testid="poule-size">{{ poule.length }}</span>
              </h3>
              <div class="entries" cdkDropList [cdkDropListData]="p" (cdkDropListDropped)="drop($event)">
                @for (entry of poule; track entry.entryId) {
                  <div class="entry" cdkDrag data-testid="poule-entry" [attr.data-entry-id]="entry.entryId">
                    <zel-entry-name-placeholder [entryId]="entry.entryId" />
                    <span class="rank">#{{ entry.rank }}</span>
                  </div>
                }
              </div>
            </div>
          }
        </div>
      </section>
    </div>
  `,
  styleUrls: ['../stage-page.css', './create-poules.component.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CreatePoulesComponent {
  readonly tournamentId = input<string>('');
  readonly stageId = input.required<StageId>();

  private readonly logger = AppLogger.get('CreatePoulesComponent');
  private readonly tournament = inject(TournamentService);
  private readonly translate = inject(TranslateService);
  private readonly config = inject(AppConfigService);
  private readonly snackBar = inject(SnackBarService);
  protected readonly summary = inject(StageSetupPort).matchSettingsSummary;

  readonly ranked = signal<RankedEntry[]>([]);
  readonly count = signal(0);
  readonly poules = signal<RankedEntry[][]>([]);
  readonly countControl = new FormControl(0, { nonNullable: true });
  readonly matchSettings = new FormGroup({
    hasMatchConfiguration: new FormControl(false, { nonNullable: true }),
    numEncounters: new FormControl(1, { nonNullable: true }),
    matchConfigurations: new FormArray<EncounterGroup>([]),
  });

  readonly validCounts = computed(() => validPouleCounts(this.ranked().length));
  readonly sizes = computed(() => pouleSizes(this.poules()));
  readonly allValid = computed(() => this.poules().length > 0 && this.poules().every(isValidPoule));
  readonly canStart = computed(() => this.allValid());
  protected readonly valid = isValidPoule;
  protected readonly letter = pouleLetter;

  constructor() {
    effect(() => {
      const stageId = this.stageId();
      untracked(() => this.load(stageId));
    });
    this.countControl.valueChanges.subscribe((n) => this.setCount(n));
  }

  setCount(count: number): void {
    this.count.set(count);
    if (this.countControl.value !== count) this.countControl.setValue(count, { emitEvent: false });
    this.resetDistribution();
  }

  /** Draws the poules again from the current count, discarding moves. */
  resetDistribution(): void {
    this.poules.set(drawPoules(this.ranked(), this.count()));
  }

  /** Moves an entry within a poule or to another; the poules are replaced by copies. */
  drop(
    event: Pick<CdkDragDrop<number>, 'previousIndex' | 'currentIndex'> & {
      previousContainer: { data: number };
      container: { data: number };
    },
  ): void {
    const poules = this.poules().map((p) => [...p]);
    const from = event.previousContainer.data;
    const to = event.container.data;
    if (from === to) moveItemInArray(poules[to], event.previousIndex, event.currentIndex);
    else transferArrayItem(poules[from], poules[to], event.previousIndex, event.currentIndex);
    this.poules.set(poules);
  }

  async start(): Promise<void> {
    if (!this.canStart()) return;
    const reader = this.tournament.reader;
    const stageId = this.stageId();
    const source = reader.stageById(stageId);
    const settings = this.matchSettings.getRawValue();
    const options = {
      ...(source.options ?? {}),
      hasMatchConfiguration: settings.hasMatchConfiguration,
      matchConfigurations: settings.matchConfigurations.map((c) => ({ ...c, twoAhead: true })),
    };
    const seeds: GroupSeed[] = this.poules().map((poule, i) => ({
      name: pouleLetter(i),
      tournamentMode: 'poules',
      options,
      seed: PouleDraw.createPouleSeed(poule.map((e) => e.entryId)),
      newEntries: [],
    }));
    const standings = {
      ...(reader.standingsConfigByStage(stageId) ?? {}),
      columns: this.config.getStandingsConfig('poules').columns,
    };
    const disciplineId = source.disciplineIds[0];
    try {
      const stage = await this.tournament.manager.createStageFromSeeds(
        disciplineId,
        safeInstant(this.translate, 'COMMON-MODES-poules'),
        standings,
        seeds,
      );
      await this.tournament.startChosenStages([stage._id], { skipGroupCreation: true });
      await this.tournament.navigate.toDisciplineMain(disciplineId, stage._id);
    } catch (error) {
      this.logger.error('start failed', error);
      this.snackBar.errToast('COMMON-ERROR', error instanceof Error ? error.message : String(error));
    }
  }

  async back(): Promise<void> {
    const disciplineId = this.tournament.reader.stageById(this.stageId()).disciplineIds[0];
    const last = this.tournament.reader.stagesByDiscipline(disciplineId).at(-1);
    if (last) await this.tournament.navigate.toDisciplineMain(disciplineId, last._id);
  }

  private load(stageId: StageId): void {
    const reader = this.tournament.reader;
    const source = reader.stageById(stageId);
    const configurations = (source.options?.matchConfigurations ?? []) as MatchConfigurationRecord[];
    this.matchSettings.controls.matchConfigurations.clear();
    for (const c of configurations) {
      this.matchSettings.controls.matchConfigurations.push(
        new FormGroup({
          name: new FormControl((c.name as string) ?? '', { nonNullable: true }),
          quickEntry: new FormControl(!!c.quickEntry, { nonNullable: true }),
          numPoints: new FormControl((c.numPoints as number) ?? 1, { nonNullable: true }),
          numSets: new FormControl((c.numSets as number) ?? 1, { nonNullable: true }),
          draw: new FormControl(false, { nonNullable: true }),
        }),
      );
    }
    this.matchSettings.patchValue({
      hasMatchConfiguration: !!source.options?.hasMatchConfiguration,
      numEncounters: Math.max(1, configurations.length),
    });
    this.ranked.set(rankedEntries(reader, stageId));
    const counts = this.validCounts();
    this.setCount(counts.length ? counts[counts.length - 1] : 0);
  }
}
