import { HttpClient, HttpHeaders } from '@angular/common/http';
import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { firstValueFrom } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { AppConfigService, BACKEND_MARKER_HEADER, type OrganizationConfig } from '../../../shell';
import { organizationGroupPath } from '../../../storage';
import { SnackBarService, ZelButton, ZelMarkdown, ZelThemeImage } from '../../../ui-kit';
import { AuthenticationService } from '../authentication.service';
import {
  JoinOrganizationDialogComponent,
  LeaveOrganizationDialogComponent,
  ORGANIZATION_DIALOG_CONFIG,
} from './organization-dialogs.component';

/** The partner organisations of the edition, joined and left by the user. */
@Component({
  selector: 'app-organizations',
  imports: [TranslatePipe, ZelButton, ZelMarkdown, ZelThemeImage],
  template: `
    <h2>{{ 'ACCOUNT-ORGANIZATIONS-HEADLINE' | translate }}</h2>
    <p class="description">{{ 'ACCOUNT-ORGANIZATIONS-DESCRIPTION' | translate }}</p>
    @for (organization of organizations; track organization.id) {
      <div class="organization-card" [attr.data-organization]="organization.id">
        <zel-theme-image
          class="logo"
          [imageId]="organization.logoImageId"
          [alt]="organization.shortName + ' logo'"
          limit="both"
        />
        <div class="name">
          <span class="long-name">{{ organization.longName }}</span>
          @if (joined().has(organization.group)) {
            <span class="member-tag">{{ 'ACCOUNT-ORGANIZATIONS-MEMBER' | translate }}</span>
          }
        </div>
        @if (joined().has(organization.group)) {
          <zel-button
            class="leave"
            label="ACCOUNT-ORGANIZATIONS-LEAVE"
            [disabled]="loading().has(organization.id)"
            (click)="leave(organization)"
          />
        } @else {
          <zel-button
            class="join"
            appearance="primary"
            color="primary"
            label="ACCOUNT-ORGANIZATIONS-JOIN"
            [disabled]="loading().has(organization.id)"
            (click)="join(organization)"
          />
        }
      </div>
    }
    <zel-markdown class="add-other" text="ACCOUNT-ORGANIZATIONS-ADD_OTHER_DATABASES" />
  `,
  styles: `
    :host {
      display: block;
      max-width: 568px;
      margin: 0 auto;
    }
    .organization-card {
      display: flex;
      align-items: center;
      gap: 16px;
      margin: 12px 0;
      padding: 12px 16px;
      border-radius: 8px;
      background: var(--background-bg-cards);
      border: 1px solid var(--foreground-fg-lines-darker);
    }
    .logo {
      width: 100px;
      height: 64px;
      flex: none;
    }
    .name {
      flex: 1;
      display: flex;
      flex-direction: column;
      gap: 4px;
    }
    .member-tag {
      align-self: flex-start;
      padding: 2px 8px;
      border-radius: 4px;
      background: var(--accent-primary);
      color: var(--foreground-fg-emphasis);
      font-size: 12px;
    }
    .add-other {
      display: block;
      margin-top: 24px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class OrganizationsComponent {
  private readonly log = AppLogger.get('OrganizationsComponent');
  private readonly config = inject(AppConfigService);
  private readonly auth = inject(AuthenticationService);
  private readonly http = inject(HttpClient);
  private readonly dialog = inject(MatDialog);
  private readonly snackBar = inject(SnackBarService);
  private readonly translate = inject(TranslateService);

  protected readonly organizations = this.config.getOrganizations();
  protected readonly joined = computed(() => new Set(this.auth.user()?.groups ?? []));
  protected readonly loading = signal<ReadonlySet<string>>(new Set());

  join(organization: OrganizationConfig): Promise<void> {
    this.log.info('join(' + organization.id + ')');
    return this.change(organization, true);
  }

  leave(organization: OrganizationConfig): Promise<void> {
    this.log.info('leave(' + organization.id + ')');
    return this.change(organization, false);
  }

  private async change(organization: OrganizationConfig, join: boolean): Promise<void> {
    const dialog = join ? JoinOrganizationDialogComponent : LeaveOrganizationDialogComponent;
    const ref = this.dialog.open<unknown, OrganizationConfig, boolean>(dialog, {
      ...ORGANIZATION_DIALOG_CONFIG,
      data: organization,
    });
    if ((await firstValueFrom(ref.afterClosed())) !== true) return;
    this.setLoading(organization.id, true);
    const url = this.config.getBackendUrl() + organizationGroupPath(organization.group);
    const options = { headers: new HttpHeaders({ [BACKEND_MARKER_HEADER]: 'true' }) };
    try {
      await firstValueFrom(join ? this.http.put(url, null, options) : this.http.delete(url, options));
      void this.auth.refreshUser().catch((error: unknown) => this.log.error('Failed to refresh the user', error));
      this.snackBar.toast(join ? 'ACCOUNT-SNACKBAR-ORGANIZATION_JOINED' : 'ACCOUNT-SNACKBAR-ORGANIZATION_LEFT', {
        name: organization.shortName,
      });
    } catch (error) {
      this.log.error((join ? 'Failed to join ' : 'Failed to leave ') + organization.id, error);
      // The error toast takes no parameters: it gets the text with the name filled in.
      this.snackBar.errToast(
        this.translate.instant('ACCOUNT-SNACKBAR-ORGANIZATION_ERROR', { name: organization.shortName }) as string,
      );
    } finally {
      this.setLoading(organization.id, false);
    }
  }

  private setLoading(id: string, on: boolean): void {
    const next = new Set(this.loading());
    if (on) next.add(id);
    else next.delete(id);
    this.loading.set(next);
  }
}
