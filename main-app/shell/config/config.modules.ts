import { NgModule, inject, provideEnvironmentInitializer, type ModuleWithProviders } from '@angular/core';

import { DisplayConfigService } from '../display-config/display-config.service';
import type { ZelDisplayConfig } from '../display-config/model';
import { AppConfigService } from './app-config.service';
import type { BuildInfo, ZelAppConfig } from './model';
import { ZEL_APP_CONFIG, ZEL_BUILD_INFO, ZEL_DISPLAY_CONFIG } from './tokens';

@NgModule()
export class AppConfigModule {
  /** Provides the app configuration, the build info and `AppConfigService` (one per application). */
  static forRoot(appConfig: ZelAppConfig, buildInfo: BuildInfo): ModuleWithProviders<AppConfigModule> {
    return {
      ngModule: AppConfigModule,
      providers: [
        { provide: ZEL_APP_CONFIG, useValue: appConfig },
        { provide: ZEL_BUILD_INFO, useValue: buildInfo },
        AppConfigService,
      ],
    };
  }
}

@NgModule()
export class DisplayConfigModule {
  /** Provides the shipped display configuration and hands it to the page's `DisplayConfigService`. */
  static forRoot(displayConfig: ZelDisplayConfig): ModuleWithProviders<DisplayConfigModule> {
    return {
      ngModule: DisplayConfigModule,
      providers: [
        { provide: ZEL_DISPLAY_CONFIG, useValue: displayConfig },
        provideEnvironmentInitializer(() => inject(DisplayConfigService).setDisplayConfig(inject(ZEL_DISPLAY_CONFIG))),
      ],
    };
  }
}
