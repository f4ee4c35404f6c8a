import { ChangeDetectionStrategy, Component, DestroyRef, OnInit, computed, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { ReactiveFormsModule } from '@angular/forms';
import { Router } from '@angular/router';
import { TranslatePipe } from '@ngx-translate/core';
import { MatMenuModule } from '@angular/material/menu';
import { catchError, merge, of, startWith, switchMap } from 'rxjs';

import { AppLogger, type TournamentState } from '@zel/engine';

import { TournamentOverflowMenuComponent } from '../../matches';
import { ZelHeaderComponent } from '../../../shell';
import { TournamentService } from '../../../storage';
import {
  ZelButton,
  ZelCard,
  ZelCheckbox,
  ZelDatepicker,
  ZelFormArea,
  ZelFormRow,
  ZelHeaderActions,
  ZelIcon,
  ZelMarkdown,
  ZelNumberSelect,
  ZelSelect,
  ZelSlideToggle,
  ZelTextField,
  ZelTextarea,
  ZelThemeImage,
} from '../../../ui-kit';
import { TournamentComponent } from '../tournament/tournament.component';
import { SeriesWizardForm } from './series-wizard-form';

/** Quiet time after saving before the page moves on. */
export const AFTER_SAVE_DELAY_MS = 100;

const option = (value: string, label: string) => ({ value, label });
export const GENDER_OPTIONS = [
  option('open', 'TOURNAMENT_SETUP-RAVK_GENDER-OPEN'),
  option('women', 'TOURNAMENT_SETUP-RAVK_GENDER-WOMEN'),
  option('men', 'TOURNAMENT_SETUP-RAVK_GENDER-MEN'),
  option('mixed', 'TOURNAMENT_SETUP-RAVK_GENDER-MIXED'),
];
export const CATEGORY_OPTIONS = [
  option('-', 'TOURNAMENT_SETUP-RAVK_CATEGORY-NONE'),
  option('junior', 'TOURNAMENT_SETUP-RAVK_CATEGORY-JUNIOR'),
  option('senior', 'TOURNAMENT_SETUP-RAVK_CATEGORY-SENIORS'),
  option('wheelchair', 'TOURNAMENT_SETUP-RAVK_CATEGORY-WHEELCHAIR'),
];
export const ENTRY_TYPE_OPTIONS = [
  option('byp', 'TOURNAMENT_SETUP-ENTRY_TYPE-BYP'),
  option('single', 'TOURNAMENT_SETUP-ENTRY_TYPE-SINGLE'),
];

/** The reduced settings page of a challenger series tournament. */
@Component({
  selector: 'app-ravk-challenger',
  imports: [
    MatMenuModule,
    ReactiveFormsModule,
    TranslatePipe,
    TournamentOverflowMenuComponent,
    ZelHeaderComponent,
    ZelHeaderActions,
    ZelButton,
    ZelCard,
    ZelCheckbox,
    ZelDatepicker,
    ZelFormArea,
    ZelFormRow,
    ZelIcon,
    ZelMarkdown,
    ZelNumberSelect,
    ZelSelect,
    ZelSlideToggle,
    ZelTextField,
    ZelTextarea,
    ZelThemeImage,
  ],
  template: `
    <zel-header headline="TOURNAMENT_SETUP-HEADER-CREATE_TOURNAMENT">
      <zel-header-actions>
        @if (planned()) {
          <zel-button label="COMMON-BTN-CANCEL" data-testid="wizard-cancel" (click)="cancel()" />
          <zel-button label="COMMON-BTN-SAVE" icon="save" data-testid="wizard-save" (click)="save()" />
          <zel-button
            label="TOURNAMENT_SETUP-HEADER_BTN-ADD_PARTICIPANTS"
            appearance="primary"
            color="primary"
            data-testid="wizard-add-participants"
            [disabled]="!infoValid()"
            (click)="gotoCheckIn()"
          />
        } @else {
          <app-tournament-overflow-menu>
            <button mat-menu-item data-testid="show-all-settings" (click)="form.showAllSettings()">
              <zel-icon icon="settings" />{{ 'TOURNAMENT_SETUP-RAVK-SHOW_NON_CHALLENGER_SETTINGS' | translate }}
            </button>
          </app-tournament-overflow-menu>
          <zel-button label="COMMON-BTN-RESET" icon="undo" data-testid="wizard-reset" (click)="reset()" />
          <zel-button label="COMMON-BTN-SAVE" icon="save" data-testid="wizard-save" (click)="save()" />
        }
      </zel-header-actions>
      <div class="wizard-page">
        <div class="forms">
          <form [formGroup]="form.infoForm">
            <zel-form-area headline="TOURNAMENT_SETUP-FORM_HEADLINE-GENERAL_INFO">
              <zel-text-field formControlName="name" label="TOURNAMENT_SETUP-TEXT_FIELD_PLACEHOLDER-NAME" />
              <zel-datepicker formControlName="startTime" label="TOURNAMENT_SETUP-TEXT_FIELD_PLACEHOLDER-DATE" />
              <zel-form-row label="TOURNAMENT_SETUP-FORM_LABEL-RESULT_PAGE">
                <zel-slide-toggle formControlName="shareOnResultPage" />
              </zel-form-row>
            </zel-form-area>
            <zel-form-area headline="TOURNAMENT_SETUP-FORM_HEADLINE-NUM_COURTS">
              <zel-number-select
                formControlName="numTablesPlanned"
                data-testid="wizard-courts"
                label="TOURNAMENT_SETUP-FORM_LABEL-NUM_COURTS"
                [class.greyed]="form.infoForm.controls.numTablesPlanned.disabled"
                [min]="2"
                [max]="300"
              />
            </zel-form-area>
            <zel-form-area headline="TOURNAMENT_SETUP-FORM_HEADLINE-PRE_REGISTRATION">
              <zel-checkbox formControlName="preRegistration" label="TOURNAMENT_SETUP-FORM_LABEL-PRE_REGISTRATION" />
              <div [class.greyed]="!preRegistration()">
                <zel-checkbox
                  formControlName="preRegistrationPublicWaitlist"
                  label="TOURNAMENT_SETUP-FORM_LABEL-PRE_REGISTRATION_PUBLIC_WAITLIST"
                />
                <h3>{{ 'TOURNAMENT_SETUP-FORM_HEADLINE-PRE_REGISTRATION_INFO' | translate }}</h3>
                <p>{{ 'TOURNAMENT_SETUP-FORM_EXPLANATION-PRE_REGISTRATION_INFO' | translate }}</p>
                <zel-textarea
                  formControlName="preRegistrationInfo"
                  placeholder="TOURNAMENT_SETUP-FORM_PLACEHOLDER-PRE_REGISTRATION_INFO"
                  [minRows]="3"
                />
              </div>
            </zel-form-area>
          </form>
          <form [formGroup]="form.disciplineForm">
            <zel-form-area headline="TOURNAMENT_SETUP-RAVK_FORM_HEADLINE-DISCIPLINES">
              <zel-number-select
                formControlName="numDisciplines"
                data-testid="wizard-num-disciplines"
                label="TOURNAMENT_SETUP-FORM_LABEL-DISCIPLINES"
                optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-DISCIPLINES"
                [min]="1"
                [max]="2"
              />
              @for (discipline of form.disciplines.controls; track $index) {
                <div class="discipline" [formGroup]="discipline" [attr.data-testid]="'wizard-discipline-' + $index">
                  <h3>
                    {{ 'TOURNAMENT_SETUP-FORM_HEADLINE-DISCIPLINES_NAME_COUNT' | translate: { num: $index + 1 } }}
                  </h3>
                  <zel-select formControlName="gender" data-testid="wizard-gender" [options]="genders" />
                  <zel-select formControlName="category" data-testid="wizard-category" [options]="categories" />
                  <zel-select formControlName="entryType" data-testid="wizard-entry-type" [options]="entryTypes" />
                  <zel-number-select
                    formControlName="maxNumEntries"
                    data-testid="wizard-max-entries"
                    label="TOURNAMENT_SETUP-FORM_LABEL-MAX_NUM_ENTRIES"
                    optionLabel="TOURNAMENT_SETUP-SELECT_OPTION-ENTRY"
                    [min]="1"
                    [max]="maxNumEntries()"
                  />
                </div>
              }
            </zel-form-area>
          </form>
        </div>
        <zel-card class="info-card">
          <h2><zel-icon icon="info" /> {{ 'TOURNAMENT_SETUP-RAVK_CHALLENGER_INFO_BOX-HEADER' | translate }}</h2>
          <zel-markdown text="TOURNAMENT_SETUP-RAVK_CHALLENGER_INFO_BOX-DESCRIPTION" />
          <div class="logos">
            <zel-theme-image imageId="ravk" />
            <zel-theme-image imageId="tesselor" />
          </div>
        </zel-card>
      </div>
    </zel-header>
  `,
  styles: `
    .wizard-page {
      display: flex;
      gap: 24px;
      padding: 16px;
      align-items: flex-start;
    }
    .forms {
      flex: 1;
      display: flex;
      flex-direction: column;
      gap: 16px;
      max-width: 720px;
    }
    .discipline {
      display: grid;
      grid-template-columns: repeat(2, minmax(0, 1fr));
      gap: 8px;
    }
    .discipline h3 {
      grid-column: 1 / -1;
    }
    .info-card {
      position: sticky;
      top: 16px;
      width: 320px;
    }
    .logos {
      display: flex;
      gap: 16px;
      height: 48px;
    }
    .greyed {
      opacity: 0.5;
      pointer-events: none;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RavkChallengerSettingsComponent implements OnInit {
  private readonly logger = AppLogger.get('RavkChallengerSettingsComponent');
  protected readonly form = inject(SeriesWizardForm);
  private readonly tournaments = inject(TournamentService);
  private readonly router = inject(Router);
  private readonly frame = inject(TournamentComponent, { optional: true });

  protected readonly genders = GENDER_OPTIONS;
  protected readonly categories = CATEGORY_OPTIONS;
  protected readonly entryTypes = ENTRY_TYPE_OPTIONS;
  protected readonly maxNumEntries = signal(this.form.maxNumEntries);
  protected readonly infoValid = signal(false);
  protected readonly preRegistration = signal(false);
  private readonly state = toSignal(
    this.tournaments.currentTournamentId$.pipe(
      switchMap((id) => (id ? this.tournaments.streams.tournamentState(id) : of<TournamentState>('planned'))),
      catchError(() => of<TournamentState>('planned')),
    ),
    { initialValue: 'planned' as TournamentState },
  );
  protected readonly planned = computed(() => this.state() === 'planned');

  constructor() {
    const subscription = merge(this.form.infoForm.events, this.form.disciplineForm.events)
      .pipe(startWith(null))
      .subscribe(() => {
        this.maxNumEntries.set(this.form.maxNumEntries);
        this.infoValid.set(this.form.infoForm.valid || this.form.infoForm.disabled);
        this.preRegistration.set(this.form.infoForm.controls.preRegistration.value);
      });
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  ngOnInit(): void {
    try {
      this.form.init();
    } catch (error) {
      this.logger.error('Error initializing the challenger settings', error);
      void this.router.navigate(['/']);
    }
  }

  /** Saves; 100 ms later a planned tournament returns to the list, any other goes to its current page. */
  async save(): Promise<void> {
    try {
      await this.form.save();
      await new Promise((resolve) => setTimeout(resolve, AFTER_SAVE_DELAY_MS));
      const state = this.tournaments.reader.tournamentState(this.tournaments.tournamentId);
      if (state === 'planned') await this.router.navigate(['/list']);
      else await this.frame?.navigateTournament();
    } catch (error) {
      this.logger.error('Error saving tournament', error);
    }
  }

  async gotoCheckIn(): Promise<void> {
    try {
      await this.form.gotoCheckIn();
    } catch (error) {
      this.logger.error('Error preparing for check in', error);
    }
  }

  reset(): void {
    this.form.reset();
  }

  cancel(): void {
    void this.router.navigate(['/list']);
  }
}
