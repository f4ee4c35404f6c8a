import { ChangeDetectionStrategy, Component, DestroyRef, effect, inject, untracked } from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule } from '@angular/forms';
import { Router } from '@angular/router';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';

import { ZelHeaderComponent } from '../../../shell';
import { ZelButton, ZelCheckbox } from '../../../ui-kit';
import { UserSettingsService, type LocalDatabaseSettings } from '../../../players';

/** The four set-up flags as stored: the member id only with the member status. */
export function settingsFromForm(value: Partial<Record<keyof LocalDatabaseSettings, unknown>>): LocalDatabaseSettings {
  const useMemberStatus = value.useMemberStatus === true;
  return {
    useExternalDatabase: value.useExternalDatabase === true,
    usePlayerRating: value.usePlayerRating === true,
    useMemberStatus,
    useMemberId: useMemberStatus && value.useMemberId === true,
  };
}

/** Set-up of the local player database. */
@Component({
  selector: 'app-settings',
  imports: [ReactiveFormsModule, TranslatePipe, ZelButton, ZelCheckbox, ZelHeaderComponent],
  template: `
    <zel-header headline="PLAYER_DB-SETUP_HEADLINE" [showBackButton]="true" (back)="toMainPage()">
      <div zel-header-actions>
        <zel-button
          appearance="primary"
          color="primary"
          data-testid="player-db-settings-save"
          [label]="'COMMON-BTN-SAVE' | translate"
          (click)="save()"
        />
      </div>
      <form class="settings" [formGroup]="form">
        <section class="area">
          <h3>{{ 'PLAYER_DB-SETUP_FORM_HEADLINE_DATABASE_LINK' | translate }}</h3>
          <p>{{ 'PLAYER_DB-SETUP_FORM_DATABASE_LINK_EXP' | translate }}</p>
          <zel-checkbox
            formControlName="useExternalDatabase"
            data-testid="setting-useExternalDatabase"
            label="PLAYER_DB-SETUP_FORM_DATABASE_LINK_CHECKBOX_LABEL"
          />
        </section>
        <section class="area">
          <h3>{{ 'PLAYER_DB-SETUP_FORM_HEADLINE_RATING' | translate }}</h3>
          <p>{{ 'PLAYER_DB-SETUP_FORM_RATING_EXP' | translate }}</p>
          <zel-checkbox
            formControlName="usePlayerRating"
            data-testid="setting-usePlayerRating"
            label="PLAYER_DB-SETUP_FORM_RATING_CHECKBOX_LABEL"
          />
        </section>
        <section class="area">
          <h3>{{ 'PLAYER_DB-SETUP_FORM_HEADLINE_MEMBERSHIP' | translate }}</h3>
          <p>{{ 'PLAYER_DB-SETUP_FORM_MEMBERSHIP_EXP' | translate }}</p>
          <zel-checkbox
            formControlName="useMemberStatus"
            data-testid="setting-useMemberStatus"
            label="PLAYER_DB-SETUP_FORM_MEMBERSHIP_CHECKBOX_LABEL"
          />
          <zel-checkbox
            formControlName="useMemberId"
            data-testid="setting-useMemberId"
            label="PLAYER_DB-SETUP_FORM_MEMBERSHIP_ID_CHECKBOX_LABEL"
          />
        </section>
      </form>
    </zel-header>
  `,
  styles: `
    .settings {
      display: flex;
      flex-direction: column;
      gap: 16px;
      max-width: 720px;
      padding: 24px;
    }
    .area {
      padding: 16px 24px;
      border-radius: 12px;
      background: var(--background-bg-cards);
    }
    .area h3 {
      margin: 0 0 4px;
    }
    .area p {
      margin: 0 0 12px;
      color: var(--foreground-fg-muted);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PlayerDbSettingsComponent {
  private readonly log = AppLogger.get('PlayerDbSettingsComponent');
  private readonly router = inject(Router);
  private readonly settings = inject(UserSettingsService);

  protected readonly form = new FormGroup({
    useExternalDatabase: new FormControl(false, { nonNullable: true }),
    usePlayerRating: new FormControl(false, { nonNullable: true }),
    useMemberStatus: new FormControl(false, { nonNullable: true }),
    useMemberId: new FormControl({ value: false, disabled: true }, { nonNullable: true }),
  });

  constructor() {
    // The form shows the stored settings and follows them.
    effect(() => {
      const stored = this.settings.localPlayerDBSettings();
      untracked(() => {
        this.form.patchValue({
          useExternalDatabase: stored?.useExternalDatabase ?? false,
          usePlayerRating: stored?.usePlayerRating ?? false,
          useMemberStatus: stored?.useMemberStatus ?? false,
          useMemberId: stored?.useMemberId ?? false,
        });
        this.syncMemberId();
      });
    });
    const sub = this.form.controls.useMemberStatus.valueChanges.subscribe(() => this.syncMemberId());
    inject(DestroyRef).onDestroy(() => sub.unsubscribe());
  }

  async save(): Promise<void> {
    try {
      await this.settings.saveLocalPlayerDBSettings(settingsFromForm(this.form.getRawValue()));
      await this.router.navigate(['/player-db']);
    } catch (error) {
      this.log.error('Error saving player database settings', error);
    }
  }

  protected toMainPage(): void {
    void this.router.navigate(['/player-db']);
  }

  private syncMemberId(): void {
    const control = this.form.controls.useMemberId;
    if (this.form.controls.useMemberStatus.value) control.enable({ emitEvent: false });
    else control.disable({ emitEvent: false });
  }
}
