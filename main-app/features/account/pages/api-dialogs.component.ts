import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule, Validators } from '@angular/forms';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';
import { firstValueFrom } from 'rxjs';

import {
  SnackBarService,
  ZelButton,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelIconButton,
  ZelTextField,
} from '../../../ui-kit';
import { AuthenticationService } from '../authentication.service';
import { feedbackErrorMessage } from '../result-page';
import { ApiBackendService, httpsUrlValidator, optionalMinLength, webhookAddress } from '../api';

export const API_DIALOG_CONFIG = { width: '600px', maxWidth: '95vw' };

/** Creates an API token and shows it once; the token lives only in this dialog's view. */
@Component({
  selector: 'app-add-api-token-dialog',
  imports: [
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelIconButton,
    ZelTextField,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="ACCOUNT-HEADER-ADD_API_TOKEN" (close)="dialogRef.close()" />
      <zel-dialog-content>
        @if (token(); as token) {
          <p class="info">{{ 'ACCOUNT-TEXT-API_TOKEN_INFO' | translate }}</p>
          <div class="token-box">
            <code class="token">{{ token }}</code>
            <zel-icon-button
              class="copy"
              icon="content_copy"
              label="ACCOUNT-BUTTON-COPY_API_TOKEN"
              (click)="copy(token)"
            />
          </div>
        } @else {
          <form class="token-form" [formGroup]="form" (keydown.enter)="create()">
            <zel-text-field formControlName="name" label="ACCOUNT-LABEL-API_TOKEN_NAME" [maxlength]="100" />
          </form>
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        @if (token()) {
          <zel-button class="close" label="COMMON-BTN-CLOSE" (click)="dialogRef.close()" />
        } @else {
          <zel-button class="cancel" label="COMMON-BTN-CANCEL" (click)="dialogRef.close()" />
          <zel-button
            class="create"
            appearance="primary"
            color="primary"
            label="ACCOUNT-DIALOG_BTN-CREATE_API_TOKEN"
            [disabled]="form.invalid || form.disabled"
            (click)="create()"
          />
        }
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .token-form {
      padding-top: 8px;
    }
    .token-box {
      display: flex;
      align-items: center;
      gap: 8px;
      padding: 8px 12px;
      border-radius: 4px;
      background: var(--background-bg-header);
      border: 1px solid var(--foreground-fg-lines-darker);
    }
    .token {
      flex: 1;
      font-family: var(--font-mono, monospace);
      word-break: break-all;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class AddApiTokenDialogComponent {
  protected readonly dialogRef = inject<MatDialogRef<AddApiTokenDialogComponent>>(MatDialogRef);
  private readonly api = inject(ApiBackendService);
  private readonly auth = inject(AuthenticationService);
  private readonly snackBar = inject(SnackBarService);

  readonly form = new FormGroup({
    name: new FormControl('', { nonNullable: true, validators: [Validators.required, Validators.minLength(3)] }),
  });
  /** The created token, shown once. */
  protected readonly token = signal<string | null>(null);

  async create(): Promise<void> {
    const user = this.auth.user();
    if (!user || this.form.invalid || this.form.disabled) return;
    this.form.disable();
    try {
      const created = await firstValueFrom(this.api.createApiToken(user._id, this.form.getRawValue().name.trim()));
      this.token.set(created.token ?? '');
    } catch (error) {
      this.snackBar.errToast('ACCOUNT-SNACKBAR-API_TOKEN_CREATE_ERROR', feedbackErrorMessage(error));
      this.form.enable();
    }
  }

  async copy(token: string): Promise<void> {
    try {
      await navigator.clipboard.writeText(token);
      this.snackBar.toast('ACCOUNT-SNACKBAR-API_TOKEN_COPIED');
    } catch {
      this.snackBar.errToast('ACCOUNT-SNACKBAR-API_TOKEN_COPY_ERROR');
    }
  }
}

/** Creates a webhook; the authentication token goes only into the creation request. */
@Component({
  selector: 'app-add-webhook-dialog',
  imports: [
    ReactiveFormsModule,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelTextField,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="ACCOUNT-HEADER-ADD_WEBHOOK" (close)="dialogRef.close()" />
      <zel-dialog-content>
        <form class="webhook-form" [formGroup]="form" (keydown.enter)="create()">
          <zel-text-field formControlName="name" label="ACCOUNT-LABEL-WEBHOOK_NAME" [maxlength]="100" />
          <zel-text-field formControlName="url" label="ACCOUNT-LABEL-WEBHOOK_URL" [maxlength]="2048" />
          <zel-text-field
            formControlName="authToken"
            type="password"
            autocomplete="off"
            label="ACCOUNT-LABEL-WEBHOOK_AUTH_TOKEN"
            [maxlength]="512"
          />
        </form>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button class="cancel" label="COMMON-BTN-CANCEL" (click)="dialogRef.close()" />
        <zel-button
          class="create"
          appearance="primary"
          color="primary"
          label="ACCOUNT-DIALOG_BTN-CREATE_WEBHOOK"
          [disabled]="form.invalid || form.disabled"
          (click)="create()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    /* Room above the first field's label, which the outlined field draws above its box. */
    .webhook-form {
      display: flex;
      flex-direction: column;
      gap: 8px;
      padding-top: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class AddWebhookDialogComponent {
  protected readonly dialogRef = inject<MatDialogRef<AddWebhookDialogComponent>>(MatDialogRef);
  private readonly api = inject(ApiBackendService);
  private readonly auth = inject(AuthenticationService);
  private readonly snackBar = inject(SnackBarService);

  readonly form = new FormGroup({
    name: new FormControl('', { nonNullable: true, validators: [Validators.required, Validators.minLength(3)] }),
    url: new FormControl('', {
      nonNullable: true,
      validators: [Validators.required, Validators.minLength(3), httpsUrlValidator],
    }),
    authToken: new FormControl('', { nonNullable: true, validators: [optionalMinLength(6)] }),
  });

  async create(): Promise<void> {
    const user = this.auth.user();
    if (!user || this.form.invalid || this.form.disabled) return;
    const { name, url, authToken } = this.form.getRawValue();
    this.form.disable();
    try {
      await firstValueFrom(
        this.api.createWebhook(user._id, {
          name: name.trim(),
          url: webhookAddress(url),
          ...(authToken ? { authToken } : {}),
        }),
      );
      this.dialogRef.close();
    } catch (error) {
      this.snackBar.errToast('ACCOUNT-SNACKBAR-WEBHOOK_CREATE_ERROR', feedbackErrorMessage(error));
      this.form.enable();
    }
  }
}

/** The delivery log of one webhook. */
@Component({
  selector: 'app-show-webhook-errors-dialog',
  imports: [TranslatePipe, ZelButton, ZelDialog, ZelDialogActions, ZelDialogContent, ZelDialogHeader],
  template: `
    <zel-dialog>
      <zel-dialog-header title="ACCOUNT-HEADER-ADD_WEBHOOK_LOGS" (close)="dialogRef.close()" />
      <zel-dialog-content>
        @if (lines() === null) {
          <p class="loading"></p>
        } @else if (lines()!.length) {
          <pre class="log">{{
            lines()!.join(
              '
'
            )
          }}</pre>
        } @else {
          <p class="no-logs">{{ 'ACCOUNT-TEXT-NO_LOGS' | translate }}</p>
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button class="close" label="COMMON-BTN-CLOSE" (click)="dialogRef.close()" />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .log {
      font-family: var(--font-mono, monospace);
      white-space: pre-wrap;
      word-break: break-all;
      max-height: 60vh;
      overflow: auto;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ShowWebhookErrorsDialogComponent implements OnInit {
  protected readonly dialogRef = inject<MatDialogRef<ShowWebhookErrorsDialogComponent>>(MatDialogRef);
  private readonly webhookId = inject<string>(MAT_DIALOG_DATA);
  private readonly api = inject(ApiBackendService);
  private readonly auth = inject(AuthenticationService);
  protected readonly lines = signal<string[] | null>(null);

  async ngOnInit(): Promise<void> {
    const user = this.auth.user();
    if (!user) return this.lines.set([]);
    try {
      const lines = await firstValueFrom(this.api.getLogs(user._id, this.webhookId));
      this.lines.set(Array.isArray(lines) ? lines.filter((l) => typeof l === 'string') : []);
    } catch {
      this.lines.set([]);
    }
  }
}
