import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  computed,
  effect,
  inject,
  input,
  output,
  signal,
} from '@angular/core';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MatMenuModule } from '@angular/material/menu';
import { TranslatePipe } from '@ngx-translate/core';
import { Subscription, merge, startWith } from 'rxjs';

import { lookupModeConfig } from '@zel/engine';

import { AppConfigService } from '../../../shell';
import {
  ZelButton,
  ZelButtonBar,
  ZelCheckbox,
  ZelCircleModeIcon,
  ZelColorCircle,
  ZelFormArea,
  ZelIconButton,
  ZelNumberSelect,
  ZelRadioGroup,
  ZelTextField,
  type ButtonBarValue,
  type RadioOption,
} from '../../../ui-kit';
import type { EntryTypeOption } from '../setup/entry-type-options';
import { BUCKET_PALETTE, type DisciplineForm } from '../setup/tournament-setup-form';

export type ByeChoice = 'none' | 'rating' | 'prevent';

/** The bye choice the form shows: prevent wins over rating. */
export function byeChoice(byeRating: boolean, preventByes: boolean): ByeChoice {
  return preventByes ? 'prevent' : byeRating ? 'rating' : 'none';
}

/** A number of winning sets labelled by the most sets a match can last. */
export function setsLabel(n: number): string {
  return n === 1 ? '1' : String(2 * n - 1);
}

/** The entry type row the form shows: same value and players per team, else the same value. */
export function selectedEntryTypeRow(
  rows: readonly EntryTypeOption[],
  entryType: string,
  numPlayersPerTeam: number,
): EntryTypeOption | undefined {
  return (
    rows.find((r) => r.value === entryType && r.numPlayersPerTeam === numPlayersPerTeam) ??
    rows.find((r) => r.value === entryType)
  );
}

const SUPER_MELEE: ButtonBarValue[] = [
  { name: 'TOURNAMENT_SETUP-FORM_LABEL-DOUBLES_SUPER_MELEE' },
  { name: 'TOURNAMENT_SETUP-FORM_LABEL-TRIPLES_SUPER_MELEE' },
];
const BYE_OPTIONS: RadioOption[] = [
  { value: 'none', label: 'TOURNAMENT_SETUP-FORM_LABEL-NO_BYE_RATING' },
  { value: 'rating', label: 'TOURNAMENT_SETUP-FORM_LABEL-BYE_RATING' },
  { value: 'prevent', label: 'TOURNAMENT_SETUP-FORM_LABEL-PREVENT_BYES' },
];
const PAIRING_OPTIONS: RadioOption[] = [
  { value: 'monrad', label: 'TOURNAMENT_SETUP-FORM_LABEL-PAIRING_STYLE_MONRAD' },
  { value: 'dutch', label: 'TOURNAMENT_SETUP-FORM_LABEL-PAIRING_STYLE_DUTCH' },
];
const QUICK_ENTRY_OPTIONS: RadioOption[] = [
  { value: true, label: 'TOURNAMENT_SETUP-FORM_LABEL-QUICK_ENTRY' },
  { value: false, label: 'TOURNAMENT_SETUP-FORM_LABEL-GOALS', additionalElement: true },
];
const H = 'TOURNAMENT_SETUP-FORM_HEADLINE-';

/** The options of one discipline: name, entry type, mode options, scoring and encounters. */
@Component({
  selector: 'app-discipline-options',
  imports: [
    MatMenuModule,
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelButtonBar,
    ZelCheckbox,
    ZelCircleModeIcon,
    ZelColorCircle,
    ZelFormArea,
    ZelIconButton,
    ZelNumberSelect,
    ZelRadioGroup,
    ZelTextField,
  ],
  template: `
    @let f = form();
    @let c = f.controls;
    @let first = c.matchConfigurations.at(0);
    <div class="options" [formGroup]="f">
      @if (mode(); as m) {
        <div class="mode-header" data-testid="mode-header">
          <zel-circle-mode-icon [modeName]="m" [size]="30" />
          <span class="mode-name">{{ 'COMMON-MODES-' + m | translate }}</span>
          <zel-icon-button
            icon="edit"
            size="medium"
            label="COMMON-BTN-EDIT"
            data-testid="change-mode"
            (click)="changeModeClicked.emit()"
          />
          @if (removeEnabled()) {
            <zel-button
              label="TOURNAMENT_SETUP-FORM_BTN-REMOVE_DISCIPLINE"
              color="error"
              data-testid="remove-discipline"
              (click)="removeClicked.emit()"
            />
          }
        </div>
      }
      @if (multiDiscipline()) {
        <zel-form-area [headline]="h + 'DISCIPLINE_NAME'" data-section="DISCIPLINE_NAME">
          <zel-text-field formControlName="name" (focus)="clearOnFirstClick('name')" />
          <zel-text-field formControlName="shortName" (focus)="clearOnFirstClick('shortName')" />
        </zel-form-area>
      }
      @if (entryTypeOptions().length > 1 || supportsRandomizeEntries()) {
        <zel-form-area [headline]="h + 'ENTRY_TYPE'" data-section="ENTRY_TYPE">
          @if (entryTypeOptions().length > 1) {
            <zel-radio-group [formControl]="entryTypeChoice" [options]="entryTypeRadio()" />
          }
          @if (supportsRandomizeEntries()) {
            <zel-checkbox formControlName="randomizeEntries" label="TOURNAMENT_SETUP-FORM_LABEL-RANDOMIZE_ENTRIES" />
          }
        </zel-form-area>
      }
      @if (c.bucketCategories.length > 0) {
        <zel-form-area [headline]="h + 'PLAYER_BUCKETS'" data-section="PLAYER_BUCKETS">
          @for (category of c.bucketCategories.controls; track $index) {
            @for (bucket of category.controls.buckets.controls; track $index) {
              <div class="bucket" [formGroup]="bucket">
                <zel-text-field formControlName="name" label="TOURNAMENT_SETUP-TEXT_FIELD-BUCKET_NAME" />
                <zel-text-field formControlName="code" label="TOURNAMENT_SETUP-TEXT_FIELD-BUCKET_CODE" />
                <button
                  type="button"
                  class="color"
                  zelColorCircle
                  [color]="bucket.controls.color.value"
                  [matMenuTriggerFor]="colors"
                ></button>
                <mat-menu #colors="matMenu" class="zel-menu">
                  <div class="palette">
                    @for (color of palette; track color) {
                      <button
                        type="button"
                        class="color"
                        zelColorCircle
                        [color]="color"
                        (click)="
                          bucket.controls.color.setValue(color); bucket.controls.color.markAsDirty(); f.markAsDirty()
                        "
                      ></button>
                    }
                  </div>
                </mat-menu>
              </div>
            }
          }
        </zel-form-area>
      }
      @if (preRegistrationEnabled()) {
        <zel-form-area [headline]="h + 'PRE_REGISTRATION'" data-section="PRE_REGISTRATION">
          <zel-number-select
            formControlName="preRegistrationLimit"
            optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-ENTRY"
            [min]="1"
            [max]="300"
          />
        </zel-form-area>
      }
      @if (supportsTriples()) {
        <zel-form-area [headline]="h + 'SUPER_MELEE_TYPE'" data-section="SUPER_MELEE_TYPE">
          <zel-button-bar
            [values]="superMelee"
            [selected]="superMeleeSelected()"
            (selectedChange)="chooseSuperMelee($event)"
          />
        </zel-form-area>
      }
      @if (modeConfig()?.extraThirdPlaceMatch) {
        <zel-form-area [headline]="h + 'ELIMINATION_THIRD_PLACE'" data-section="ELIMINATION_THIRD_PLACE">
          <zel-checkbox
            formControlName="eliminationThirdPlace"
            label="TOURNAMENT_SETUP-FORM_LABEL-ELIMINATION_THIRD_PLACE"
          />
        </zel-form-area>
      }
      @if (mode() === 'last_one_standing') {
        <zel-form-area [headline]="h + 'LAST_ONE_STANDING'" data-section="LAST_ONE_STANDING">
          <zel-number-select
            formControlName="maxLostMatches"
            label="TOURNAMENT_SETUP-FORM_LABEL-NUMBER_OF_LIFES"
            optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-LIFES"
            [min]="1"
            [max]="30"
          />
        </zel-form-area>
      }
      @if (supportsPreDrawMatches()) {
        <zel-form-area [headline]="h + 'PRE_DRAW_MATCHES'" data-section="PRE_DRAW_MATCHES">
          <zel-checkbox formControlName="preDrawMatches" label="TOURNAMENT_SETUP-FORM_LABEL-PRE_DRAW_MATCHES" />
          <zel-number-select
            formControlName="numRoundsPlanned"
            label="TOURNAMENT_SETUP-FORM_LABEL-NUM_ROUNDS"
            optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-ROUNDS"
            [class.greyed]="c.numRoundsPlanned.disabled"
            [min]="1"
            [max]="30"
          />
        </zel-form-area>
      }
      @if (supportsPairingStyle()) {
        <zel-form-area [headline]="h + 'PAIRING_STYLE'" data-section="PAIRING_STYLE">
          <zel-radio-group formControlName="pairingStyle" [options]="pairingOptions" />
        </zel-form-area>
      }
      @if (first) {
        <zel-form-area [headline]="h + 'GOALS'" data-section="GOALS" [formGroup]="first">
          <zel-radio-group formControlName="quickEntry" [options]="quickEntryOptions">
            <zel-number-select
              formControlName="numPoints"
              optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-GOALS"
              data-testid="num-points"
              [min]="1"
              [max]="500"
            />
          </zel-radio-group>
          @if (!flags.hideDraw) {
            <zel-checkbox formControlName="draw" label="TOURNAMENT_SETUP-FORM_LABEL-DRAW" />
          }
        </zel-form-area>
        @if (!flags.hideSets) {
          <zel-form-area [headline]="h + 'SETS'" data-section="SETS" [formGroup]="first">
            <zel-number-select
              formControlName="numSets"
              label="TOURNAMENT_SETUP-FORM_LABEL-SETS"
              [min]="1"
              [max]="10"
              [labelHook]="setsLabel"
            />
          </zel-form-area>
        }
      }
      <zel-form-area [headline]="h + 'POINTS'" data-section="POINTS">
        <zel-number-select
          formControlName="pointsForWin"
          label="TOURNAMENT_SETUP-FORM_LABEL-POINTS_FOR_WIN"
          [min]="1"
          [max]="300"
        />
        @if (!flags.hideDraw) {
          <zel-number-select
            formControlName="pointsForDraw"
            label="TOURNAMENT_SETUP-FORM_LABEL-POINTS_FOR_DRAW"
            [min]="1"
            [max]="300"
          />
        }
        <zel-checkbox formControlName="useCloseMatchRating" label="TOURNAMENT_SETUP-FORM_LABEL-CLOSE_MATCH_RATING" />
        @if (c.useCloseMatchRating.value) {
          <zel-number-select
            formControlName="closeMatchDifference"
            label="TOURNAMENT_SETUP-FORM_LABEL-CLOSE_MATCH_DIFFERENCE"
            [min]="1"
            [max]="300"
          />
          <zel-number-select
            formControlName="closeMatchPointsWin"
            label="TOURNAMENT_SETUP-FORM_LABEL-CLOSE_MATCH_POINTS_WIN"
            [min]="1"
            [max]="300"
          />
          <zel-number-select
            formControlName="closeMatchPointsLoose"
            label="TOURNAMENT_SETUP-FORM_LABEL-CLOSE_MATCH_POINTS_LOOSE"
            [min]="1"
            [max]="300"
          />
        }
      </zel-form-area>
      @if (supportsPreventByes()) {
        <zel-form-area [headline]="h + 'BYE'" data-section="BYE">
          <zel-radio-group [formControl]="byeControl" [options]="byeOptions" />
        </zel-form-area>
      } @else if (supportsByeRating()) {
        <zel-form-area [headline]="h + 'BYE'" data-section="BYE">
          <zel-checkbox formControlName="byeRating" label="TOURNAMENT_SETUP-FORM_LABEL-BYE_RATING" />
        </zel-form-area>
      }
      @if (!flags.hideMultipleEncounters) {
        <zel-form-area [headline]="h + 'MATCH_CONFIG'" data-section="MATCH_CONFIG">
          <zel-checkbox formControlName="hasMatchConfiguration" label="TOURNAMENT_SETUP-FORM_LABEL-MATCH_CONFIG" />
          @if (c.hasMatchConfiguration.value) {
            <zel-number-select
              formControlName="numEncounters"
              label="TOURNAMENT_SETUP-FORM_LABEL-MATCH_CONFIG_NUM"
              optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-MATCH_CONFIG_NUM"
              [min]="1"
              [max]="10"
            />
            @for (encounter of c.matchConfigurations.controls; track $index) {
              <div class="encounter" [formGroup]="encounter">
                <zel-text-field formControlName="name" label="TOURNAMENT_SETUP-FORM_LABEL-MATCH_CONFIG_NAME" />
                @if (!flags.hideSets) {
                  <zel-number-select
                    formControlName="numSets"
                    label="TOURNAMENT_SETUP-FORM_LABEL-SETS"
                    [min]="1"
                    [max]="10"
                    [labelHook]="setsLabel"
                  />
                }
                <zel-number-select
                  formControlName="numPoints"
                  optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-GOALS"
                  [min]="1"
                  [max]="500"
                />
              </div>
            }
          }
        </zel-form-area>
      }
    </div>
  `,
  styles: `
    .options {
      display: flex;
      flex-direction: column;
      gap: 16px;
      max-width: 720px;
    }
    .mode-header {
      display: flex;
      align-items: center;
      gap: 12px;
    }
    .mode-name {
      flex: 1;
      font-size: 18px;
      font-weight: 500;
    }
    .bucket,
    .encounter {
      display: flex;
      gap: 8px;
      align-items: center;
    }
    .color {
      width: 24px;
      height: 24px;
      border-radius: 50%;
      border: none;
      cursor: pointer;
    }
    .palette {
      display: flex;
      flex-wrap: wrap;
      gap: 6px;
      padding: 8px;
      max-width: 160px;
    }
    .greyed {
      opacity: 0.5;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisciplineOptionsComponent {
  readonly form = input.required<DisciplineForm>();
  readonly entryTypeOptions = input<EntryTypeOption[]>([]);
  readonly multiDiscipline = input(false);
  readonly removeEnabled = input(false);
  readonly supportsPreDrawMatches = input(false);
  readonly supportsPairingStyle = input(false);
  readonly supportsByeRating = input(false);
  readonly supportsRandomizeEntries = input(false);
  readonly supportsTriples = input(false);
  readonly supportsPreventByes = input(false);
  readonly preRegistrationEnabled = input(false);
  readonly removeClicked = output<void>();
  readonly changeModeClicked = output<void>();

  protected readonly h = H;
  protected readonly flags = inject(AppConfigService).getFeatureFlags();
  protected readonly palette = BUCKET_PALETTE;
  protected readonly superMelee = SUPER_MELEE;
  protected readonly byeOptions = BYE_OPTIONS;
  protected readonly pairingOptions = PAIRING_OPTIONS;
  protected readonly quickEntryOptions = QUICK_ENTRY_OPTIONS;
  protected readonly setsLabel = setsLabel;

  /** The form's mode, entry type and players per team, followed live. */
  protected readonly mode = signal<string | null>(null);
  private readonly entryType = signal('');
  private readonly playersPerTeam = signal(1);
  protected readonly modeConfig = computed(() => {
    const mode = this.mode();
    return mode ? lookupModeConfig(mode) : undefined;
  });
  protected readonly entryTypeRadio = computed<RadioOption[]>(() =>
    this.entryTypeOptions().map((row) => ({ value: row.radioValue, label: row.label, explanation: row.explanation })),
  );
  protected readonly superMeleeSelected = computed(() =>
    this.playersPerTeam() === 3 ? SUPER_MELEE[1] : SUPER_MELEE[0],
  );

  protected readonly entryTypeChoice = new FormControl<string | null>(null);
  protected readonly byeControl = new FormControl<ByeChoice>('none', { nonNullable: true });
  private readonly untouchedNames = new Set<'name' | 'shortName'>(['name', 'shortName']);

  constructor() {
    let subscription = new Subscription();
    effect(() => {
      const form = this.form();
      const rows = this.entryTypeOptions();
      subscription.unsubscribe();
      subscription = new Subscription();
      this.untouchedNames.clear();
      this.untouchedNames.add('name').add('shortName');
      const c = form.controls;
      subscription.add(
        merge(
          c.mode.valueChanges,
          c.entryType.valueChanges,
          c.numPlayersPerTeam.valueChanges,
          c.entryType.statusChanges,
        )
          .pipe(startWith(null))
          .subscribe(() => {
            this.mode.set(c.mode.value);
            this.entryType.set(c.entryType.value);
            this.playersPerTeam.set(c.numPlayersPerTeam.value);
            const row = selectedEntryTypeRow(rows, c.entryType.value, c.numPlayersPerTeam.value);
            this.entryTypeChoice.setValue(row?.radioValue ?? null, { emitEvent: false });
            if (c.entryType.disabled) this.entryTypeChoice.disable({ emitEvent: false });
            else this.entryTypeChoice.enable({ emitEvent: false });
          }),
      );
      subscription.add(
        merge(c.byeRating.valueChanges, c.preventByes.valueChanges)
          .pipe(startWith(null))
          .subscribe(() =>
            this.byeControl.setValue(byeChoice(c.byeRating.value, c.preventByes.value), { emitEvent: false }),
          ),
      );
    });
    const own = new Subscription();
    own.add(
      this.entryTypeChoice.valueChanges.subscribe((value) => {
        const row = this.entryTypeOptions().find((r) => r.radioValue === value);
        if (!row) return;
        const c = this.form().controls;
        if (row.numPlayersPerTeam) {
          c.numPlayersPerTeam.setValue(row.numPlayersPerTeam);
          c.numPlayersPerTeam.markAsDirty();
        }
        c.entryType.setValue(row.value as never);
        c.entryType.markAsDirty();
        this.form().markAsDirty();
      }),
    );
    own.add(
      this.byeControl.valueChanges.subscribe((choice) => {
        const c = this.form().controls;
        c.byeRating.setValue(choice === 'rating');
        c.preventByes.setValue(choice === 'prevent');
        c.byeRating.markAsDirty();
        c.preventByes.markAsDirty();
        this.form().markAsDirty();
      }),
    );
    inject(DestroyRef).onDestroy(() => {
      subscription.unsubscribe();
      own.unsubscribe();
    });
  }

  protected chooseSuperMelee(value: ButtonBarValue): void {
    const c = this.form().controls;
    c.numPlayersPerTeam.setValue(value === SUPER_MELEE[1] ? 3 : 2);
    c.numPlayersPerTeam.markAsDirty();
    this.form().markAsDirty();
  }

  /** The first click into a default name clears it while it is unchanged. */
  protected clearOnFirstClick(field: 'name' | 'shortName'): void {
    if (!this.untouchedNames.has(field)) return;
    this.untouchedNames.delete(field);
    const control = this.form().controls[field];
    if (!control.dirty) control.setValue('');
  }
}
