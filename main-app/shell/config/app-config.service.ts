import { Injectable, inject, isDevMode } from '@angular/core';

import {
  StandingsCalculator,
  buildDefaultStageOptions,
  type EngineRecord,
  type StandingsColumnConfig,
  type StandingsConfig,
} from '@zel/engine';
import { DEPLOYMENT } from './deployment';
import type {
  AppModeConfig,
  AppTheme,
  AwsAuthConfig,
  CalendarConfig,
  EnvironmentUrls,
  FeatureFlags,
  LocalizedText,
  OrganizationConfig,
  SupportedLanguage,
  ThemedImage,
} from './model';
import { ZEL_APP_CONFIG, ZEL_BUILD_INFO } from './tokens';

const DEFAULT_LANGUAGES: readonly SupportedLanguage[] = [{ code: 'en', name: 'English' }];

/** The entry of the language, else `en`, else the first entry; undefined for an empty or missing text. */
function pickLocalized(text: LocalizedText | undefined, lang: string): string | undefined {
  if (!text) return undefined;
  const own = (key: string) => (Object.prototype.hasOwnProperty.call(text, key) ? text[key] : undefined);
  return own(lang) ?? own('en') ?? Object.values(text)[0];
}

/** Read-only answers about the running edition, from its app configuration and the build constants. */
@Injectable()
export class AppConfigService {
  private readonly config = inject(ZEL_APP_CONFIG);
  private readonly buildInfo = inject(ZEL_BUILD_INFO);

  /** The modes offered for new stages, in configuration order. */
  getAvailableModes(): AppModeConfig[] {
    return this.config.modes.filter((m) => m.hidden !== true);
  }

  getModeConfig(mode: string): AppModeConfig | undefined {
    return this.config.modes.find((m) => m.name === mode);
  }

  /**
   * The standings configuration of a new stage: the mode's configured columns,
   * else every column the calculator offers for the mode under the default
   * stage options, each sorting and visible.
   */
  getStandingsConfig(mode: string): StandingsConfig {
    const configured = this.getModeConfig(mode);
    const columns: StandingsColumnConfig[] = configured
      ? configured.standingsColumns.map((c) => ({ ...c }))
      : StandingsCalculator.getAvailableColumns(mode, this.getDefaultStageOptions()).map((c) => ({
          _id: c._id,
          sort: true,
          visible: true,
        }));
    return { columns, direction: 'rtl', hidePaused: false, hideRemoved: true };
  }

  getDefaultStageOptions(): EngineRecord {
    return buildDefaultStageOptions({ ...this.config.defaultStageOptions });
  }

  getTheme(): AppTheme {
    return this.config.theme;
  }

  getSport(): string {
    return this.config.sport;
  }

  getFeatureFlags(): FeatureFlags {
    return this.config.featureFlags;
  }

  getImage(id: string): ThemedImage | undefined {
    const images = this.config.theme.images;
    return Object.prototype.hasOwnProperty.call(images, id) ? images[id] : undefined;
  }

  /** The dark or light variant of a configured image, in the build's asset folder. */
  getImageUrl(id: string, dark: boolean): string {
    const image = this.getImage(id);
    if (!image) throw new Error(`No image with id ${id} found`);
    const path = dark ? image.darkMode : image.lightMode;
    return path.replace('/shared-assets/0/', `/shared-assets/${this.buildInfo.buildNumber}/`);
  }

  getSocketUrl(): string {
    return this.forMode(this.config.socketUrl);
  }

  getBackendUrl(): string {
    return this.forMode(this.config.backendUrl);
  }

  getPlatform(): 'html' {
    return 'html';
  }

  getLiveResultsUrl(): string {
    return this.config.liveResultsUrl;
  }

  getRegistrationApiUrl(): string | undefined {
    return this.config.registrationApiUrl ? this.forMode(this.config.registrationApiUrl) : undefined;
  }

  getAwsConfig(): AwsAuthConfig {
    return this.config.awsConfig;
  }

  getOrganizations(): OrganizationConfig[] {
    return this.config.organizations ?? [];
  }

  getSupportedLanguages(): SupportedLanguage[] {
    return [...(this.config.supportedLanguages ?? DEFAULT_LANGUAGES)];
  }

  /** The privacy page for the language (its entry, else en, else the first); the deployment's page without one. */
  getPrivacyUrl(lang: string): string {
    return pickLocalized(this.config.privacyUrl, lang) ?? DEPLOYMENT.defaultPrivacyUrl;
  }

  /** The text for the language: its entry, else en, else the first, else "". */
  resolveLocalized(text: LocalizedText | undefined, lang: string): string {
    return pickLocalized(text, lang) ?? '';
  }

  isDevMode(): boolean {
    return isDevMode();
  }

  getPushPublicKey(): string {
    return DEPLOYMENT.pushPublicKey;
  }

  getCouchDb(): string {
    return this.forMode(this.config.couchDb);
  }

  getAppName(): string {
    return this.config.appName;
  }

  getSimpleAppVersion(): string {
    return this.buildInfo.version;
  }

  /** The version, "+" and the build number, for example "3.0.0+9". */
  getAppVersion(): string {
    return `${this.buildInfo.version}+${this.buildInfo.buildNumber}`;
  }

  getBuildTime(): string {
    return this.buildInfo.buildTime;
  }

  getBuildNumber(): number {
    return this.buildInfo.buildNumber;
  }

  getFavicon(): string {
    return this.config.theme.favicon;
  }

  getCalendarConfig(): CalendarConfig | undefined {
    return this.config.calendarConfig;
  }

  private forMode(urls: EnvironmentUrls): string {
    return isDevMode() ? urls.development : urls.production;
  }
}
