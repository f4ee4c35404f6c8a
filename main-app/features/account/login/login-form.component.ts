import { ChangeDetectionStrategy, Component, computed, effect, inject, output, signal } from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule, Validators } from '@angular/forms';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';

import { AppConfigService } from '../../../shell';
import { ZelButton, ZelCheckbox, ZelLinkButton, ZelTextField, ZelThemeImage } from '../../../ui-kit';
import { AuthenticationService, type LoginViewState } from '../authentication.service';
import { passwordRepeatValidator, usernameValidator } from './login-form-rules';

const HEADLINE_SUFFIX: Record<LoginViewState, string> = {
  login: 'LOGIN',
  signup: 'SIGNUP',
  verify: 'VERIFY',
  forgot: 'FORGOT',
  confirm: 'CONFIRM',
  newPassword: 'NEW_PASSWORD',
};

const text = () => new FormControl('', { nonNullable: true });
const required = () => new FormControl('', { nonNullable: true, validators: [Validators.required] });
const newPassword = () =>
  new FormControl('', { nonNullable: true, validators: [Validators.required, Validators.minLength(8)] });

/** The six steps of signing in and registering; which one shows is the session's view state. */
@Component({
  selector: 'app-login-form',
  imports: [ReactiveFormsModule, TranslatePipe, ZelButton, ZelCheckbox, ZelLinkButton, ZelTextField, ZelThemeImage],
  host: { '(document:keydown)': 'onKeydown($event)' },
  templateUrl: './login-form.component.html',
  styleUrl: './login-form.component.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class LoginFormComponent {
  private readonly log = AppLogger.get('LoginFormComponent');
  protected readonly auth = inject(AuthenticationService);
  private readonly config = inject(AppConfigService);
  private readonly translate = inject(TranslateService);

  readonly success = output<void>();

  protected readonly view = this.auth.viewState;
  protected readonly headline = computed(() => 'ACCOUNT-DIALOG_HEADLINE-' + HEADLINE_SUFFIX[this.view()]);
  protected readonly message = computed(() => 'ACCOUNT-DIALOG_MESSAGE-' + HEADLINE_SUFFIX[this.view()]);
  protected readonly privacyUrl = computed(() => {
    this.translate.currentLang();
    return this.config.getPrivacyUrl(this.translate.getCurrentLang() ?? 'en');
  });
  protected readonly debugMode = signal(false);

  /** The last password typed into the login or sign-up form; memory only, cleared on success. */
  private rememberedPassword: string | undefined;

  readonly loginForm = new FormGroup({ username: required(), password: required(), userIdOverride: text() });
  readonly signupForm = new FormGroup(
    {
      username: new FormControl('', { nonNullable: true, validators: [Validators.required, usernameValidator] }),
      email: new FormControl('', { nonNullable: true, validators: [Validators.required, Validators.email] }),
      password: newPassword(),
      passwordRepeat: required(),
      privacy: new FormControl(false, { nonNullable: true, validators: [Validators.requiredTrue] }),
    },
    { validators: passwordRepeatValidator('password', 'passwordRepeat') },
  );
  readonly verifyForm = new FormGroup({ code: required() });
  readonly forgotForm = new FormGroup({ username: required() });
  readonly confirmForm = new FormGroup(
    { code: required(), password: newPassword(), passwordRepeat: required() },
    { validators: passwordRepeatValidator('password', 'passwordRepeat') },
  );
  readonly newPasswordForm = new FormGroup({ newPassword: newPassword() });

  private readonly forms = [
    this.loginForm,
    this.signupForm,
    this.verifyForm,
    this.forgotForm,
    this.confirmForm,
    this.newPasswordForm,
  ];

  constructor() {
    effect(() => {
      const loading = this.auth.loading();
      for (const form of this.forms) {
        if (loading) form.disable({ emitEvent: false });
        else form.enable({ emitEvent: false });
      }
    });
  }

  protected onKeydown(event: KeyboardEvent): void {
    if (event.altKey && event.shiftKey && event.code === 'KeyD') {
      this.debugMode.update((on) => !on);
      event.preventDefault();
    }
  }

  protected goTo(state: LoginViewState): void {
    this.auth.changeViewState(state);
  }

  async login(): Promise<void> {
    this.log.info('login()');
    if (this.loginForm.invalid || this.auth.loading()) return;
    const { username, password, userIdOverride } = this.loginForm.getRawValue();
    this.rememberedPassword = password;
    if (await this.auth.login(username, password, userIdOverride || undefined)) this.onSuccess();
  }

  async signup(): Promise<void> {
    this.log.info('signup()');
    if (this.signupForm.invalid || this.auth.loading()) return;
    const { username, email, password } = this.signupForm.getRawValue();
    this.rememberedPassword = password;
    await this.auth.signup(username.trim(), email.trim(), password);
  }

  async verify(): Promise<void> {
    this.log.info('verify()');
    if (this.verifyForm.invalid || this.auth.loading()) return;
    const username = this.auth.pendingUsername();
    if (!(await this.auth.confirmRegistration(username, this.verifyForm.getRawValue().code))) return;
    if (this.rememberedPassword === undefined) {
      this.goTo('login');
      return;
    }
    if (await this.auth.login(username, this.rememberedPassword)) this.onSuccess();
  }

  async resendCode(): Promise<void> {
    this.log.info('resendCode()');
    await this.auth.requestNewCode(this.auth.pendingUsername());
  }

  async forgot(): Promise<void> {
    this.log.info('forgot()');
    if (this.forgotForm.invalid || this.auth.loading()) return;
    await this.auth.forgotPassword(this.forgotForm.getRawValue().username);
  }

  async confirm(): Promise<void> {
    this.log.info('confirm()');
    if (this.confirmForm.invalid || this.auth.loading()) return;
    const username = this.auth.pendingUsername();
    const { code, password } = this.confirmForm.getRawValue();
    if (!(await this.auth.confirmPassword(username, password, code))) return;
    if (await this.auth.login(username, password)) this.onSuccess();
  }

  async newPassword(): Promise<void> {
    this.log.info('newPassword()');
    if (this.rememberedPassword === undefined) {
      this.goTo('login');
      return;
    }
    if (this.newPasswordForm.invalid || this.auth.loading()) return;
    const ok = await this.auth.sendForcedPassword(
      this.auth.pendingUsername(),
      this.rememberedPassword,
      this.newPasswordForm.getRawValue().newPassword,
    );
    if (ok) this.onSuccess();
  }

  private onSuccess(): void {
    this.log.info('onSuccess()');
    this.rememberedPassword = undefined;
    this.success.emit();
  }
}
