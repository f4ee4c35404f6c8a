import { spawnSync } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

import { DisplayConfigService } from '../display-config/display-config.service';
import type { ZelDisplayConfig } from '../display-config/model';
import { AppConfigLoader } from './app-config-loader';
import type { ZelAppConfig } from './model';

// Data tests over the shipped editions: the JSON files emit-configs writes
// (the build runs it) and the built site.
const SOURCE_ROOT = resolve('..');
const CONFIGS = join(SOURCE_ROOT, 'shared-assets', '0', 'app-configurations');
const SITE = resolve('dist', 'browser');
const FULL = ['table_soccer', 'petanque', 'ravk'];
const DISPLAY_ONLY = ['tulmar', 'qvr', 'quintel'];

const read = <T>(id: string, file: string): T => JSON.parse(readFileSync(join(CONFIGS, id, file), 'utf8')) as T;
const app = (id: string) => read<ZelAppConfig>(id, 'zel-app-config.json');
const display = (id: string) => read<ZelDisplayConfig>(id, 'zel-display-config.json');

/** The source file behind a site-relative path of a configuration. */
function sourceOf(path: string): string {
  if (path.startsWith('/img/')) return join(SOURCE_ROOT, 'main-app', 'public', path);
  return join(SOURCE_ROOT, path);
}

function strings(value: unknown): string[] {
  if (typeof value === 'string') return [value];
  if (Array.isArray(value)) return value.flatMap(strings);
  if (value && typeof value === 'object') return Object.values(value).flatMap(strings);
  return [];
}

describe('shipped configurations', () => {
  it('are the six ids: three with an app configuration, all with a display configuration', () => {
    const ids = readdirSync(CONFIGS).filter((n) => statSync(join(CONFIGS, n)).isDirectory());
    expect(ids.sort()).toEqual([...FULL, ...DISPLAY_ONLY].sort());
    for (const id of FULL) expect(existsSync(join(CONFIGS, id, 'zel-app-config.json')), id).toBe(true);
    for (const id of DISPLAY_ONLY) expect(existsSync(join(CONFIGS, id, 'zel-app-config.json')), id).toBe(false);
  });

  it('validate, with every screen and theme', () => {
    const service = new DisplayConfigService();
    for (const id of FULL) expect(() => AppConfigLoader.validateConfig(app(id))).not.toThrow();
    for (const id of [...FULL, ...DISPLAY_ONLY]) {
      const config = display(id);
      expect(config._id).toBe('zel-display-config');
      service.validateConfig(config);
      config.screens.forEach((s) => service.validateScreen(s));
      config.themes.forEach((t) => service.validateTheme(t));
      expect(
        config.themes.every((t) => Object.keys(t.colors).length === 16),
        id,
      ).toBe(true);
    }
  });

  it('carry their fields in the configuration order, couchDb included', () => {
    const order = [
      'appName',
      'sport',
      'appNameShort',
      'homepage',
      'appUrl',
      'liveUrl',
      'calendarConfig',
      'modes',
      'defaultStageOptions',
      'theme',
      'featureFlags',
      'supportedLanguages',
      'privacyUrl',
      'liveResultsUrl',
      'backendUrl',
      'socketUrl',
      'registrationApiUrl',
      'couchDb',
      'awsConfig',
      'organizations',
    ];
    for (const id of FULL) {
      const keys = Object.keys(app(id));
      expect(keys, id).toEqual(order.filter((k) => keys.includes(k)));
      expect(keys).toContain('couchDb');
    }
  });

  it('write no path beginning with "/shared-assets"', () => {
    for (const id of FULL)
      expect(
        strings(app(id)).filter((s) => s.startsWith('/shared-assets')),
        id,
      ).toEqual([]);
  });

  it('refer only to images that exist', () => {
    for (const id of FULL) {
      const { theme, modes } = app(id);
      const dir = dirname(theme.favicon);
      const paths = [
        theme.favicon,
        ...['apple-touch-icon.png', 'safari-pinned-tab.svg', 'browserconfig.xml'].map((f) => `${dir}/${f}`),
        ...Object.values(theme.images).flatMap((i) => [i.darkMode, i.lightMode]),
        ...modes.map((m) => m.icon),
      ];
      for (const path of paths) expect(existsSync(sourceOf(path)), `${id}: ${path}`).toBe(true);
    }
    for (const id of [...FULL, ...DISPLAY_ONLY]) {
      const config = display(id);
      const names = config.screens.flatMap((s) => [
        ...s.widgets
          .filter((w) => w.type === 'image')
          .flatMap((w) => [w.options['imageDataDarkBg'], w.options['imageDataLightBg']]),
        ...(s.backgroundImage ? [s.backgroundImage.imageDataDarkBg, s.backgroundImage.imageDataLightBg] : []),
      ]);
      for (const name of names) expect(Object.keys(config._attachments), `${id}: ${name}`).toContain(name);
      for (const [name, a] of Object.entries(config._attachments)) {
        expect(a.content_type, name).toMatch(/^image\/(svg\+xml|png)$/);
        expect(Buffer.from(a.data, 'base64').length, name).toBeGreaterThan(100);
      }
    }
  });

  it('hold the edition values', () => {
    const flags = (id: string) =>
      Object.keys(app(id).featureFlags).filter(
        (f) => (app(id).featureFlags as unknown as Record<string, unknown>)[f] === true,
      );
    const favicon = (id: string) => app(id).theme.favicon.split('/').slice(-2).join('/');
    const modes = (id: string) => app(id).modes.map((m) => m.name);
    const columns = (id: string, mode: string) =>
      app(id)
        .modes.find((m) => m.name === mode)!
        .standingsColumns.map((c) => c._id + (c.sort ? '' : ' nosort') + (c.visible ? '' : ' hidden'));
    const imageFiles = (id: string, image: string) =>
      [app(id).theme.images[image].darkMode, app(id).theme.images[image].lightMode].map((p) =>
        p.split('/').slice(-3).join('/'),
      );
    const orgs = (id: string) =>
      (app(id).organizations ?? []).map((o) => [
        o.id,
        o.shortName,
        o.playerDatabase,
        o.playerDatabaseType ?? '-',
        o.joinDialog.consentLabel ? 'consent' : '-',
        o.group === o.id && o.logoImageId === o.id,
      ]);
    const tsSwiss = ['points', 'bh1', 'bh2 hidden', 'matches nosort'];
    const tsRounds = ['points', 'encounterDiff', 'setsDiff', 'goalsDiff', 'matches nosort'];
    const tsElim = ['rank nosort', 'result hidden', 'prelimResult hidden'];
    const pqSwiss = ['matchesWon', 'bh1', 'bh2 hidden', 'goalsDiff', 'matches nosort'];
    const pqElim = ['matchesWon nosort', 'goalsDiff nosort', 'goals nosort', 'result hidden', 'prelimResult hidden'];
    const TS_ORDER = [
      'swiss',
      'rounds',
      'round_robin',
      'elimination',
      'monster_dyp',
      'last_one_standing',
      'whist',
      'double_elimination',
      'direct_playoffs',
      'lord_have_mercy',
    ];
    const rows: [string, () => unknown, unknown][] = [
      [
        'table_soccer names',
        () => [app('table_soccer').appName, app('table_soccer').sport, app('table_soccer').appNameShort],
        ['Morvalen 3', 'table_soccer', 'Morvalen'],
      ],
      [
        'petanque names',
        () => [app('petanque').appName, app('petanque').sport, app('petanque').appNameShort],
        ['Boulvia', 'petanque', 'Petanque'],
      ],
      [
        'ravk names',
        () => [app('ravk').appName, app('ravk').sport, app('ravk').appNameShort],
        ['Morvalen 3', 'table_soccer', 'Morvalen'],
      ],
      [
        'table_soccer stage defaults',
        () => app('table_soccer').defaultStageOptions,
        {
          numPoints: 7,
          numSets: 1,
          pointsForWin: 2,
          pointsForDraw: 1,
          draw: false,
          quickEntry: false,
          byeRating: true,
        },
      ],
      [
        'petanque stage defaults',
        () => app('petanque').defaultStageOptions,
        {
          numPoints: 13,
          numSets: 1,
          pointsForWin: 1,
          pointsForDraw: 0,
          draw: false,
          quickEntry: false,
          byeRating: true,
          pairingStyle: 'dutch',
        },
      ],
      ['ravk stage defaults', () => app('ravk').defaultStageOptions, app('table_soccer').defaultStageOptions],
      [
        'table_soccer colours',
        () => app('table_soccer').theme.colors,
        { primary: '#8dbd6b', secondary: '#e16f3d', accentOnDark: '#8dbd6b' },
      ],
      [
        'petanque colours',
        () => app('petanque').theme.colors,
        { primary: '#4657BB', secondary: '#FE5C52', accentOnDark: '#FE5C52' },
      ],
      [
        'ravk colours',
        () => app('ravk').theme.colors,
        { primary: '#008f39', secondary: '#e16f3d', accentOnDark: '#008f39' },
      ],
      [
        'favicons',
        () => FULL.map(favicon),
        ['favicon/favicon.png', 'favicon/favicon-32x32.png', 'favicon/RAVK_DE_logo-fav_96px.png'],
      ],
      ['table_soccer flags', () => flags('table_soccer'), ['publicResultPage', 'forcedLogin', 'syncEnabled']],
      [
        'petanque flags',
        () => flags('petanque'),
        [
          'publicResultPage',
          'forcedLogin',
          'syncEnabled',
          'hideDraw',
          'hideSets',
          'hideMultipleEncounters',
          'supportsTriplesEntryType',
        ],
      ],
      ['ravk flags', () => flags('ravk'), ['publicResultPage', 'forcedLogin', 'syncEnabled', 'calendarOnly']],
      [
        'table_soccer languages',
        () => app('table_soccer').supportedLanguages,
        [
          { code: 'en', name: 'English' },
          { code: 'de', name: 'Deutsch / German' },
          { code: 'nl', name: 'Nederlands / Dutch' },
          { code: 'it', name: 'Italiano / Italian (Beta)' },
          { code: 'da', name: 'Dansk / Danish (Beta)' },
        ],
      ],
      [
        'petanque languages',
        () => app('petanque').supportedLanguages,
        [
          { code: 'en', name: 'English' },
          { code: 'de', name: 'Deutsch' },
          { code: 'nl', name: 'Nederlands / Dutch (Beta)' },
          { code: 'it', name: 'Italiano / Italian (Beta)' },
          { code: 'da', name: 'Dansk / Danish (Beta)' },
        ],
      ],
      [
        'ravk languages',
        () => app('ravk').supportedLanguages,
        [
          { code: 'en', name: 'English' },
          { code: 'de', name: 'Deutsch' },
        ],
      ],
      [
        'privacy pages',
        () => FULL.map((id) => Object.keys(app(id).privacyUrl ?? {}).sort()),
        [['de', 'en'], [], ['de', 'en']],
      ],
      [
        'calendar',
        () => [
          app('table_soccer').calendarConfig,
          app('petanque').calendarConfig,
          app('ravk').calendarConfig?.filter,
          app('ravk').calendarConfig?.headerLayout,
        ],
        [undefined, undefined, 'ravk', 'logo-left-headline-center'],
      ],
      [
        'shared services',
        () =>
          new Set(
            FULL.map((id) =>
              JSON.stringify([
                app(id).awsConfig,
                app(id).backendUrl,
                app(id).socketUrl,
                app(id).couchDb,
                app(id).registrationApiUrl,
              ]),
            ),
          ).size,
        1,
      ],
      [
        'result pages',
        () => [
          app('table_soccer').liveResultsUrl === app('ravk').liveResultsUrl,
          app('petanque').liveResultsUrl === app('ravk').liveResultsUrl,
        ],
        [true, false],
      ],
      ['table_soccer modes', () => modes('table_soccer'), TS_ORDER],
      ['ravk modes', () => app('ravk').modes, app('table_soccer').modes],
      [
        'petanque modes',
        () => modes('petanque'),
        [
          'swiss',
          'rounds',
          'round_robin',
          'poules',
          'snake_draw',
          'whist',
          'monster_dyp',
          'elimination',
          'double_elimination',
          'direct_playoffs',
          'lord_have_mercy',
        ],
      ],
      [
        'mode colours',
        () => Object.fromEntries(app('petanque').modes.map((m) => [m.name, m.color])),
        {
          swiss: 'modi-red',
          rounds: 'modi-blue',
          round_robin: 'modi-turquise',
          poules: 'modi-lila',
          snake_draw: 'modi-grey',
          whist: 'modi-orange',
          monster_dyp: 'modi-yellow',
          elimination: 'modi-green',
          double_elimination: 'modi-petrol',
          direct_playoffs: 'modi-green',
          lord_have_mercy: 'modi-green',
        },
      ],
      [
        'last one standing colour',
        () => app('table_soccer').modes.find((m) => m.name === 'last_one_standing')?.color,
        'modi-lila',
      ],
      [
        'hidden modes',
        () =>
          FULL.map((id) =>
            app(id)
              .modes.filter((m) => m.hidden)
              .map((m) => m.name),
          ),
        [
          ['direct_playoffs', 'lord_have_mercy'],
          ['direct_playoffs', 'lord_have_mercy'],
          ['direct_playoffs', 'lord_have_mercy'],
        ],
      ],
      [
        'mode icons',
        () => app('petanque').modes.map((m) => m.icon.split('/').pop()),
        [
          'swiss.svg',
          'rounds.svg',
          'round_robin.svg',
          'poules.svg',
          'snake_draw.svg',
          'whist.svg',
          'monster-dyp.svg',
          'elimination.svg',
          'double_elimination.svg',
          'elimination.svg',
          'elimination.svg',
        ],
      ],
      [
        'petanque super melee',
        () => {
          const m = app('petanque').modes.find((x) => x.name === 'monster_dyp')!;
          return [m.icon, m.supportsTriples, m.supportsPreventByes];
        },
        ['shared-assets/0/app-configurations/petanque/img/modes/monster-dyp.svg', true, true],
      ],
      ['table_soccer swiss', () => columns('table_soccer', 'swiss'), tsSwiss],
      [
        'table_soccer rounds, round robin, whist',
        () => ['rounds', 'round_robin', 'whist'].map((m) => columns('table_soccer', m)),
        [tsRounds, tsRounds, tsRounds],
      ],
      [
        'table_soccer monster dyp',
        () => columns('table_soccer', 'monster_dyp'),
        [
          'correctedPointsPerMatch',
          'averageBh1',
          'averageBh2 hidden',
          'encounterDiff',
          'setsDiff',
          'goalsDiff',
          'matches nosort',
        ],
      ],
      [
        'table_soccer last one standing',
        () => columns('table_soccer', 'last_one_standing'),
        ['lives', 'lastRound', 'encounterDiff', 'setsDiff', 'goalsDiff'],
      ],
      [
        'table_soccer brackets',
        () => ['elimination', 'double_elimination', 'lord_have_mercy'].map((m) => columns('table_soccer', m)),
        [tsElim, tsElim, tsElim],
      ],
      [
        'direct playoffs',
        () => [columns('table_soccer', 'direct_playoffs'), columns('petanque', 'direct_playoffs')],
        [['result'], ['result']],
      ],
      [
        'petanque swiss family',
        () =>
          ['swiss', 'rounds', 'round_robin', 'snake_draw', 'whist', 'monster_dyp'].map((m) => columns('petanque', m)),
        Array(6).fill(pqSwiss),
      ],
      [
        'petanque poules',
        () => columns('petanque', 'poules'),
        ['matchesWon nosort', 'result hidden', 'goalsDiff', 'goals nosort'],
      ],
      [
        'petanque brackets',
        () => [
          columns('petanque', 'elimination'),
          columns('petanque', 'double_elimination'),
          columns('petanque', 'lord_have_mercy'),
        ],
        [pqElim, pqElim, tsElim],
      ],
      [
        'table_soccer images',
        () => Object.keys(app('table_soccer').theme.images),
        ['logoSmall', 'logoLarge', 'logoPoweredBy', 'ravk', 'ravkSimple', 'velkor', 'tesselor', 'drumet', 'sanquo'],
      ],
      [
        'petanque images',
        () => Object.keys(app('petanque').theme.images),
        ['logoSmall', 'logoLarge', 'logoPoweredBy', 'gastrel', 'mirandol'],
      ],
      [
        'ravk images',
        () => Object.keys(app('ravk').theme.images),
        ['logoSmall', 'logoLarge', 'logoPoweredBy', 'ravk', 'tesselor', 'calendarSponsor', 'calendarLogo'],
      ],
      [
        'table_soccer logo files',
        () => ['logoSmall', 'logoLarge', 'logoPoweredBy'].map((i) => imageFiles('table_soccer', i)),
        [
          ['table_soccer/img/logo-small_dark-bg.svg', 'table_soccer/img/logo-small_light-bg.svg'],
          ['table_soccer/img/logo-dark_bg.svg', 'table_soccer/img/logo-light_bg.svg'],
          ['table_soccer/img/logo-powered_by-dark_bg.svg', 'table_soccer/img/logo-powered_by-light_bg.svg'],
        ],
      ],
      [
        'petanque logo files',
        () => imageFiles('petanque', 'logoLarge'),
        ['petanque/img/logo-dark_bg.svg', 'petanque/img/logo-light_bg.svg'],
      ],
      [
        'ravk logos are the table_soccer files',
        () =>
          ['logoSmall', 'logoLarge', 'logoPoweredBy'].map((i) => [
            imageFiles('ravk', i),
            app('ravk').theme.images[i].alt,
          ]),
        [
          [imageFiles('table_soccer', 'logoSmall'), 'Morvalen Logo'],
          [imageFiles('table_soccer', 'logoLarge'), 'Morvalen Logo'],
          [imageFiles('table_soccer', 'logoPoweredBy'), 'Powered by Morvalen'],
        ],
      ],
      [
        'partner logos',
        () => [
          app('table_soccer').theme.images['ravk'],
          app('table_soccer').theme.images['velkor'].lightMode,
          app('petanque').theme.images['mirandol'].darkMode,
        ],
        [
          { darkMode: '/img/external-logos/ravk-logo-dark-bg.svg', lightMode: '/img/external-logos/ravk-logo.svg' },
          '/img/external-logos/velkor-logo.png',
          '/img/external-logos/mirandol-logo.webp',
        ],
      ],
      [
        'ravk calendar images',
        () => [
          imageFiles('ravk', 'calendarSponsor'),
          app('ravk').theme.images['calendarSponsor'].alt,
          typeof app('ravk').theme.images['calendarSponsor'].link,
          imageFiles('ravk', 'calendarLogo'),
          app('ravk').theme.images['calendarLogo'].alt,
        ],
        [
          ['ravk/img/powered-by-tesselor_dark-bg.svg', 'ravk/img/powered-by-tesselor_light-bg.svg'],
          'Powered by Tesselor',
          'string',
          ['ravk/img/ravk-logo-dark-bg.svg', 'ravk/img/ravk-logo.svg'],
          'RAVK Logo',
        ],
      ],
      [
        'table_soccer organisations',
        () => orgs('table_soccer'),
        [
          ['ravk', 'RAVK', 'playerdb-table_soccer-ravk', 'couchdb', 'consent', true],
          ['velkor', 'VELKOR', 'playerdb-table_soccer-velkor', 'couchdb', 'consent', true],
          ['drumet', 'DRUMET', 'playerdb-table_soccer-drumet', 'couchdb', 'consent', true],
          ['sanquo', 'SANQUO', 'playerdb-table_soccer-sanquo', 'couchdb', 'consent', true],
        ],
      ],
      [
        'petanque organisations',
        () => orgs('petanque'),
        [
          ['gastrel', 'GASTREL', 'playerdb-petanque-gastrel', 'couchdb', 'consent', true],
          ['mirandol', 'Mirandol', 'playerdb-petanque-mirandol', 'couchdb', 'consent', true],
        ],
      ],
      [
        'ravk organisations',
        () => orgs('ravk'),
        [
          ['ravk', 'RAVK', 'playerdb-table_soccer-ravk', '-', 'consent', true],
          ['velkor', 'VELKOR', 'playerdb-table_soccer-velkor', '-', '-', true],
        ],
      ],
      [
        'dialog languages',
        () =>
          app('table_soccer').organizations!.map((o) => [
            Object.keys(o.joinDialog.title),
            Object.keys(o.joinDialog.description),
          ]),
        [
          [
            ['en', 'de'],
            ['en', 'de'],
          ],
          [
            ['en', 'de'],
            ['en', 'de'],
          ],
          [
            ['en', 'de', 'nl'],
            ['en', 'de'],
          ],
          [
            ['en', 'de', 'nl'],
            ['en', 'de'],
          ],
        ],
      ],
      [
        'dialog texts',
        () => {
          const o = app('petanque').organizations![0];
          return [
            o.joinDialog.title,
            o.joinDialog.description['en'],
            o.joinDialog.consentLabel?.['en'],
            o.joinDialog.confirmLabel,
            o.leaveDialog.title['en'],
            o.leaveDialog.description['en'],
            o.leaveDialog.confirmLabel,
          ];
        },
        [
          { en: 'Activate GASTREL Membership', de: 'GASTREL-Mitgliedschaft aktivieren' },
          'By activating GASTREL membership, you gain access to the GASTREL player database.',
          'I am a member of the GASTREL and have the right to access the GASTREL player database.',
          { en: 'Join', de: 'Beitreten' },
          'Deactivate GASTREL Membership',
          'If you deactivate your GASTREL membership, you will lose access to the GASTREL player database.\n\nDo you really want to deactivate GASTREL membership?',
          { en: 'Deactivate', de: 'Deaktivieren' },
        ],
      ],
    ];
    const failures = rows
      .filter(([, actual, expected]) => JSON.stringify(actual()) !== JSON.stringify(expected))
      .map(([name, actual]) => `${name}: ${JSON.stringify(actual())}`);
    expect(failures).toEqual([]);
  });

  it('hold the display configurations of the editions', () => {
    const layout = (id: string) =>
      display(id).screens.map((s) => [
        s._id,
        s.name,
        s.fontSize,
        `${s.gridConfig.maxCols}x${s.gridConfig.maxRows}`,
        s.widgets.map((w) => `${w.type} ${w.x},${w.y},${w.cols},${w.rows}`),
      ]);
    const standard = [
      [
        'default',
        'Logo',
        20,
        '24x14',
        ['snow 0,0,24,14', 'image 8,4,8,6', 'result-page-qr-code 1,11,2,2', 'user-text 1,13,21,1'],
      ],
      [
        'check-in',
        'Check-in',
        20,
        '24x14',
        [
          'snow 0,0,24,14',
          'text 1,1,7,1',
          'registration-list 1,2,20,11',
          'user-text 1,13,20,1',
          'result-page-qr-code 21,8,3,3',
          'image 21,11,3,3',
        ],
      ],
      [
        'matches',
        'Matches',
        23,
        '24x14',
        ['current-matches 0,0,24,13', 'image 22,13,2,1', 'user-text 1,13,21,1', 'result-page-qr-code 0,13,1,1'],
      ],
      [
        'matches-next',
        'Matches + Next Matches',
        23,
        '24x14',
        [
          'current-matches 0,0,24,9',
          'next-matches 0,9,24,4',
          'image 22,13,2,1',
          'user-text 1,13,21,1',
          'result-page-qr-code 0,13,1,1',
        ],
      ],
      [
        'matches-standings',
        'Matches + Standings',
        23,
        '24x14',
        [
          'current-matches 0,0,17,13',
          'standings-table 17,0,7,14',
          'image 15,13,2,1',
          'user-text 1,13,14,1',
          'result-page-qr-code 0,13,1,1',
        ],
      ],
      [
        'matches-next-standings',
        'Matches + Next Matches + Standings',
        23,
        '24x14',
        [
          'current-matches 0,0,17,9',
          'next-matches 0,9,17,4',
          'standings-table 17,0,7,14',
          'image 15,13,2,1',
          'user-text 1,13,14,1',
          'result-page-qr-code 0,13,1,1',
        ],
      ],
      [
        'elimination-tree',
        'Elimination Tree',
        20,
        '24x14',
        ['image 10,12,4,1', 'user-text 1,13,21,1', 'elimination-tree 0,0,24,14'],
      ],
    ];
    for (const id of FULL) expect(layout(id), id).toEqual(standard);
    const tulmar = layout('tulmar');
    expect(tulmar.slice(0, 6)).toEqual(standard.slice(0, 6));
    expect(tulmar[6][4]).toEqual([
      'image 12,12,3,1',
      'image 10,12,2,1',
      'user-text 1,13,21,1',
      'elimination-tree 0,0,24,14',
    ]);
    expect(layout('qvr').map((s) => [s[1], s[4]])).toEqual([
      ['Matches', ['current-matches 0,0,24,14']],
      ['Standings', ['standings-table 0,0,24,14']],
      ['Elimination Tree', ['image 0,13,24,1', 'elimination-tree 0,0,24,14']],
      ['Logo', ['image 6,3,13,8']],
      ['Check-in', ['image 17,4,7,5', 'registration-list 1,1,16,12', 'text 1,0,7,1']],
    ]);
    expect(layout('quintel').map((s) => [s[1], s[3], s[4]])).toEqual([
      ['Logo', '24x20', ['image 4,8,16,4', 'result-page-qr-code 21,16,3,3', 'image 0,16,5,3', 'user-text 0,12,24,4']],
      [
        'Check-in',
        '24x14',
        [
          'image 6,1,12,1',
          'result-page-qr-code 22,1,2,1',
          'text 1,2,7,1',
          'registration-list 1,3,17,9',
          'image 0,12,5,2',
        ],
      ],
      [
        'Overview (with Standings)',
        '24x14',
        [
          'image 6,1,12,1',
          'result-page-qr-code 22,1,2,1',
          'current-matches 0,2,17,9',
          'standings-table 17,2,7,9',
          'image 8,12,6,2',
          'user-text 0,11,24,1',
        ],
      ],
      [
        'Overview (without Standings)',
        '24x14',
        [
          'image 6,1,12,1',
          'result-page-qr-code 22,1,2,1',
          'current-matches 0,2,24,9',
          'image 8,12,6,2',
          'user-text 0,11,24,1',
        ],
      ],
      [
        'Elimination Tree',
        '24x14',
        [
          'image 6,1,12,1',
          'result-page-qr-code 22,1,2,1',
          'elimination-tree 0,1,24,13',
          'image 10,12,4,2',
          'user-text 9,9,6,3',
        ],
      ],
    ]);
    expect(display('quintel').screens.every((s) => s.backgroundImage)).toBe(true);
    const widget = (id: string, screenName: string, type: string) =>
      display(id)
        .screens.find((s) => s.name === screenName)!
        .widgets.find((w) => w.type === type)!.options;
    expect(widget('qvr', 'Check-in', 'registration-list')).toEqual({
      fontSize: 26,
      rowHeight: 38,
      columnCount: 5,
      textColor: 'primary',
      sort: 'byName:asc',
      groupByLetter: true,
    });
    expect(widget('qvr', 'Check-in', 'text')).toEqual({ content: 'TEAMS ON BOARD', fontSize: 72, color: 'primary' });
    expect(widget('qvr', 'Standings', 'standings-table')).toEqual({ maxStandingsColumns: 8 });
    expect(widget('quintel', 'Logo', 'user-text')).toEqual({ fontSize: 60, align: 'center' });
    expect(widget('petanque', 'Check-in', 'registration-list')).toEqual({ columnCount: 5 });
    expect(widget('petanque', 'Logo', 'image')).toEqual({
      imageDataDarkBg: 'petanque-logo-dark-bg.svg',
      imageDataLightBg: 'petanque-logo-light-bg.svg',
    });

    const themes = (id: string) => display(id).themes.map((t) => [t._id, t.dark, t.colors.primary, t.colors.secondary]);
    expect(themes('table_soccer')).toEqual([
      ['dark', true, '#8dbd6b', '#e16f3d'],
      ['light', false, '#8dbd6b', '#e16f3d'],
    ]);
    expect(themes('petanque')).toEqual([
      ['dark', true, '#4657BB', '#FE5C52'],
      ['light', false, '#4657BB', '#FE5C52'],
    ]);
    expect(themes('tulmar')).toEqual([
      ['dark', true, '#C4161C', '#C4161C'],
      ['light', false, '#C4161C', '#C4161C'],
    ]);
    expect(themes('qvr')).toEqual([['dark', true, '#9FBD24', '#e16f3d']]);
    expect(display('qvr').themes[0].colors.background).toBe('#1a1b1b');
    expect(themes('quintel')).toEqual([
      ['dark', true, '#0070f2', '#0070f2'],
      ['light', false, '#0070f2', '#0070f2'],
    ]);
    const [quintelDark, quintelLight] = display('quintel').themes;
    expect(quintelDark.colors).toEqual(quintelLight.colors);

    const attachments = (id: string) => Object.keys(display(id)._attachments);
    const product = [
      'morvalen-logo-dark-bg.svg',
      'morvalen-logo-light-bg.svg',
      'morvalen-powered-by-dark-bg.svg',
      'morvalen-powered-by-light-bg.svg',
    ];
    expect(attachments('table_soccer')).toEqual(product);
    expect(attachments('ravk')).toEqual(product);
    expect(attachments('petanque')).toEqual(product.map((n) => n.replace('morvalen-', 'petanque-')));
    expect(attachments('tulmar')).toEqual(['tulmar-logo-dark-bg.svg', 'tulmar-logo-light-bg.svg', ...product.slice(2)]);
    expect(attachments('qvr')).toEqual(['qvr-logo.png', ...product.slice(2)]);
    expect(attachments('quintel')).toEqual([
      'logo-quintel-auf-hell.png',
      'headline.png',
      'backround.png',
      'bg-check-in.png',
    ]);
  });
});

describe('the built site', () => {
  const files = (dir: string): string[] =>
    readdirSync(dir).flatMap((n) => (statSync(join(dir, n)).isDirectory() ? files(join(dir, n)) : [join(dir, n)]));

  it('carries folder 9 with exactly the contents of folder 0, without typed sources', () => {
    const folder0 = join(SITE, 'shared-assets', '0');
    const folder9 = join(SITE, 'shared-assets', '9');
    expect(existsSync(folder0), 'build the site first (make build)').toBe(true);
    const list0 = files(folder0)
      .map((f) => relative(folder0, f))
      .sort();
    const list9 = files(folder9)
      .map((f) => relative(folder9, f))
      .sort();
    expect(list9).toEqual(list0);
    for (const f of list0) expect(readFileSync(join(folder9, f)).equals(readFileSync(join(folder0, f))), f).toBe(true);
    expect(list0.filter((f) => f.endsWith('.ts'))).toEqual([]);
    expect(list0).toContain('app-configurations/table_soccer/zel-app-config.json');
    expect(existsSync(join(SITE, 'shared-assets', 'img', 'modes', 'swiss.svg'))).toBe(true);
    expect(existsSync(join(SITE, 'i18n', 'shared', 'sport-overrides', 'petanque', 'de.json'))).toBe(true);
  });
});

describe('emit-configs', () => {
  const script = join(SOURCE_ROOT, 'shared-assets', 'scripts', 'emit-configs.mjs');

  function tree(files: Record<string, string>): string {
    const root = mkdtempSync(join(tmpdir(), 'emit-test-'));
    for (const [path, text] of Object.entries(files)) {
      const full = join(root, 'shared-assets', '0', 'app-configurations', path);
      mkdirSync(dirname(full), { recursive: true });
      writeFileSync(full, text);
    }
    return root;
  }

  // Each run bundles its sources: give it time on a busy machine.
  const RUN_TIMEOUT = 60_000;

  it(
    'writes each folder default export indented by two spaces and names what it wrote',
    { timeout: RUN_TIMEOUT },
    () => {
      const root = tree({
        'alpha/app-config.ts': "const name: string = 'Alpha';\nexport default { appName: name, list: [1] };\n",
        'alpha/display-config.ts':
          "import logo from './img/logo.svg';\nexport default { _id: 'zel-display-config', logo };\n",
        'alpha/img/logo.svg': '<svg/>',
        'beta/display-config.ts': 'export default { _id: 1 };\n',
        'gamma/README.md': 'no sources here',
        'notes.txt': 'not a folder',
      });
      try {
        const run = spawnSync(process.execPath, [script, root], { encoding: 'utf8' });
        expect(run.status).toBe(0);
        expect(run.stdout.trim().split('\n')).toEqual([
          'Emitted zel-app-config.json for alpha',
          'Emitted zel-display-config.json for alpha',
          'Emitted zel-display-config.json for beta',
        ]);
        const dir = join(root, 'shared-assets', '0', 'app-configurations');
        expect(readFileSync(join(dir, 'alpha', 'zel-app-config.json'), 'utf8')).toBe(
          '{\n  "appName": "Alpha",\n  "list": [\n    1\n  ]\n}\n',
        );
        expect(JSON.parse(readFileSync(join(dir, 'alpha', 'zel-display-config.json'), 'utf8')).logo).toBe(
          btoa('<svg/>'),
        );
        expect(existsSync(join(dir, 'beta', 'zel-app-config.json'))).toBe(false);
        expect(readdirSync(join(dir, 'gamma'))).toEqual(['README.md']);
      } finally {
        rmSync(root, { recursive: true, force: true });
      }
    },
  );

  it.each([
    ['a source that throws', "throw new Error('broken source');\n", 'broken source'],
    ['a source that does not compile', 'export default {;\n', 'ERROR'],
  ])('stops with exit code 1 on %s', { timeout: RUN_TIMEOUT }, (_name, source, message) => {
    const root = tree({ 'alpha/app-config.ts': source });
    try {
      const run = spawnSync(process.execPath, [script, root], { encoding: 'utf8' });
      expect(run.status).toBe(1);
      expect(run.stderr).toContain(message);
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  });
});
