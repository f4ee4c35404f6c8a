// The print dialog: document kind, discipline, stage, group and round, and the options of the list.
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  afterNextRender,
  computed,
  inject,
  signal,
} from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';

import type { DisciplineId, GroupId, Stage, StageId, TournamentId } from '@zel/engine';
import { TournamentService } from '../../../storage';
import {
  ZelButton,
  ZelCheckbox,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelSelect,
  ZelTab,
  ZelTabs,
  safeInstant,
  translateRoundName,
  type SelectOption,
} from '../../../ui-kit';
import { groupName, isEliminationStage, isMultiDisciplineTournament } from './print-data';
import { PdfGeneratorService } from './pdf-generator.service';
import { TournamentPrintService } from './tournament-print.service';

export interface PrintDialogData {
  tournamentId: TournamentId;
}

export const ALL_GROUPS = 'all';
export const ALL_ROUNDS = -1;
export enum PrintTab {
  ScoreSheets = 0,
  Matches = 1,
  Standings = 2,
}

const TABS = [
  { label: 'TOURNAMENT-PRINT_TAB-SCORE_SHEETS', description: 'TOURNAMENT-PRINT_DESCRIPTION-SCORE_SHEETS' },
  { label: 'TOURNAMENT-PRINT_TAB-MATCHES', description: 'TOURNAMENT-PRINT_DESCRIPTION-MATCHES' },
  { label: 'TOURNAMENT-PRINT_TAB-STANDINGS', description: 'TOURNAMENT-PRINT_DESCRIPTION-STANDINGS' },
];

const byOrder = <T extends { order: number }>(items: T[]) => [...items].sort((a, b) => a.order - b.order);

@Component({
  selector: 'app-print-dialog',
  imports: [
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelCheckbox,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelSelect,
    ZelTab,
    ZelTabs,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="TOURNAMENT-DIALOG_TITLE-PRINT" (close)="close()" />
      <zel-dialog-content>
        <zel-tabs [selectedIndex]="tab()" (selectedIndexChange)="tab.set($event)">
          @for (t of tabs; track t.label) {
            <zel-tab [attr.data-testid]="'print-tab-' + $index">{{ t.label | translate }}</zel-tab>
          }
        </zel-tabs>
        <p class="print-description" data-testid="print-description">{{ tabs[tab()].description | translate }}</p>
        <div class="print-form">
          @if (showDisciplineSelect()) {
            <zel-select
              data-testid="print-discipline"
              label="TOURNAMENT-PRINT_LABEL-DISCIPLINE"
              [formControl]="discipline"
              [options]="disciplineOptions()"
            />
          }
          <zel-select
            data-testid="print-stage"
            label="TOURNAMENT-PRINT_LABEL-STAGE"
            [formControl]="stage"
            [options]="stageOptions()"
          />
          @if (showGroupSelect()) {
            <zel-select
              data-testid="print-group"
              label="TOURNAMENT-PRINT_LABEL-GROUP"
              [formControl]="group"
              [options]="groupOptions()"
            />
          }
          @if (showRoundSelect()) {
            <zel-select
              data-testid="print-round"
              label="TOURNAMENT-PRINT_LABEL-ROUND"
              [formControl]="round"
              [options]="roundOptions()"
            />
          }
          @if (tab() !== standingsTab) {
            <zel-checkbox
              data-testid="print-only-active"
              label="TOURNAMENT-PRINT_OPTION-ONLY_ACTIVE"
              [formControl]="onlyActive"
            />
          }
          @if (tab() === matchesTab) {
            <zel-checkbox
              data-testid="print-include-finished"
              label="TOURNAMENT-PRINT_OPTION-INCLUDE_FINISHED"
              [formControl]="includeFinished"
            />
          }
        </div>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button label="COMMON-BTN-CANCEL" data-testid="print-cancel" (click)="close()" />
        <zel-button
          label="TOURNAMENT-PRINT_BTN-GENERATE_PDF"
          color="primary"
          appearance="primary"
          data-testid="print-generate"
          (click)="print()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .print-form {
      display: flex;
      flex-direction: column;
      gap: 12px;
    }
    .print-description {
      opacity: 0.8;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PrintDialogComponent {
  private readonly data = inject<PrintDialogData>(MAT_DIALOG_DATA);
  private readonly dialogRef = inject(MatDialogRef, { optional: true });
  private readonly tournaments = inject(TournamentService);
  private readonly printer = inject(TournamentPrintService);
  private readonly translate = inject(TranslateService);

  protected readonly tabs = TABS;
  protected readonly matchesTab = PrintTab.Matches;
  protected readonly standingsTab = PrintTab.Standings;
  readonly tab = signal<PrintTab>(PrintTab.ScoreSheets);

  readonly discipline = new FormControl<DisciplineId | null>(null);
  readonly stage = new FormControl<StageId | null>(null);
  readonly group = new FormControl<GroupId | typeof ALL_GROUPS>(ALL_GROUPS, { nonNullable: true });
  readonly round = new FormControl<number>(ALL_ROUNDS, { nonNullable: true });
  readonly onlyActive = new FormControl<boolean>(true, { nonNullable: true });
  readonly includeFinished = new FormControl<boolean>(false, { nonNullable: true });

  private readonly disciplineId = toSignal(this.discipline.valueChanges, { initialValue: null });
  private readonly stageId = toSignal(this.stage.valueChanges, { initialValue: null });
  private readonly groupId = toSignal(this.group.valueChanges, { initialValue: ALL_GROUPS });

  private readonly reader = this.tournaments.reader;
  private readonly disciplines = byOrder(this.reader.disciplinesByTournament(this.data.tournamentId));
  readonly showDisciplineSelect = signal(this.disciplines.length > 1);
  private readonly multiDiscipline = isMultiDisciplineTournament(this.reader, this.data.tournamentId);
  readonly disciplineOptions = signal<SelectOption[]>(
    this.disciplines.map((d) => ({ value: d._id, label: safeInstant(this.translate, d.name ?? '') })),
  );

  private readonly stages = computed<Stage[]>(() => {
    const id = this.disciplineId();
    if (!id) return [];
    return byOrder(this.reader.stagesByDiscipline(id)).filter((s) => s.state !== 'planned' && s.state !== 'cancelled');
  });
  readonly stageOptions = computed<SelectOption[]>(() => {
    const prefixed = this.multiDiscipline && !this.showDisciplineSelect();
    return this.stages().map((s) => {
      const name = safeInstant(this.translate, s.name ?? '');
      if (!prefixed) return { value: s._id, label: name };
      const shortNames = this.reader
        .disciplinesByStage(s._id)
        .map((d) => d.shortName)
        .filter((n) => n);
      return { value: s._id, label: `[${shortNames.join(', ')}] ${name}` };
    });
  });
  private readonly selectedStage = computed(() => this.stages().find((s) => s._id === this.stageId()) ?? null);
  private readonly groups = computed(() => {
    const stage = this.selectedStage();
    return stage ? byOrder(this.reader.groupsByStage(stage._id)) : [];
  });
  readonly groupOptions = computed<SelectOption[]>(() => [
    { value: ALL_GROUPS, label: 'TOURNAMENT-PRINT_OPTION-ALL_GROUPS' },
    ...this.groups().map((g) => ({ value: g._id, label: groupName(this.translate, g) })),
  ]);
  private readonly eliminationStandings = computed(() => {
    const stage = this.selectedStage();
    return this.tab() === PrintTab.Standings && stage !== null && isEliminationStage(stage);
  });
  readonly showGroupSelect = computed(() => this.groups().length >= 2 && !this.eliminationStandings());
  readonly roundOptions = computed<SelectOption[]>(() => {
    const groupId = this.groupId();
    const groups = groupId === ALL_GROUPS ? this.groups() : this.groups().filter((g) => g._id === groupId);
    const first = new Map<number, string>();
    for (const g of groups) {
      for (const r of this.reader.roundsByGroup(g._id)) {
        if (!first.has(r.index)) first.set(r.index, translateRoundName(this.translate, r));
      }
    }
    if (first.size === 0) return [];
    return [
      { value: ALL_ROUNDS, label: 'TOURNAMENT-PRINT_OPTION-ALL_ROUNDS' },
      ...[...first.entries()].sort((a, b) => a[0] - b[0]).map(([value, label]) => ({ value, label })),
    ];
  });
  readonly showRoundSelect = computed(() => this.tab() !== PrintTab.Standings && this.roundOptions().length > 0);

  constructor() {
    const subscriptions = [
      this.discipline.valueChanges.subscribe(() => {
        this.stage.setValue(this.stages()[0]?._id ?? null);
      }),
      this.stage.valueChanges.subscribe(() => {
        this.group.setValue(ALL_GROUPS);
      }),
      this.group.valueChanges.subscribe(() => {
        this.round.setValue(ALL_ROUNDS);
      }),
    ];
    inject(DestroyRef).onDestroy(() => subscriptions.forEach((s) => s.unsubscribe()));
    this.discipline.setValue(this.disciplines[0]?._id ?? null);
    // The generator and its fonts load while the organiser picks the document, once the dialog
    // is drawn: Generate then has only the document to render.
    const pdf = inject(PdfGeneratorService);
    afterNextRender(() => pdf.preload());
  }

  /** Generates the chosen document; the dialog stays open. */
  print(): void {
    const stage = this.selectedStage();
    if (!stage) return;
    const group = this.group.value;
    const groupId = group === ALL_GROUPS ? undefined : group;
    const roundIndex = this.round.value === ALL_ROUNDS ? undefined : this.round.value;
    switch (this.tab()) {
      case PrintTab.ScoreSheets:
        void this.printer.generateScoreSheets(stage._id, groupId, roundIndex, this.onlyActive.value);
        break;
      case PrintTab.Matches:
        void this.printer.generateMatches(
          stage._id,
          groupId,
          roundIndex,
          this.onlyActive.value,
          this.includeFinished.value,
        );
        break;
      case PrintTab.Standings:
        void this.printer.generateStandings(stage._id, this.eliminationStandings() ? undefined : groupId);
        break;
    }
  }

  close(): void {
    this.dialogRef?.close();
  }
}
