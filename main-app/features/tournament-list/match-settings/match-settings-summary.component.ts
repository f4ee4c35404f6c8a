import { ChangeDetectionStrategy, Component, DestroyRef, effect, inject, input, signal } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { Subscription, debounceTime, merge, startWith } from 'rxjs';

import { AppConfigService } from '../../../shell';
import { ZelIcon } from '../../../ui-kit';
import { MatchSettingsDialogComponent, type MatchSettingsDialogData } from './match-settings-dialog.component';
import { matchSettingsSummaryParts, type MatchSettingsForm } from './match-settings-editor';

/** Quiet time after the last change before the summary is written again. */
export const SUMMARY_DELAY_MS = 10;

/** One line describing the match settings; a click opens the dialog that edits them. */
@Component({
  selector: 'app-match-settings-summary',
  imports: [TranslatePipe, ZelIcon],
  template: `
    <button type="button" class="summary" data-testid="match-settings-summary" (click)="open()">
      <zel-icon icon="settings" />
      <span class="texts">
        <span class="headline">{{ 'TOURNAMENT_SETUP-FORM_SETTINGS_SUMMARY-HEADLINE' | translate }}</span>
        <span class="text" data-testid="summary-text">{{ text() }}</span>
      </span>
    </button>
  `,
  styles: `
    .summary {
      display: flex;
      align-items: center;
      gap: 12px;
      width: 100%;
      padding: 8px 12px;
      border: 1px solid var(--foreground-fg-lines-darker);
      border-radius: 8px;
      background: none;
      color: inherit;
      font: inherit;
      text-align: left;
      cursor: pointer;
    }
    .texts {
      display: flex;
      flex-direction: column;
    }
    .headline {
      font-weight: 500;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MatchSettingsSummaryComponent {
  readonly form = input.required<MatchSettingsForm>();
  readonly dialogTitle = input('TOURNAMENT_SETUP-DIALOG_HEADLINE-MATCH_SETTINGS');
  protected readonly text = signal('');

  private readonly translate = inject(TranslateService);
  private readonly dialog = inject(MatDialog);
  private readonly hideSets = inject(AppConfigService).getFeatureFlags().hideSets === true;

  constructor() {
    let subscription: Subscription | undefined;
    effect(() => {
      const form = this.form();
      subscription?.unsubscribe();
      const c = form.controls;
      this.write(form);
      subscription = merge(
        c.matchConfigurations.valueChanges,
        c.hasMatchConfiguration.valueChanges,
        c.numEncounters.valueChanges,
        this.translate.onLangChange,
      )
        .pipe(debounceTime(SUMMARY_DELAY_MS), startWith(null))
        .subscribe(() => this.write(form));
    });
    inject(DestroyRef).onDestroy(() => subscription?.unsubscribe());
  }

  open(): void {
    const data: MatchSettingsDialogData = { form: this.form(), title: this.dialogTitle() };
    this.dialog.open(MatchSettingsDialogComponent, { data, maxWidth: '720px' });
  }

  private write(form: MatchSettingsForm): void {
    const parts = matchSettingsSummaryParts(form, this.hideSets);
    this.text.set(parts.map((p) => this.translate.instant(p.key, p.params)).join(' - '));
  }
}
