import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';

import { loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../engine/ts/src/module';
import { AppConfigService } from './app-config.service';
import { DEPLOYMENT } from './deployment';
import { provideAppConfig } from './config-providers';
import type { AppModeConfig, BuildInfo, ZelAppConfig } from './model';

const BUILD: BuildInfo = { buildNumber: 9, buildTime: '2026-12-16T08:00:00Z', version: '3.0.0' };

const urls = (name: string) => ({ development: `http://dev/${name}`, production: `http://prod/${name}` });

function mode(name: string, extra: Partial<AppModeConfig> = {}): AppModeConfig {
  return {
    name,
    icon: `shared-assets/img/modes/${name}.svg`,
    color: 'modi-red',
    standingsColumns: [{ _id: 'points', sort: true, visible: true }],
    ...extra,
  } as AppModeConfig;
}

function config(extra: Partial<ZelAppConfig> = {}): ZelAppConfig {
  return {
    appName: 'Morvalen 3',
    sport: 'table_soccer',
    appNameShort: 'Morvalen',
    homepage: 'http://home',
    appUrl: 'http://app',
    liveUrl: 'http://live',
    modes: [mode('swiss'), mode('direct_playoffs', { hidden: true }), mode('elimination', { hidden: false })],
    defaultStageOptions: {
      numPoints: 13,
      numSets: 1,
      pointsForWin: 1,
      pointsForDraw: 0,
      draw: false,
      quickEntry: false,
      byeRating: true,
      pairingStyle: 'dutch',
    },
    theme: {
      favicon: '/shared-assets/9/app-configurations/table_soccer/img/favicon/favicon.png',
      colors: { primary: '#8dbd6b', secondary: '#e16f3d', accentOnDark: '#8dbd6b' },
      images: {
        logoLarge: { darkMode: '/shared-assets/0/app-configurations/x/dark.svg', lightMode: '/img/light.svg' },
      },
    },
    featureFlags: { publicResultPage: true, forcedLogin: true, syncEnabled: true },
    liveResultsUrl: 'http://results',
    backendUrl: urls('backend'),
    socketUrl: urls('socket'),
    couchDb: urls('couch'),
    awsConfig: { Auth: { region: 'eu-central-1', identityPoolId: '', userPoolId: 'p', clientId: 'c' } },
    ...extra,
  };
}

function service(extra: Partial<ZelAppConfig> = {}): AppConfigService {
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({ providers: [provideAppConfig(config(extra), BUILD)] });
  return TestBed.inject(AppConfigService);
}

describe('AppConfigService', () => {
  beforeAll(async () => {
    await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
  });

  it('offers the modes that are not hidden, in configuration order, and still knows the hidden ones', () => {
    const s = service();
    expect(s.getAvailableModes().map((m) => m.name)).toEqual(['swiss', 'elimination']);
    expect(s.getModeConfig('direct_playoffs')?.hidden).toBe(true);
    expect(s.getModeConfig('poules')).toBeUndefined();
  });

  it('gives a configured mode its own columns and the standings defaults', () => {
    expect(service().getStandingsConfig('swiss')).toEqual({
      columns: [{ _id: 'points', sort: true, visible: true }],
      direction: 'rtl',
      hidePaused: false,
      hideRemoved: true,
    });
  });

  it('gives an unknown mode every column the calculator offers under the default options, sorting and visible', () => {
    const standings = service().getStandingsConfig('poules');
    const ids = standings.columns.map((c) => c._id);
    // Not quick entry: goal columns; one set and no match configuration: no set or encounter columns; never "name".
    expect(ids).toContain('goalsDiff');
    expect(ids).not.toContain('setsDiff');
    expect(ids).not.toContain('encounterDiff');
    expect(ids).not.toContain('lives');
    expect(ids).not.toContain('name');
    expect(ids[0]).toBe('rank');
    expect(standings.columns.every((c) => c.sort && c.visible)).toBe(true);
    expect(standings.direction).toBe('rtl');
  });

  it('builds complete stage options from the flat defaults', () => {
    const options = service().getDefaultStageOptions();
    expect(options['pointsForWin']).toBe(1);
    expect(options['pointsForDraw']).toBe(0);
    expect(options['pairingStyle']).toBe('dutch');
    expect(options['byeRating']).toBe(true);
    expect(options['matchConfigurations']).toEqual([
      { name: 'Default', draw: false, numPoints: 13, numSets: 1, twoAhead: false, quickEntry: false },
    ]);
  });

  it('resolves images and fails for an unknown one', () => {
    const s = service();
    expect(s.getImage('logoLarge')?.lightMode).toBe('/img/light.svg');
    expect(s.getImage('toString')).toBeUndefined();
    expect(s.getImageUrl('logoLarge', true)).toBe('/shared-assets/9/app-configurations/x/dark.svg');
    expect(s.getImageUrl('logoLarge', false)).toBe('/img/light.svg');
    expect(() => s.getImageUrl('x', true)).toThrow('No image with id x found');
  });

  it.each([
    ['the language entry', { de: 'D', en: 'E' }, 'de', 'D'],
    ['en without the language', { de: 'D', en: 'E' }, 'it', 'E'],
    ['the first entry without the language and en', { nl: 'N', de: 'D' }, 'it', 'N'],
    ['"" for an empty text', {}, 'de', ''],
    ['"" for no text', undefined, 'de', ''],
  ])('resolveLocalized takes %s', (_name, text, lang, expected) => {
    expect(service().resolveLocalized(text, lang)).toBe(expected);
  });

  it('resolves the privacy address, with the deployment default without one', () => {
    expect(service({ privacyUrl: { de: 'http://de', en: 'http://en' } }).getPrivacyUrl('nl')).toBe('http://en');
    expect(service({ privacyUrl: { de: 'http://de' } }).getPrivacyUrl('nl')).toBe('http://de');
    expect(service().getPrivacyUrl('de')).toBe(DEPLOYMENT.defaultPrivacyUrl);
  });

  it('offers English alone without supported languages, and no organisations without any', () => {
    const s = service();
    expect(s.getSupportedLanguages()).toEqual([{ code: 'en', name: 'English' }]);
    expect(s.getOrganizations()).toEqual([]);
    expect(s.getRegistrationApiUrl()).toBeUndefined();
    expect(s.getCalendarConfig()).toBeUndefined();
    const languages = [
      { code: 'en' as const, name: 'English' },
      { code: 'de' as const, name: 'Deutsch' },
    ];
    expect(service({ supportedLanguages: languages }).getSupportedLanguages()).toEqual(languages);
  });

  it('answers versions, build data and addresses for the running mode', () => {
    const s = service({ registrationApiUrl: urls('registration') });
    expect(s.getAppVersion()).toBe('3.0.0+9');
    expect(s.getSimpleAppVersion()).toBe('3.0.0');
    expect(s.getBuildNumber()).toBe(9);
    expect(s.getBuildTime()).toBe('2026-12-16T08:00:00Z');
    expect(s.getPlatform()).toBe('html');
    expect(s.getAppName()).toBe('Morvalen 3');
    expect(s.getSport()).toBe('table_soccer');
    expect(s.getFavicon()).toBe('/shared-assets/9/app-configurations/table_soccer/img/favicon/favicon.png');
    // Unit tests run the framework in development mode.
    expect(s.isDevMode()).toBe(true);
    expect(s.getBackendUrl()).toBe('http://dev/backend');
    expect(s.getSocketUrl()).toBe('http://dev/socket');
    expect(s.getCouchDb()).toBe('http://dev/couch');
    expect(s.getRegistrationApiUrl()).toBe('http://dev/registration');
    expect(s.getPushPublicKey()).toMatch(/^[A-Za-z0-9_-]{87}$/);
  });
});
