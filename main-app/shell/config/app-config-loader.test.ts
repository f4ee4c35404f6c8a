import { afterEach, describe, expect, it, vi } from 'vitest';

import { AppConfigLoader } from './app-config-loader';
import { REQUIRED_APP_CONFIG_KEYS, type ZelAppConfig } from './model';

/** A record carrying every required key (values do not matter to the check). */
function completeRecord(): Record<string, unknown> {
  return Object.fromEntries(REQUIRED_APP_CONFIG_KEYS.map((k) => [k, k]));
}

function appConfig(theme: Partial<ZelAppConfig['theme']> = {}): ZelAppConfig {
  return {
    ...completeRecord(),
    theme: {
      favicon: 'shared-assets/0/app-configurations/table_soccer/img/favicon/favicon.png',
      colors: { primary: '#8dbd6b', secondary: '#e16f3d', accentOnDark: '#8dbd6b' },
      images: {
        logoLarge: {
          darkMode: 'shared-assets/0/app-configurations/table_soccer/img/logo-dark_bg.svg',
          lightMode: 'shared-assets/0/app-configurations/table_soccer/img/logo-light_bg.svg',
        },
        ravk: { darkMode: '/img/external-logos/ravk-logo-dark-bg.svg', lightMode: '/img/external-logos/ravk-logo.svg' },
      },
      ...theme,
    },
  } as unknown as ZelAppConfig;
}

/** A fetch stand-in answering from a table of paths; any other path is a 404. */
function serve(files: Record<string, string | Error>): string[] {
  const requested: string[] = [];
  vi.stubGlobal('fetch', async (url: string) => {
    requested.push(url);
    const body = files[url];
    if (body instanceof Error) throw body;
    if (body === undefined) return new Response('Not found', { status: 404 });
    return new Response(body, { status: 200 });
  });
  return requested;
}

const FOLDER_9 = '/shared-assets/9/app-configurations/table_soccer/zel-app-config.json';
const FOLDER_0 = '/shared-assets/0/app-configurations/table_soccer/zel-app-config.json';

describe('AppConfigLoader.validateConfig', () => {
  it.each([
    ['a complete record', completeRecord(), null],
    ['keys present with null', Object.fromEntries(REQUIRED_APP_CONFIG_KEYS.map((k) => [k, null])), null],
    [
      'homepage and awsConfig absent',
      (({ homepage, awsConfig, ...rest }) => rest)(completeRecord()),
      'Missing properties in config: homepage, awsConfig',
    ],
    [
      'keys reported in the fixed order, not the record order',
      (({ featureFlags, appName, socketUrl, ...rest }) => rest)(completeRecord()),
      'Missing properties in config: appName, socketUrl, featureFlags',
    ],
    ['an empty record', {}, `Missing properties in config: ${REQUIRED_APP_CONFIG_KEYS.join(', ')}`],
    ['no record at all', null, `Missing properties in config: ${REQUIRED_APP_CONFIG_KEYS.join(', ')}`],
  ])('%s', (_name, record, message) => {
    if (message === null) expect(() => AppConfigLoader.validateConfig(record)).not.toThrow();
    else expect(() => AppConfigLoader.validateConfig(record)).toThrow(message);
  });

  it('checks nothing but the keys', () => {
    expect(() => AppConfigLoader.validateConfig({ ...completeRecord(), modes: 'not a list' })).not.toThrow();
  });
});

describe('AppConfigLoader.load', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('takes the build folder and rewrites favicon and image paths into it', async () => {
    const requested = serve({ [FOLDER_9]: JSON.stringify(appConfig()) });
    const config = await AppConfigLoader.load('table_soccer', 9);
    expect(requested).toEqual([FOLDER_9]);
    expect(config.theme.favicon).toBe('/shared-assets/9/app-configurations/table_soccer/img/favicon/favicon.png');
    expect(config.theme.images['logoLarge']).toEqual({
      darkMode: '/shared-assets/9/app-configurations/table_soccer/img/logo-dark_bg.svg',
      lightMode: '/shared-assets/9/app-configurations/table_soccer/img/logo-light_bg.svg',
    });
    expect(config.theme.images['ravk'].darkMode).toBe('/img/external-logos/ravk-logo-dark-bg.svg');
  });

  it.each([
    ['the build folder answers 404', undefined],
    ['the build folder is not JSON', '{"appName": '],
    ['the build folder fails validation', JSON.stringify({ appName: 'x' })],
    ['the network fails', new TypeError('Failed to fetch')],
  ])('falls back to folder 0 when %s, with paths in the build folder', async (_name, folder9) => {
    const files: Record<string, string | Error> = { [FOLDER_0]: JSON.stringify(appConfig()) };
    if (folder9 !== undefined) files[FOLDER_9] = folder9;
    const requested = serve(files);
    const config = await AppConfigLoader.load('table_soccer', 9);
    expect(requested).toEqual([FOLDER_9, FOLDER_0]);
    expect(config.theme.favicon.startsWith('/shared-assets/9/')).toBe(true);
  });

  it.each([
    [
      'both folders fail validation',
      { [FOLDER_9]: '{}', [FOLDER_0]: JSON.stringify({ appName: 'x' }) },
      'Missing properties in config: sport',
    ],
    ['folder 0 is missing too', {}, 'HTTP 404'],
    ['folder 0 is not JSON', { [FOLDER_0]: 'not json' }, /JSON/],
  ])('fails with the folder-0 error when %s', async (_name, files, message) => {
    serve(files);
    await expect(AppConfigLoader.load('table_soccer', 9)).rejects.toThrow(message);
  });

  it('an unknown id fails in both folders', async () => {
    const requested = serve({ [FOLDER_0]: JSON.stringify(appConfig()) });
    await expect(AppConfigLoader.load('tulmar', 9)).rejects.toThrow(
      'Could not load /shared-assets/0/app-configurations/tulmar/zel-app-config.json: HTTP 404',
    );
    expect(requested).toHaveLength(2);
  });
});

describe('AppConfigLoader.extendConfig', () => {
  it('replaces only the first "shared-assets/0" and leaves the input unchanged', () => {
    const input = appConfig({ favicon: 'shared-assets/0/app-configurations/x/img/shared-assets/0.png' });
    const out = AppConfigLoader.extendConfig(input, 9);
    expect(out.theme.favicon).toBe('/shared-assets/9/app-configurations/x/img/shared-assets/0.png');
    expect(input.theme.favicon).toBe('shared-assets/0/app-configurations/x/img/shared-assets/0.png');
  });

  it('does not touch mode icons', () => {
    const input = {
      ...appConfig(),
      modes: [{ name: 'monster_dyp', icon: 'shared-assets/0/app-configurations/petanque/img/modes/monster-dyp.svg' }],
    } as unknown as ZelAppConfig;
    expect(AppConfigLoader.extendConfig(input, 9).modes[0].icon).toBe(input.modes[0].icon);
  });
});

describe('AppConfigLoader.loadBuildInfo', () => {
  it('gives build 9 of version 3.0.0 with an ISO time', () => {
    const info = AppConfigLoader.loadBuildInfo();
    expect(info.buildNumber).toBe(9);
    expect(info.version).toBe('3.0.0');
    expect(new Date(info.buildTime).toISOString()).toBe(info.buildTime);
  });
});
