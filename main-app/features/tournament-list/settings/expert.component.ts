import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { ReactiveFormsModule } from '@angular/forms';

import { FREE_TEXT_MAX_LENGTH, ZelCheckbox, ZelDatepicker, ZelFormArea, ZelTextField } from '../../../ui-kit';
import { ADDRESS_MAX_LENGTH, TournamentSetupForm } from '../setup/tournament-setup-form';

const P = 'TOURNAMENT_SETUP-TEXT_FIELD_PLACEHOLDER-';

/** The rarely used fields of a tournament, for users with the flag `qvr`. */
@Component({
  selector: 'app-expert',
  imports: [ReactiveFormsModule, ZelCheckbox, ZelDatepicker, ZelFormArea, ZelTextField],
  template: `
    <form class="expert-page" [formGroup]="form.infoForm">
      <zel-form-area headline="TOURNAMENT_SETUP-FORM_HEADLINE-BASIC_INFO">
        <zel-text-field formControlName="id" [label]="p + 'ID'" />
        <zel-text-field formControlName="description" [label]="p + 'DESCRIPTION'" [maxlength]="freeTextMax" />
        <zel-datepicker formControlName="endTime" [label]="p + 'END_DATE'" />
        <zel-checkbox formControlName="sharedPreliminary" label="TOURNAMENT_SETUP-FORM_LABEL-SHARED_PRELIMINARY" />
      </zel-form-area>
      <zel-form-area headline="TOURNAMENT_SETUP-FORM_HEADLINE-BRASQUEL">
        <zel-checkbox formControlName="brasquelAppEnabled" label="TOURNAMENT_SETUP-FORM_LABEL-ENABLE_BRASQUEL" />
        <zel-text-field formControlName="code" [label]="p + 'CODE'" />
        <zel-checkbox formControlName="appCheckInAllowed" label="TOURNAMENT_SETUP-FORM_LABEL-ENABLE_APP_CHECK_IN" />
        <zel-text-field formControlName="primaryColor" [label]="p + 'BRAND_COLOR'" />
        <zel-text-field formControlName="locationId" [label]="p + 'LOCATION_ID'" />
        <zel-text-field formControlName="seriesId" [label]="p + 'SERIES_ID'" />
      </zel-form-area>
      <zel-form-area headline="TOURNAMENT_SETUP-FORM_HEADLINE-FAIR_PLAY_RATING">
        <zel-checkbox formControlName="fairPlayRating" label="TOURNAMENT_SETUP-FORM_LABEL-FAIR_PLAY_RATING" />
        <zel-text-field formControlName="fairPlayWinnerId" [label]="p + 'FAIR_PLAY_WINNER_ID'" />
        <zel-text-field
          formControlName="fairPlaySponsorImageDarkMode"
          [label]="p + 'FAIR_PLAY_SPONSOR_IMAGE_DARK_MODE'"
          [maxlength]="addressMax"
        />
        <zel-text-field
          formControlName="fairPlaySponsorImageLightMode"
          [label]="p + 'FAIR_PLAY_SPONSOR_IMAGE_LIGHT_MODE'"
          [maxlength]="addressMax"
        />
      </zel-form-area>
    </form>
  `,
  styles: `
    .expert-page {
      display: flex;
      flex-direction: column;
      gap: 16px;
      max-width: 720px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ExpertComponent {
  protected readonly form = inject(TournamentSetupForm);
  protected readonly p = P;
  protected readonly freeTextMax = FREE_TEXT_MAX_LENGTH;
  protected readonly addressMax = ADDRESS_MAX_LENGTH;
}
