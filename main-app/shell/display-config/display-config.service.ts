import { Injectable } from '@angular/core';

import { assertKeys, fetchConfigWithFallback } from '../config/config-fetch';
import { DISPLAY_CONFIG_KEYS, SCREEN_KEYS, THEME_KEYS, type ZelDisplayConfig } from './model';

/**
 * The edition's shipped display configuration and the checks of display
 * records. One instance per page (platform scope), shared by every application
 * started on it; `provideDisplayConfig` hands it the loaded configuration.
 */
@Injectable({ providedIn: 'platform' })
export class DisplayConfigService {
  private shipped: ZelDisplayConfig | undefined;

  /** `zel-display-config.json` of the id: the build's folder, else folder 0; validated, not rewritten. */
  load(id: string, buildNumber: number): Promise<ZelDisplayConfig> {
    return fetchConfigWithFallback<ZelDisplayConfig>(id, buildNumber, 'zel-display-config.json', (record) =>
      this.validateConfig(record),
    );
  }

  validateConfig(config: unknown): void {
    assertKeys(config, DISPLAY_CONFIG_KEYS);
  }

  validateScreen(screen: unknown): void {
    assertKeys(screen, SCREEN_KEYS);
  }

  validateTheme(theme: unknown): void {
    assertKeys(theme, THEME_KEYS);
  }

  /** Records the shipped configuration (done once per application by `provideDisplayConfig`). */
  setDisplayConfig(config: ZelDisplayConfig): void {
    this.shipped = config;
  }

  /** The shipped display configuration of the edition; the user's own copy starts from it. */
  getDisplayConfig(): ZelDisplayConfig {
    if (!this.shipped) throw new Error('No display configuration has been provided');
    return this.shipped;
  }
}
