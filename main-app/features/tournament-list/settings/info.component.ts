import { ChangeDetectionStrategy, Component, DestroyRef, inject, signal } from '@angular/core';
import { ReactiveFormsModule } from '@angular/forms';
import { Router } from '@angular/router';
import { TranslatePipe } from '@ngx-translate/core';

import { TournamentService } from '../../../storage';
import {
  ZelButton,
  ZelCheckbox,
  ZelDatepicker,
  ZelFormArea,
  ZelFormRow,
  ZelInfoBox,
  ZelNumberSelect,
  ZelSlideToggle,
  ZelTextField,
  ZelTextarea,
} from '../../../ui-kit';
import { TournamentSetupForm } from '../setup/tournament-setup-form';

/** General data of the tournament: name, date, courts, entry fee, pre-registration, disciplines. */
@Component({
  selector: 'app-info',
  imports: [
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelCheckbox,
    ZelDatepicker,
    ZelFormArea,
    ZelFormRow,
    ZelInfoBox,
    ZelNumberSelect,
    ZelSlideToggle,
    ZelTextField,
    ZelTextarea,
  ],
  template: `
    <form class="info-page" [formGroup]="form.infoForm">
      <zel-form-area headline="TOURNAMENT_SETUP-FORM_HEADLINE-GENERAL_INFO">
        <zel-text-field formControlName="name" label="TOURNAMENT_SETUP-TEXT_FIELD_PLACEHOLDER-NAME" />
        <zel-datepicker formControlName="startTime" label="TOURNAMENT_SETUP-TEXT_FIELD_PLACEHOLDER-DATE" />
        <zel-form-row
          label="TOURNAMENT_SETUP-FORM_LABEL-RESULT_PAGE"
          explanation="TOURNAMENT_SETUP-FORM_EXPLANATION-RESULT_PAGE"
        >
          <zel-slide-toggle formControlName="shareOnResultPage" />
        </zel-form-row>
      </zel-form-area>
      <zel-form-area headline="TOURNAMENT_SETUP-FORM_HEADLINE-NUM_COURTS">
        <zel-number-select
          formControlName="numTablesPlanned"
          label="TOURNAMENT_SETUP-FORM_LABEL-NUM_COURTS"
          [min]="1"
          [max]="300"
        />
      </zel-form-area>
      <zel-form-area headline="TOURNAMENT_SETUP-FORM_HEADER-ENTRY_FEE">
        <zel-checkbox formControlName="entryFee" label="TOURNAMENT_SETUP-FORM_LABEL-ENTRY_FEE" />
      </zel-form-area>
      <zel-form-area headline="TOURNAMENT_SETUP-FORM_HEADLINE-PRE_REGISTRATION">
        <zel-checkbox formControlName="preRegistration" label="TOURNAMENT_SETUP-FORM_LABEL-PRE_REGISTRATION" />
        <div class="pre-registration" [class.greyed]="!preRegistration()">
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
      <zel-form-area headline="TOURNAMENT_SETUP-FORM_HEADER-DISCIPLINES">
        @if (form.disciplines.length > 1) {
          <zel-info-box
            type="warn"
            data-testid="multi-discipline-warning"
            message="TOURNAMENT_SETUP-WARNING-UNABLE_TO_DISABLE_MULTI_DISCIPLINE"
          />
        }
        <zel-checkbox formControlName="multiDisciplineTournament" label="TOURNAMENT_SETUP-FORM_LABEL-DISCIPLINES" />
      </zel-form-area>
      <zel-button
        label="TOURNAMENT_SETUP-BUTTON-TO_TOURNAMENT_SETTINGS"
        data-testid="info-to-settings"
        (click)="toSettings()"
      />
    </form>
  `,
  styles: `
    .info-page {
      display: flex;
      flex-direction: column;
      gap: 16px;
      max-width: 720px;
    }
    .greyed {
      opacity: 0.5;
      pointer-events: none;
    }
    h3 {
      margin: 12px 0 4px;
      font-size: 15px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class InfoComponent {
  protected readonly form = inject(TournamentSetupForm);
  private readonly router = inject(Router);
  private readonly tournaments = inject(TournamentService);
  protected readonly preRegistration = signal(this.form.infoForm.controls.preRegistration.value);

  constructor() {
    const control = this.form.infoForm.controls.preRegistration;
    const subscription = control.valueChanges.subscribe((on) => this.preRegistration.set(on));
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  protected toSettings(): void {
    void this.router.navigate(['/', this.tournaments.tournamentId, 'settings', 'settings']);
  }
}
