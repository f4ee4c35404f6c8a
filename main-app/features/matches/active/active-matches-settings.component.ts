import { ChangeDetectionStrategy, Component, DestroyRef, effect, inject, input, untracked } from '@angular/core';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { TranslatePipe } from '@ngx-translate/core';
import { merge } from 'rxjs';

import { AppLogger, type TournamentOptions } from '@zel/engine';

import { TournamentService } from '../../../storage';
import {
  ZelCheckbox,
  ZelNumberSelect,
  ZelRadioGroup,
  ZelSelect,
  type RadioOption,
  type SelectOption,
} from '../../../ui-kit';

export const LONG_MATCH_THRESHOLDS = [0, 1, 2, 3, 4, 5, 10, 15, 20];

export interface ActiveMatchesSettings {
  matchAnnouncement: 'manual' | 'automatic';
  activeMatchSize: 'normal' | 'small' | 'tiny';
  longMatchIndicatorEnabled: boolean;
  longMatchIndicatorThreshold: number;
}

/** The four page settings of a tournament's options, absent ones at their defaults. */
export function activeMatchesSettings(options: Partial<TournamentOptions> | undefined): ActiveMatchesSettings {
  return {
    matchAnnouncement: options?.matchAnnouncement ?? 'manual',
    activeMatchSize: options?.activeMatchSize ?? 'normal',
    longMatchIndicatorEnabled: options?.longMatchIndicatorEnabled ?? true,
    longMatchIndicatorThreshold: options?.longMatchIndicatorThreshold ?? 0,
  };
}

/** Announcement mode, row size and the long-match indicator of the active-matches page. */
@Component({
  selector: 'app-active-matches-settings',
  imports: [ReactiveFormsModule, TranslatePipe, ZelCheckbox, ZelNumberSelect, ZelRadioGroup, ZelSelect],
  template: `
    <section class="setting" data-testid="setting-announcement">
      <h4>{{ 'TOURNAMENT-SETTINGS-MATCH_ANNOUNCEMENT' | translate }}</h4>
      <zel-radio-group [formControl]="announcement" [options]="announcementOptions" />
    </section>
    <section class="setting" data-testid="setting-size">
      <h4>{{ 'TOURNAMENT-SETTINGS-SIZE' | translate }}</h4>
      <zel-select [formControl]="size" [options]="sizeOptions" />
    </section>
    <section class="setting" data-testid="setting-long-match">
      <h4>{{ 'TOURNAMENT-SETTINGS-LONG_MATCH_INDICATOR' | translate }}</h4>
      <zel-checkbox [formControl]="longMatch" label="TOURNAMENT-FORM_LABEL-HIGHLIGHT_LONG_MATCHES" />
      <zel-number-select
        [formControl]="threshold"
        [options]="thresholds"
        optionLabel="TOURNAMENT-FORM_SELECT-LONG_MATCH_THRESHOLD"
      />
    </section>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ActiveMatchesSettingsComponent {
  private readonly logger = AppLogger.get('ActiveMatchesSettingsComponent');
  private readonly tournaments = inject(TournamentService);
  readonly options = input<Partial<TournamentOptions> | undefined>(undefined);

  protected readonly announcementOptions: RadioOption[] = [
    { label: 'TOURNAMENT-FORM_LABEL-ANNOUNCEMENT_MANUAL', value: 'manual' },
    { label: 'TOURNAMENT-FORM_LABEL-ANNOUNCEMENT_AUTO', value: 'automatic' },
  ];
  protected readonly sizeOptions: SelectOption[] = [
    { label: 'TOURNAMENT-FORM_SELECT_OPTION-NORMAL', value: 'normal' },
    { label: 'TOURNAMENT-FORM_SELECT_OPTION-SMALL', value: 'small' },
    { label: 'TOURNAMENT-FORM_SELECT_OPTION-TINY', value: 'tiny' },
  ];
  protected readonly thresholds = LONG_MATCH_THRESHOLDS;

  readonly announcement = new FormControl<string | null>('manual');
  readonly size = new FormControl<string | null>('normal');
  readonly longMatch = new FormControl<boolean | null>(true);
  readonly threshold = new FormControl<number | null>(0);

  constructor() {
    effect(() => {
      const settings = activeMatchesSettings(this.options());
      untracked(() => {
        this.announcement.setValue(settings.matchAnnouncement, { emitEvent: false });
        this.size.setValue(settings.activeMatchSize, { emitEvent: false });
        this.longMatch.setValue(settings.longMatchIndicatorEnabled, { emitEvent: false });
        this.threshold.setValue(settings.longMatchIndicatorThreshold, { emitEvent: false });
      });
    });
    const subscription = merge(
      this.announcement.valueChanges,
      this.size.valueChanges,
      this.longMatch.valueChanges,
      this.threshold.valueChanges,
    ).subscribe(() => void this.save());
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  /** Writes all four settings at once. */
  async save(): Promise<void> {
    const settings = activeMatchesSettings({
      matchAnnouncement: (this.announcement.value ?? undefined) as ActiveMatchesSettings['matchAnnouncement'],
      activeMatchSize: (this.size.value ?? undefined) as ActiveMatchesSettings['activeMatchSize'],
      longMatchIndicatorEnabled: this.longMatch.value ?? undefined,
      longMatchIndicatorThreshold: this.threshold.value ?? undefined,
    });
    try {
      await this.tournaments.manager.updateTournamentSettings({ ...settings });
    } catch (error) {
      this.logger.error('Failed to update tournament settings', error);
    }
  }
}
