import { ChangeDetectionStrategy, Component, DestroyRef, inject } from '@angular/core';
import { ReactiveFormsModule } from '@angular/forms';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import { AppConfigService } from '../../../shell';
import {
  ZelButton,
  ZelCheckbox,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelNumberSelect,
  ZelRadioGroup,
  ZelTextField,
  type RadioOption,
} from '../../../ui-kit';
import { MatchSettingsEditor, setsOptionLabel, type MatchSettingsForm } from './match-settings-editor';

export interface MatchSettingsDialogData {
  form: MatchSettingsForm;
  title: string;
}

/** Edits the caller's match settings in place; cancel puts them back as they were on opening. */
@Component({
  selector: 'app-match-settings-dialog',
  imports: [
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelCheckbox,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelNumberSelect,
    ZelRadioGroup,
    ZelTextField,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header [title]="data.title" (close)="close()" />
      <zel-dialog-content>
        <div class="form-column">
          @let first = encounters.at(0);
          <section data-testid="goals">
            <h3>{{ 'TOURNAMENT_SETUP-FORM_HEADLINE-GOALS' | translate }}</h3>
            <zel-radio-group [formControl]="first.controls.quickEntry" [options]="quickEntryOptions">
              <zel-number-select
                [formControl]="first.controls.numPoints"
                [min]="1"
                [max]="500"
                optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-GOALS"
              />
            </zel-radio-group>
          </section>
          @if (!flags.hideSets) {
            <section data-testid="sets">
              <h3>{{ 'TOURNAMENT_SETUP-FORM_HEADLINE-SETS' | translate }}</h3>
              <zel-number-select
                [formControl]="first.controls.numSets"
                label="TOURNAMENT_SETUP-FORM_LABEL-SETS"
                optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-SETS"
                [min]="1"
                [max]="10"
                [labelHook]="setsLabel"
              />
            </section>
          }
          @if (!flags.hideMultipleEncounters) {
            <section data-testid="encounters">
              <h3>{{ 'TOURNAMENT_SETUP-FORM_HEADLINE-MATCH_CONFIG' | translate }}</h3>
              <zel-checkbox
                [formControl]="controls.hasMatchConfiguration"
                label="TOURNAMENT_SETUP-FORM_LABEL-MATCH_CONFIG"
                explanation="TOURNAMENT_SETUP-FORM_EXPLANATION-MATCH_CONFIG"
              />
              @if (controls.hasMatchConfiguration.value) {
                <zel-number-select
                  [formControl]="controls.numEncounters"
                  label="TOURNAMENT_SETUP-FORM_LABEL-MATCH_CONFIG_NUM"
                  optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-MATCH_CONFIG_NUM"
                  [min]="1"
                  [max]="10"
                />
                @for (encounter of encounters.controls; track encounter) {
                  <div class="encounter" data-testid="encounter">
                    <zel-text-field
                      [formControl]="encounter.controls.name"
                      label="TOURNAMENT_SETUP-FORM_LABEL-MATCH_CONFIG_NAME"
                    />
                    @if (!flags.hideSets) {
                      <zel-number-select
                        [formControl]="encounter.controls.numSets"
                        label="TOURNAMENT_SETUP-FORM_LABEL-SETS"
                        optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-SETS"
                        [min]="1"
                        [max]="10"
                        [labelHook]="setsLabel"
                      />
                    }
                    <zel-number-select
                      [formControl]="encounter.controls.numPoints"
                      label="TOURNAMENT_SETUP-FORM_LABEL-GOALS"
                      optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-GOALS"
                      [min]="1"
                      [max]="500"
                    />
                  </div>
                }
              }
            </section>
          }
        </div>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button label="COMMON-BTN-RESET" [tabindex]="-1" data-testid="reset" (click)="reset()" />
        <zel-button label="COMMON-BTN-CANCEL" [tabindex]="-1" data-testid="cancel" (click)="cancel()" />
        <zel-button label="COMMON-BTN-SAVE" color="primary" [tabindex]="-1" data-testid="save" (click)="close()" />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    :host {
      display: block;
      min-width: 640px;
    }
    .form-column {
      max-width: 580px;
      display: flex;
      flex-direction: column;
      gap: 16px;
    }
    .encounter {
      display: flex;
      gap: 8px;
      align-items: center;
    }
  `,
  changeDetection: ChangeDetectionStrategy.Default,
})
export class MatchSettingsDialogComponent {
  protected readonly data = inject<MatchSettingsDialogData>(MAT_DIALOG_DATA);
  private readonly dialogRef = inject<MatDialogRef<MatchSettingsDialogComponent>>(MatDialogRef);
  protected readonly flags = inject(AppConfigService).getFeatureFlags();
  protected readonly controls = this.data.form.controls;
  protected readonly encounters = this.controls.matchConfigurations;
  protected readonly setsLabel = (n: number) => String(setsOptionLabel(n));
  protected readonly quickEntryOptions: RadioOption[] = [
    {
      value: true,
      label: 'TOURNAMENT_SETUP-FORM_LABEL-QUICK_ENTRY',
      explanation: 'TOURNAMENT_SETUP-FORM_EXPLANATION-QUICK_ENTRY',
    },
    { value: false, label: 'TOURNAMENT_SETUP-FORM_LABEL-GOALS', additionalElement: true },
  ];
  /** Created on opening: remembers the settings for reset and applies the rules while open. */
  private readonly editor = new MatchSettingsEditor(this.data.form);

  constructor() {
    // However the dialog closes, the edits stay and the rules end.
    inject(DestroyRef).onDestroy(() => this.editor.destroy());
  }

  protected reset(): void {
    this.editor.reset();
  }

  protected cancel(): void {
    this.editor.cancel();
    this.dialogRef.close();
  }

  protected close(): void {
    this.dialogRef.close();
  }
}
