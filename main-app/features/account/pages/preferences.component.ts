import { ChangeDetectionStrategy, Component, computed, effect, inject } from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';

import { AppConfigService } from '../../../shell';
import { ZelMarkdown, ZelSelect, type SelectOption } from '../../../ui-kit';
import { AccountSettingsPort, type AccountTheme } from './account-settings.port';

export const THEME_OPTIONS: readonly { value: AccountTheme; label: string; picture: string }[] = [
  { value: 'light', label: 'ACCOUNT-PREFERENCES_OPTION-THEME_LIGHT', picture: 'img/mv-theme-light.webp' },
  { value: 'dark', label: 'ACCOUNT-PREFERENCES_OPTION-THEME_DARK', picture: 'img/mv-theme-dark.webp' },
  { value: 'system', label: 'ACCOUNT-PREFERENCES_OPTION-THEME_SYSTEM', picture: 'img/mv-theme-system.webp' },
];

/** The theme and the language of the user. */
@Component({
  selector: 'app-preferences',
  imports: [ReactiveFormsModule, TranslatePipe, ZelMarkdown, ZelSelect],
  template: `
    <section>
      <h2>{{ 'ACCOUNT-PREFERENCES_HEADLINE-THEME' | translate }}</h2>
      <p class="explanation">{{ 'ACCOUNT-PREFERENCES_EXPLANATION-THEME' | translate }}</p>
      <div class="themes">
        @for (option of themes; track option.value) {
          <button
            type="button"
            class="theme-option"
            [class.active]="option.value === theme()"
            [attr.aria-pressed]="option.value === theme()"
            [attr.data-theme]="option.value"
            (click)="changeTheme(option.value)"
          >
            <img [src]="option.picture" alt="" width="160" height="100" />
            <span>{{ option.label | translate }}</span>
          </button>
        }
      </div>
    </section>
    <section>
      <h2>{{ 'ACCOUNT-PREFERENCES_HEADLINE-LANGUAGE' | translate }}</h2>
      <zel-select class="language-select" [formControl]="language" [options]="languages" />
      <zel-markdown class="explanation" text="ACCOUNT-PREFERENCES_EXPLANATION-TRANSLATIONS_COMMUNITY" />
    </section>
  `,
  styles: `
    :host {
      display: block;
      max-width: 600px;
      margin: 0 auto;
    }
    section + section {
      margin-top: 32px;
    }
    .themes {
      display: flex;
      gap: 16px;
    }
    .theme-option {
      display: flex;
      flex-direction: column;
      align-items: center;
      gap: 8px;
      padding: 8px;
      border: 2px solid transparent;
      border-radius: 8px;
      background: none;
      color: inherit;
      font: inherit;
      cursor: pointer;
    }
    .theme-option img {
      border-radius: 4px;
      border: 1px solid var(--foreground-fg-lines-darker);
    }
    .theme-option.active {
      border-color: var(--accent-primary);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PreferencesComponent {
  private readonly log = AppLogger.get('PreferencesComponent');
  private readonly settings = inject(AccountSettingsPort);
  private readonly translate = inject(TranslateService);

  protected readonly themes = THEME_OPTIONS;
  protected readonly theme = computed(() => this.settings.settings().theme);
  protected readonly languages: SelectOption<string>[] = inject(AppConfigService)
    .getSupportedLanguages()
    .map((l) => ({ value: l.code, label: l.name }));
  readonly language = new FormControl<string>(this.translate.getCurrentLang() ?? '', { nonNullable: true });

  constructor() {
    effect(() => {
      const stored = this.settings.settings().language;
      if (stored && stored !== this.language.value) this.language.setValue(stored, { emitEvent: false });
    });
    this.language.valueChanges.pipe(takeUntilDestroyed()).subscribe((code) => this.changeLanguage(code));
  }

  async changeTheme(theme: AccountTheme): Promise<void> {
    this.log.info('changeTheme(' + theme + ')');
    try {
      await this.settings.setTheme(theme);
    } catch (error) {
      this.log.error('Failed to store the theme', error);
    }
  }

  async changeLanguage(code: string): Promise<void> {
    if (!code || code === this.translate.getCurrentLang()) return;
    this.log.info('changeLanguage(' + code + ')');
    this.translate.use(code);
    try {
      await this.settings.setLanguage(code);
    } catch (error) {
      this.log.error('Failed to store the language', error);
    }
  }
}
