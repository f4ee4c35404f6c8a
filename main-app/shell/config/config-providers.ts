import {
  inject,
  makeEnvironmentProviders,
  provideEnvironmentInitializer,
  type EnvironmentProviders,
} from '@angular/core';

import { DisplayConfigService } from '../display-config/display-config.service';
import type { ZelDisplayConfig } from '../display-config/model';
import { AppConfigService } from './app-config.service';
import type { BuildInfo, ZelAppConfig } from './model';
import { ZEL_APP_CONFIG, ZEL_BUILD_INFO, ZEL_DISPLAY_CONFIG } from './tokens';

/** The app configuration, the build info and `AppConfigService` (one per application). */
export function provideAppConfig(appConfig: ZelAppConfig, buildInfo: BuildInfo): EnvironmentProviders {
  return makeEnvironmentProviders([
    { provide: ZEL_APP_CONFIG, useValue: appConfig },
    { provide: ZEL_BUILD_INFO, useValue: buildInfo },
    AppConfigService,
  ]);
}

/** The shipped display configuration, handed to the page's `DisplayConfigService` at start. */
export function provideDisplayConfig(displayConfig: ZelDisplayConfig): EnvironmentProviders {
  return makeEnvironmentProviders([
    { provide: ZEL_DISPLAY_CONFIG, useValue: displayConfig },
    provideEnvironmentInitializer(() => inject(DisplayConfigService).setDisplayConfig(inject(ZEL_DISPLAY_CONFIG))),
  ]);
}
