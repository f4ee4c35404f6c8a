import { InjectionToken } from '@angular/core';

import type { ZelDisplayConfig } from '../display-config/model';
import type { BuildInfo, ZelAppConfig } from './model';

/** The validated app configuration of the running edition. */
export const ZEL_APP_CONFIG = new InjectionToken<ZelAppConfig>('ZEL_APP_CONFIG');
export const ZEL_BUILD_INFO = new InjectionToken<BuildInfo>('ZEL_BUILD_INFO');
/** The edition's shipped display configuration. */
export const ZEL_DISPLAY_CONFIG = new InjectionToken<ZelDisplayConfig>('ZEL_DISPLAY_CONFIG');
