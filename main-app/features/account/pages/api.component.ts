import { ChangeDetectionStrategy, Component, DestroyRef, computed, inject, signal } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';
import { catchError, firstValueFrom, of } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { DEPLOYMENT, openExternalUrl } from '../../../shell';
import {
  ZelButton,
  ZelConfirmationDialog,
  ZelCounterHeadline,
  ZelIconButton,
  ZelMarkdown,
  type ConfirmationDialogData,
} from '../../../ui-kit';
import { AuthenticationService } from '../authentication.service';
import { ApiBackendService, type ApiToken, type Webhook } from '../api';
import {
  API_DIALOG_CONFIG,
  AddApiTokenDialogComponent,
  AddWebhookDialogComponent,
  ShowWebhookErrorsDialogComponent,
} from './api-dialogs.component';

/** The user's API tokens and webhooks. */
@Component({
  selector: 'app-api',
  imports: [TranslatePipe, ZelButton, ZelCounterHeadline, ZelIconButton, ZelMarkdown],
  templateUrl: './api.component.html',
  styleUrl: './api.component.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ApiComponent {
  private readonly log = AppLogger.get('ApiComponent');
  private readonly api = inject(ApiBackendService);
  private readonly auth = inject(AuthenticationService);
  private readonly dialog = inject(MatDialog);

  protected readonly tokens = signal<ApiToken[]>([]);
  protected readonly webhooks = signal<Webhook[]>([]);
  protected readonly anyDisabled = computed(() => this.webhooks().some((w) => w.disabled));

  constructor() {
    const subscription = this.auth.user$.subscribe(() => {
      void this.refreshApiTokens();
      void this.refreshWebhooks();
    });
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  async refreshApiTokens(): Promise<void> {
    this.log.info('refreshApiTokens()');
    const user = this.auth.user();
    if (!user) return this.tokens.set([]);
    const list = await firstValueFrom(this.api.listApiTokens(user._id).pipe(catchError(() => of([]))));
    if (this.auth.user()?._id === user._id) this.tokens.set(Array.isArray(list) ? list : []);
  }

  async refreshWebhooks(): Promise<void> {
    this.log.info('refreshWebhooks()');
    const user = this.auth.user();
    if (!user) return this.webhooks.set([]);
    const list = await firstValueFrom(this.api.listWebhooks(user._id).pipe(catchError(() => of([]))));
    if (this.auth.user()?._id === user._id) this.webhooks.set(Array.isArray(list) ? list : []);
  }

  openDocumentation(): void {
    openExternalUrl(DEPLOYMENT.apiDocumentationUrl).catch((error: unknown) =>
      this.log.error('Failed to open the API documentation', error),
    );
  }

  async addApiToken(): Promise<void> {
    this.log.info('addApiToken()');
    await firstValueFrom(this.dialog.open(AddApiTokenDialogComponent, API_DIALOG_CONFIG).afterClosed());
    await this.refreshApiTokens();
  }

  async deleteApiToken(token: ApiToken): Promise<void> {
    const entry = 'deleteApiToken(' + token._id + ')';
    this.log.info(entry);
    const confirmed = await this.confirm({
      headline: 'ACCOUNT-DIALOG_HEADLINE-DELETE_API_TOKEN',
      headlineParams: { name: token.name },
      message: 'ACCOUNT-DIALOG_MESSAGE-DELETE_API_TOKEN',
      mainButtonLabel: 'ACCOUNT-DIALOG_BTN-DELETE_API_TOKEN',
      cancelButtonLabel: 'COMMON-BTN-CANCEL',
    });
    const user = this.auth.user();
    if (confirmed && user) {
      this.log.info(entry + ' - deleting token');
      await this.quietly(this.api.deleteToken(user._id, token._id));
    } else this.log.info(entry + ' - cancelled');
    await this.refreshApiTokens();
  }

  async addWebhook(): Promise<void> {
    this.log.info('addWebhook()');
    await firstValueFrom(this.dialog.open(AddWebhookDialogComponent, API_DIALOG_CONFIG).afterClosed());
    await this.refreshWebhooks();
  }

  async deleteWebhook(webhook: Webhook): Promise<void> {
    this.log.info('deleteWebhook(' + webhook._id + ')');
    const confirmed = await this.confirm({
      headline: 'ACCOUNT-DIALOG_HEADLINE-DELETE_WEBHOOK',
      headlineParams: { name: webhook.name },
      message: 'ACCOUNT-DIALOG_MESSAGE-DELETE_WEBHOOK',
      mainButtonLabel: 'ACCOUNT-DIALOG_BTN-DELETE_WEBHOOK',
      cancelButtonLabel: 'COMMON-BTN-CANCEL',
    });
    const user = this.auth.user();
    if (confirmed && user) await this.quietly(this.api.deleteWebhook(user._id, webhook._id));
    await this.refreshWebhooks();
  }

  async enableWebhook(webhook: Webhook): Promise<void> {
    this.log.info('enableWebhook(' + webhook._id + ')');
    const user = this.auth.user();
    if (user) await this.quietly(this.api.enableWebhook(user._id, webhook._id));
    await this.refreshWebhooks();
  }

  showLogs(webhook: Webhook): void {
    this.log.info('showLogs(' + webhook._id + ')');
    this.dialog.open(ShowWebhookErrorsDialogComponent, { width: '80vw', maxWidth: '80vw', data: webhook._id });
  }

  private async confirm(data: ConfirmationDialogData): Promise<boolean> {
    const ref = this.dialog.open<ZelConfirmationDialog, ConfirmationDialogData, boolean>(ZelConfirmationDialog, {
      data,
    });
    return (await firstValueFrom(ref.afterClosed())) === true;
  }

  private async quietly(request: ReturnType<ApiBackendService['deleteToken']>): Promise<void> {
    try {
      await firstValueFrom(request);
    } catch (error) {
      this.log.error('The request failed', error);
    }
  }
}
