import { ChangeDetectionStrategy, Component, effect, inject } from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule, Validators } from '@angular/forms';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';

import { ZelButton, ZelTextField } from '../../../ui-kit';
import { AuthenticationService } from '../authentication.service';

const required = () => new FormControl('', { nonNullable: true, validators: [Validators.required] });

/** The signed-in user's name and e-mail, and the password change. */
@Component({
  selector: 'app-account-info',
  imports: [ReactiveFormsModule, TranslatePipe, ZelButton, ZelTextField],
  template: `
    <section class="account-section">
      <h2>{{ 'ACCOUNT-FORM_HEADER-ACCOUNT' | translate }}</h2>
      <form [formGroup]="accountForm">
        <zel-text-field formControlName="username" label="ACCOUNT-FORM_LABEL-USER_USERNAME" />
        <zel-text-field formControlName="email" label="ACCOUNT-FORM_LABEL-USER_EMAIL" />
      </form>
    </section>
    <section class="password-section">
      <h2>{{ 'ACCOUNT-FORM_HEADER-PASSWORD' | translate }}</h2>
      <form [formGroup]="passwordForm" (keydown.enter)="changePassword()">
        <zel-text-field
          formControlName="currentPassword"
          type="password"
          autocomplete="current-password"
          label="ACCOUNT-FORM_LABEL-USER_CURRENT_PASSWORD"
        />
        <zel-text-field
          formControlName="newPassword"
          type="password"
          autocomplete="new-password"
          label="ACCOUNT-FORM_LABEL-USER_NEW_PASSWORD"
        />
        <zel-text-field
          formControlName="newPasswordRepeat"
          type="password"
          autocomplete="new-password"
          label="ACCOUNT-FORM_LABEL-USER_NEW_PASSWORD_REPEAT"
        />
        <zel-button
          class="change-password"
          appearance="primary"
          color="primary"
          label="ACCOUNT-FORM_BTN-CHANGE_PASSWORD"
          [disabled]="passwordForm.invalid || passwordForm.disabled"
          (click)="changePassword()"
        />
      </form>
    </section>
  `,
  styles: `
    :host {
      display: block;
      max-width: 600px;
      margin: 0 auto;
    }
    form {
      display: flex;
      flex-direction: column;
      gap: 8px;
    }
    section + section {
      margin-top: 32px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class AccountInfoComponent {
  private readonly log = AppLogger.get('AccountInfoComponent');
  private readonly auth = inject(AuthenticationService);

  readonly accountForm = new FormGroup({
    username: new FormControl({ value: '', disabled: true }, { nonNullable: true }),
    email: new FormControl({ value: '', disabled: true }, { nonNullable: true }),
  });
  readonly passwordForm = new FormGroup({
    currentPassword: required(),
    newPassword: required(),
    newPasswordRepeat: required(),
  });

  constructor() {
    effect(() => {
      const user = this.auth.user();
      this.accountForm.setValue({ username: user?.username ?? '', email: user?.email ?? '' });
    });
  }

  async changePassword(): Promise<void> {
    this.log.info('changePassword()');
    const { currentPassword, newPassword, newPasswordRepeat } = this.passwordForm.getRawValue();
    if (!this.auth.user() || this.passwordForm.invalid || this.passwordForm.disabled) return;
    if (newPassword !== newPasswordRepeat) return;
    this.passwordForm.disable();
    const changed = await this.auth.changePassword(currentPassword, newPassword);
    this.passwordForm.enable();
    if (changed) this.passwordForm.reset();
  }
}
