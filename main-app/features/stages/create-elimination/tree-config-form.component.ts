import { NgComponentOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { TranslatePipe } from '@ngx-translate/core';
import { map, startWith, switchMap } from 'rxjs';

import { AppConfigService } from '../../../shell';
import {
  ZelCheckbox,
  ZelNumberSelect,
  ZelRadioGroup,
  ZelSelect,
  ZelTextField,
  type RadioOption,
} from '../../../ui-kit';
import { StageSetupPort } from '../stage-setup.port';
import { TEAM_SEEDING_OPTIONS, koModeOptions, type TreeForm } from './elimination-forms';

/** One knock-out tree: name, places, mode, teams, third place and match settings. */
@Component({
  selector: 'app-tree-config-form',
  imports: [
    NgComponentOutlet,
    ReactiveFormsModule,
    TranslatePipe,
    ZelCheckbox,
    ZelNumberSelect,
    ZelRadioGroup,
    ZelSelect,
    ZelTextField,
  ],
  host: { class: 'app-tree-config-form' },
  template: `
    <div class="tree" [formGroup]="form()">
      <zel-text-field formControlName="name" label="TOURNAMENT_SETUP-FORM_LABEL-TREE_NAME" data-testid="tree-name" />
      <div class="placing">
        <span class="label">{{ 'TOURNAMENT_SETUP-FORM_LABEL-PLACING' | translate }}</span>
        <span data-testid="tree-from">{{
          'TOURNAMENT_SETUP-FORM_ELIMINATION-PLACE_FROM' | translate: { startPlace: value().fromPlace }
        }}</span>
        <zel-number-select formControlName="toPlace" [options]="toPlaceOptions()" data-testid="tree-to" />
      </div>
      <zel-select
        formControlName="koMode"
        label="TOURNAMENT_SETUP-FORM_LABEL-KO_MODE"
        [options]="modeOptions()"
        data-testid="tree-mode"
      />
      @if (singlePlayer() && value().koMode !== 'lord_have_mercy') {
        @if (triples) {
          <zel-radio-group [options]="teamUpSizeOptions" [formControl]="teamUpSize" />
        } @else {
          <zel-radio-group formControlName="createTeams" [options]="teamUpOptions" />
        }
        @if (triples || value().createTeams) {
          <zel-select
            formControlName="teamSeeding"
            label="TOURNAMENT_SETUP-FORM_LABEL-TEAM_SEEDING"
            [options]="teamSeedingOptions"
          />
        }
      } @else if (singlePlayer()) {
        <zel-select
          formControlName="teamSeeding"
          label="TOURNAMENT_SETUP-FORM_LABEL-TEAM_SEEDING"
          [options]="teamSeedingOptions"
        />
      }
      @if (value().koMode !== 'double_elimination' && value().koMode !== 'direct_playoffs') {
        <zel-checkbox
          formControlName="thirdPlace"
          label="TOURNAMENT_SETUP-FORM_LABEL-THIRD_PLACE"
          data-testid="tree-third-place"
        />
      }
      @if (summary) {
        <ng-container
          *ngComponentOutlet="
            summary;
            inputs: { form: form(), dialogTitle: 'TOURNAMENT_SETUP-DIALOG_HEADLINE-ELIMINATION-TREE-SETTINGS' }
          "
        />
      }
    </div>
  `,
  styles: `
    .tree {
      display: flex;
      flex-direction: column;
      gap: 12px;
      padding: 16px 0;
      border-bottom: 1px solid var(--foreground-fg-lines, #ddd);
    }
    .placing {
      display: flex;
      align-items: center;
      gap: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TreeConfigFormComponent {
  readonly form = input.required<TreeForm>();
  readonly numEntries = input.required<number>();
  readonly singlePlayer = input(false);

  protected readonly triples = !!inject(AppConfigService).getFeatureFlags().supportsTriplesEntryType;
  protected readonly summary = inject(StageSetupPort).matchSettingsSummary;
  protected readonly teamSeedingOptions = TEAM_SEEDING_OPTIONS;
  protected readonly teamUpOptions: RadioOption[] = [
    { label: 'TOURNAMENT_SETUP-FORM_LABEL-SINGLE_PLAYER_ELIMINATION', value: false },
    { label: 'TOURNAMENT_SETUP-FORM_LABEL-TEAM_ELIMINATION', value: true },
  ];
  protected readonly teamUpSizeOptions: RadioOption[] = [
    { label: 'TOURNAMENT_SETUP-FORM_LABEL-SINGLE_PLAYER_ELIMINATION', value: 0 },
    { label: 'TOURNAMENT_SETUP-FORM_LABEL-DOUBLES_ELIMINATION', value: 2 },
    { label: 'TOURNAMENT_SETUP-FORM_LABEL-TRIPLES_ELIMINATION', value: 3 },
  ];

  protected readonly value = toSignal(
    toObservable(this.form).pipe(
      switchMap((form) =>
        form.valueChanges.pipe(
          startWith(null),
          map(() => form.getRawValue()),
        ),
      ),
    ),
    { requireSync: false },
  ) as () => ReturnType<TreeForm['getRawValue']>;

  protected readonly modeOptions = computed(() => koModeOptions(this.singlePlayer()));
  protected readonly toPlaceOptions = computed(() => {
    const from = this.value()?.fromPlace || 1;
    const count = Math.max(0, this.numEntries() - from + 1);
    return Array.from({ length: Math.max(1, count) }, (_, i) => from + i);
  });

  /** With triples: the radio group over team size, 0 for single players; follows `createTeams`. */
  protected get teamUpSize() {
    return teamSizeControl(this.form());
  }
}

const sizeControls = new WeakMap<TreeForm, FormControl<number>>();

/** A control showing `drawTeamSize` while `createTeams` is on and 0 otherwise; choosing sets both. */
function teamSizeControl(tree: TreeForm) {
  let control = sizeControls.get(tree);
  if (control) return control;
  const c = tree.controls;
  const shown = () => (c.createTeams.value ? c.drawTeamSize.value : 0);
  const created = new FormControl<number>(shown(), { nonNullable: true });
  control = created;
  const follow = () => {
    created.setValue(shown(), { emitEvent: false });
    if (c.createTeams.disabled && created.enabled) created.disable({ emitEvent: false });
    if (c.createTeams.enabled && created.disabled) created.enable({ emitEvent: false });
  };
  follow();
  tree.valueChanges.subscribe(follow);
  created.valueChanges.subscribe((size) => {
    if (size === 2 || size === 3) tree.patchValue({ drawTeamSize: size, createTeams: true });
    else tree.patchValue({ createTeams: false });
  });
  sizeControls.set(tree, control);
  return control;
}
