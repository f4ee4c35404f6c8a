import { APP_VERSION, BUILD_NUMBER, type BuildInfo } from './model';

// Replaced by the build with the moment it runs (the Makefile passes `--define`);
// a build without it (unit tests, a bare `ng build`) reports the epoch.
declare const ZEL_BUILD_TIME: string | undefined;

const BUILD_TIME: string = typeof ZEL_BUILD_TIME === 'string' ? ZEL_BUILD_TIME : new Date(0).toISOString();

/** The build constants, fixed when the application is built. */
export function loadBuildInfo(): BuildInfo {
  return { buildNumber: BUILD_NUMBER, buildTime: BUILD_TIME, version: APP_VERSION };
}
