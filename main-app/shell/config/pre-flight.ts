import { AppLogger } from '@zel/engine';
import { DisplayConfigService } from '../display-config/display-config.service';
import type { ZelDisplayConfig } from '../display-config/model';
import { AppConfigLoader } from './app-config-loader';
import { applyHeadTags } from './head-tags';
import type { BuildInfo, ZelAppConfig } from './model';
import { SportService } from './sport.service';

export interface PreFlightResult {
  appConfig: ZelAppConfig;
  displayConfig: ZelDisplayConfig;
  buildInfo: BuildInfo;
}

/**
 * Runs once before the component tree exists: picks the edition, loads both of
 * its configurations and puts its name and icons into the page. A failure is
 * logged and passed on; the application then never starts.
 */
export async function preFlight(): Promise<PreFlightResult> {
  const log = AppLogger.get('PreFlight');
  const id = new SportService().value;
  const buildInfo = AppConfigLoader.loadBuildInfo();
  try {
    const [appConfig, displayConfig] = await Promise.all([
      AppConfigLoader.load(id, buildInfo.buildNumber),
      new DisplayConfigService().load(id, buildInfo.buildNumber),
    ]);
    applyHeadTags(appConfig);
    return { appConfig, displayConfig, buildInfo };
  } catch (error) {
    log.error(`Error loading config for ${id}`, error);
    throw error;
  }
}
