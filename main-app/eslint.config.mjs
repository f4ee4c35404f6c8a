// ESLint for the web app: the recommended rules of ESLint, typescript-eslint and angular-eslint
// (inline templates included), and the floors of the app. The floors, top to bottom: app/ (the
// composition root) > features/<name> > players/, shell/, ui-kit/, storage/ > the engine's face.
// A folder enters another only through its index.ts or its start-up face providers.ts (test files
// also through its testing/index.ts);
// no lower floor imports a feature, the kit imports neither storage nor the shell, and nothing
// but app/ imports app/.
import eslint from '@eslint/js';
import angular from 'angular-eslint';
import boundaries from 'eslint-plugin-boundaries';
import { defineConfig } from 'eslint/config';
import tseslint from 'typescript-eslint';

const FOLDERS = ['app', 'features', 'players', 'shell', 'storage', 'ui-kit'];
const SOURCES = ['main.ts', ...FOLDERS.map((folder) => `${folder}/**/*.ts`)];
const TEMPLATES = FOLDERS.map((folder) => `${folder}/**/*.html`);

/**
 * A folder's public face, and, for test files, its test helpers' face. A folder may also have a
 * start-up face, providers.ts: what the start of the application takes (ports, services, tokens,
 * page loaders) without the pages and components index.ts also hands on, since whatever the start
 * imports statically is in the first download.
 */
const face = (types) => ({ to: { element: { types, fileInternalPath: ['index.ts', 'providers.ts'] } } });
const testingFace = (types) => ({ to: { element: { types, fileInternalPath: 'testing/index.ts' } } });
const feature = (name) => ({ element: { types: 'feature', captured: { name } } });

/** Who may import whom: each floor may use the floors below it. */
const FLOORS = {
  app: ['feature', 'players', 'shell', 'ui-kit', 'storage'],
  feature: ['feature', 'players', 'shell', 'ui-kit', 'storage'],
  players: ['shell', 'ui-kit', 'storage'],
  shell: ['ui-kit', 'storage'],
  'ui-kit': [],
  storage: [],
};

/** Arrows between features that stay forbidden, with the reason the error shows. */
const NEVER = [
  ['player-db', 'check-in', 'shared player pieces live in players/, below both features'],
  ['check-in', 'player-db', 'shared player pieces live in players/, below both features'],
  ['print', 'matches', 'printing is called by pages, never calls them'],
  ['print', 'stages', 'printing is called by pages, never calls them'],
  ['display', 'check-in', 'venue screens take names from players/'],
  ['display', 'matches', 'venue screens draw, they do not run matches'],
  ['account', 'tournament-list', 'sign-in knows no tournament page'],
  ['account', 'check-in', 'sign-in knows no tournament page'],
  ['account', 'matches', 'sign-in knows no tournament page'],
  ['account', 'stages', 'sign-in knows no tournament page'],
  ['matches', 'tournament-list', 'the match pages know no tournament list'],
];

export default defineConfig(
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
  },
  {
    files: SOURCES,
    extends: [eslint.configs.recommended, tseslint.configs.recommended, angular.configs.tsRecommended],
    processor: angular.processInlineTemplates,
    plugins: { boundaries },
    settings: {
      'boundaries/elements': [
        { type: 'app', pattern: 'app', partialMatch: false },
        { type: 'feature', pattern: 'features/*', partialMatch: false, capture: ['name'] },
        { type: 'players', pattern: 'players', partialMatch: false },
        { type: 'shell', pattern: 'shell', partialMatch: false },
        { type: 'ui-kit', pattern: 'ui-kit', partialMatch: false },
        { type: 'storage', pattern: 'storage', partialMatch: false },
      ],
      'boundaries/files': [
        { pattern: '**/*.test.ts', category: 'test' },
        { pattern: '**/testing/**', category: 'test' },
      ],
      'import/resolver': { node: { extensions: ['.ts', '.mjs', '.js'] } },
    },
    rules: {
      'boundaries/dependencies': [
        'error',
        {
          default: 'disallow',
          message:
            '{{ from.element.types.[0] }} may not import {{ to.element.types.[0] }} file {{ to.element.fileInternalPath }}: ' +
            'a folder imports only the floors it may use (eslint.config.mjs), each through its index.ts or providers.ts (test files also through testing/index.ts)',
          policies: [
            ...Object.entries(FLOORS).flatMap(([from, to]) =>
              to.length === 0
                ? []
                : [
                    { from: { element: { types: from } }, allow: face(to) },
                    { from: { element: { types: from }, file: { categories: 'test' } }, allow: testingFace(to) },
                  ],
            ),
            ...NEVER.map(([from, to, why]) => ({
              from: feature(from),
              disallow: { to: feature(to) },
              message: `features/${from} may not import features/${to}: ${why}`,
            })),
          ],
        },
      ],
      // Names starting with an underscore are left unused on purpose (a rest sibling dropped, a
      // parameter an interface requires).
      '@typescript-eslint/no-unused-vars': [
        'error',
        {
          argsIgnorePattern: '^_',
          varsIgnorePattern: '^_',
          caughtErrorsIgnorePattern: '^_',
          destructuredArrayIgnorePattern: '^_',
          ignoreRestSiblings: true,
        },
      ],
      // The kit's components emit the events of the native element they stand for (a button's
      // click, a field's focus and blur, a dialog's close), so pages bind them as they would the element.
      '@angular-eslint/no-output-native': 'off',
    },
  },
  {
    files: TEMPLATES,
    extends: [angular.configs.templateRecommended],
    rules: {
      // $any() switches the strict template check off; narrow the type with @let or a typed computed.
      '@angular-eslint/template/no-any': 'error',
    },
  },
);
