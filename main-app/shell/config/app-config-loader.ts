import { loadBuildInfo } from './build-info';
import { assertKeys, fetchConfigWithFallback } from './config-fetch';
import { REQUIRED_APP_CONFIG_KEYS, type BuildInfo, type ZelAppConfig } from './model';

const ASSET_FOLDER_0 = 'shared-assets/0';

/** Loads, validates and rewrites the app configuration of one configuration id. */
export const AppConfigLoader = {
  async load(id: string, buildNumber: number): Promise<ZelAppConfig> {
    const config = await fetchConfigWithFallback<ZelAppConfig>(id, buildNumber, 'zel-app-config.json', (record) =>
      AppConfigLoader.validateConfig(record),
    );
    return AppConfigLoader.extendConfig(config, buildNumber);
  },

  /** Fails with "Missing properties in config: ..." when a required key is absent; checks nothing else. */
  validateConfig(config: unknown): void {
    assertKeys(config, REQUIRED_APP_CONFIG_KEYS);
  },

  /**
   * A copy whose favicon and image variants point into the build's folder: the
   * first "shared-assets/0" becomes "/shared-assets/<build>" (also for a file
   * that came from folder 0). Other paths and mode icons stay as they are.
   */
  extendConfig(config: ZelAppConfig, buildNumber: number): ZelAppConfig {
    const rewrite = (path: string) =>
      typeof path === 'string' ? path.replace(ASSET_FOLDER_0, `/shared-assets/${buildNumber}`) : path;
    const copy = structuredClone(config);
    if (copy.theme) {
      copy.theme.favicon = rewrite(copy.theme.favicon);
      for (const image of Object.values(copy.theme.images ?? {})) {
        image.darkMode = rewrite(image.darkMode);
        image.lightMode = rewrite(image.lightMode);
      }
    }
    return copy;
  },

  loadBuildInfo(): BuildInfo {
    return loadBuildInfo();
  },
};
