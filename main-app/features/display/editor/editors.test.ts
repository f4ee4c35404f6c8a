import { type EnvironmentInjector } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger, TournamentRepos, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import {
  AppConfigService,
  provideDisplayConfig,
  DEFAULT_DARK_THEME,
  DEFAULT_SCREEN,
  MediaLibraryService,
  ScreenConfigService,
  ThemeConfigService,
  type DisplayTheme,
  type ScreenConfig,
  type ZelDisplayConfig,
} from '../../../shell';
import { TournamentServiceBase } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { BroadcastChannelAdapter } from '../app/broadcast-channel.adapter';
import { DisplayTournamentService } from '../app/display-tournament.service';
import { SyncApiService } from '../app/sync-api.service';
import { BroadcastChannelService, DISPLAY_CHANNEL_FACTORY } from '../protocol/broadcast-channel.service';
import { DisplayConfigSource, ProDisplayService, ShippedDisplayConfigSource } from '../protocol/pro-display.service';
import { DisplayChannelHub, windowInjector } from '../testing/display-channel-hub';
import { DisplayEditComponent } from './display-edit.component';
import type { ScreenSavedEvent } from './editor-events';
import { readConfigText } from './load-config-dialog.component';
import { SaveScreenDialogComponent } from './save-screen-dialog.component';
import { SAMPLE_TOURNAMENT_SNAPSHOT, StandaloneEditorComponent, configOutput } from './standalone-editor.component';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const STATE = { screenId: 'default', themeId: 'dark', displayWidgetControlValues: {} };
const screen = (id: string, name = id): ScreenConfig => ({ ...structuredClone(DEFAULT_SCREEN), _id: id, name });
const LIGHT: DisplayTheme = { ...DEFAULT_DARK_THEME, _id: 'light', name: 'light', dark: false };
const SHIPPED: ZelDisplayConfig = {
  _id: 'zel-display-config',
  screens: [screen('default'), screen('matches', 'Matches')],
  themes: [DEFAULT_DARK_THEME, LIGHT],
  _attachments: { 'logo.svg': { content_type: 'image/svg+xml', data: 'PHN2Zy8+' } },
};

let hub: DisplayChannelHub;
const windows: EnvironmentInjector[] = [];

beforeEach(() => {
  hub = new DisplayChannelHub();
  sessionStorage.clear();
  localStorage.clear();
  TestBed.configureTestingModule({
    providers: [
      ...provideKitTesting(),
      provideDisplayConfig(SHIPPED),
      { provide: AppConfigService, useValue: { getLiveResultsUrl: () => 'https://live.example/ts' } },
      { provide: DISPLAY_CHANNEL_FACTORY, useValue: () => hub.channelFor('editor') },
      BroadcastChannelService,
      DisplayTournamentService,
      { provide: TournamentServiceBase, useExisting: DisplayTournamentService },
      SyncApiService,
      BroadcastChannelAdapter,
    ],
  });
  useKitTexts();
});

afterEach(() => {
  TestBed.inject(MatDialog).closeAll();
  while (windows.length) windows.pop()!.destroy();
  vi.restoreAllMocks();
});

describe('load dialog', () => {
  it.each([
    ['text that is not JSON', 'x{', ['Invalid JSON'], false],
    [
      'an empty object',
      '{}',
      ['No screens found in config file', 'No themes found in config file', 'No attachments found in config file'],
      true,
    ],
    [
      'empty lists',
      '{"screens": [], "themes": [], "_attachments": {}}',
      ['No screens found in config file', 'No themes found in config file'],
      true,
    ],
    ['a whole configuration', JSON.stringify(SHIPPED), [], true],
  ])('reads %s', (_, text, alerts, parsed) => {
    const shown: string[] = [];
    const result = readConfigText(text, (message) => shown.push(message));
    expect(shown).toEqual(alerts);
    expect(result !== null).toBe(parsed);
  });
});

describe('standalone editor', () => {
  function start() {
    const fixture = TestBed.createComponent(StandaloneEditorComponent);
    return { fixture, editor: fixture.componentInstance };
  }
  const saveEvent = (screens: ScreenConfig[], themes: DisplayTheme[]): ScreenSavedEvent => ({
    source: 'screen',
    screens,
    currentScreenId: screens[0]._id,
    themes,
    currentThemeId: themes[0]._id,
  });

  it('starts from the shipped configuration with the sample tournament, and writes no `_id` unless loaded with one', async () => {
    const { editor, fixture } = start();
    await fixture.whenStable();
    expect(editor.screens().map((s) => s._id)).toEqual(['default', 'matches']);
    expect(TestBed.inject(MediaLibraryService).getAttachments()()).toEqual(SHIPPED._attachments);
    expect(TestBed.inject(DisplayTournamentService).tournamentId).toBe(SAMPLE_TOURNAMENT_SNAPSHOT.tournamentId);
    expect(
      TestBed.inject(ThemeConfigService)
        .listThemes()
        .map((t) => t._id),
    ).toEqual(['dark', 'light']);
    const text = editor.output();
    expect(Object.keys(JSON.parse(text))).toEqual(['screens', 'themes', '_attachments']);
    expect(text).toBe(
      JSON.stringify({ screens: SHIPPED.screens, themes: SHIPPED.themes, _attachments: SHIPPED._attachments }, null, 2),
    );
    editor.load({ ...structuredClone(SHIPPED), _id: 'mine' });
    expect(Object.keys(JSON.parse(editor.output()))).toEqual(['_id', 'screens', 'themes', '_attachments']);
    expect(configOutput('x', [], [], {}).split('\n')[1]).toBe('  "_id": "x",');
  });

  it('keeps its lists after loading "{}", empties the media library, and leaves out records without their keys', async () => {
    const { editor, fixture } = start();
    await fixture.whenStable();
    editor.load({});
    expect(editor.screens().map((s) => s._id)).toEqual(['default', 'matches']);
    expect(editor.themes().map((t) => t._id)).toEqual(['dark', 'light']);
    expect(TestBed.inject(MediaLibraryService).getAttachments()()).toEqual({});
    expect(editor.attachments()).toEqual({});
    const warn = vi.spyOn(AppLogger.get('StandaloneEditorComponent'), 'warn');
    editor.load({ screens: [screen('s1'), { _id: 'broken', name: 'no widgets' }], themes: [{ _id: 'x' }] });
    expect(editor.screens().map((s) => s._id)).toEqual(['s1']);
    expect(editor.themes().map((t) => t._id)).toEqual(['dark', 'light']);
    expect(warn).toHaveBeenCalledTimes(2);
  });

  it('puts a changed theme colour and a reset into the output and the theme store', async () => {
    const { editor, fixture } = start();
    await fixture.whenStable();
    const recoloured = [{ ...DEFAULT_DARK_THEME, colors: { ...DEFAULT_DARK_THEME.colors, primary: '#abcdef' } }, LIGHT];
    editor.onSave({ ...saveEvent(editor.screens(), recoloured), source: 'theme' });
    expect(TestBed.inject(MatDialog).openDialogs).toHaveLength(0);
    editor.onSave(saveEvent(editor.screens(), recoloured));
    const dialog = TestBed.inject(MatDialog).openDialogs[0];
    await fixture.whenStable();
    const shown = (document.querySelector('[data-testid="save-json"]') as HTMLTextAreaElement).value;
    expect(shown).toBe(editor.output());
    expect(JSON.parse(shown).themes[0].colors.primary).toBe('#abcdef');
    dialog.close();
    editor.onResetTheme('dark');
    expect(editor.themes()).toEqual(SHIPPED.themes);
    expect(JSON.parse(editor.output()).themes[0].colors.primary).toBe(DEFAULT_DARK_THEME.colors.primary);
  });

  it('copies the text area; a refused clipboard is only logged', async () => {
    const { editor, fixture } = start();
    await fixture.whenStable();
    const writes: string[] = [];
    const clipboard = { writeText: vi.fn(async (text: string) => void writes.push(text)) };
    Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true });
    editor.onSave(saveEvent(editor.screens(), editor.themes()));
    await fixture.whenStable();
    const area = document.querySelector('[data-testid="save-json"]') as HTMLTextAreaElement;
    area.value = 'edited';
    document.querySelector<HTMLElement>('[data-testid="save-copy"] button')!.click();
    await vi.waitFor(() => expect(writes).toEqual(['edited']));
    const error = vi.spyOn(AppLogger.get('SaveConfigDialogComponent'), 'error');
    clipboard.writeText.mockRejectedValueOnce(new Error('denied'));
    document.querySelector<HTMLElement>('[data-testid="save-copy"] button')!.click();
    await vi.waitFor(() => expect(error).toHaveBeenCalledWith('Could not copy text: ', expect.any(Error)));
  });
});

describe('sample tournament', () => {
  it('is a running swiss of 21 teams of two in its third round', () => {
    const s = SAMPLE_TOURNAMENT_SNAPSHOT;
    const states: Record<string, number> = {};
    for (const match of s.matches) states[match.state] = (states[match.state] ?? 0) + 1;
    const entryTypes: Record<string, number> = {};
    for (const entry of s.entries) entryTypes[entry.type] = (entryTypes[entry.type] ?? 0) + 1;
    expect({
      formatVersion: s.formatVersion,
      sport: s.sport,
      transactionNumber: s.transactionNumber,
      tournaments: s.tournaments.map((t) => t.state),
      disciplines: s.disciplines.map((d) => d.entryType),
      stages: s.stages.map((st) => [st.tournamentMode, st.state]),
      groups: s.groups.length,
      entryTypes,
      entryRelations: s.entryRelations.length,
      rounds: s.rounds.length,
      matches: s.matches.length,
      standings: s.standings.length,
      courts: s.courts.length,
      courtAssignments: s.courtAssignments.length,
      activeMatches: s.activeMatches.length,
      reannouncements: s.reannouncements.length,
      preRegistrations: s.preRegistrations.length,
      entryFeePayments: s.entryFeePayments.length,
    }).toEqual({
      formatVersion: 2,
      sport: 'table_soccer',
      transactionNumber: 114,
      tournaments: ['running'],
      disciplines: ['byp'],
      stages: [['swiss', 'running']],
      groups: 1,
      entryTypes: { player: 42, team: 21 },
      entryRelations: 21,
      rounds: 3,
      matches: 33,
      standings: 21,
      courts: 6,
      courtAssignments: 6,
      activeMatches: 6,
      reannouncements: 1,
      preRegistrations: 0,
      entryFeePayments: 0,
    });
    expect(states).toEqual(SAMPLE_MATCH_STATES);
    // the engine takes it as it is
    const store = TournamentRepos.createFromDump(s, false);
    store.destroy();
  });
});

/** Match states of the sample (every round of 21 teams has a bye). */
const SAMPLE_MATCH_STATES = { played: 24, bye: 3, running: 5, planned: 1 };

describe('connected editor', () => {
  function master() {
    const injector = windowInjector(hub, 'master', [
      ProDisplayService,
      { provide: DisplayConfigSource, useClass: ShippedDisplayConfigSource },
    ]);
    windows.push(injector);
    return injector.get(ProDisplayService);
  }
  const published = () =>
    hub.log
      .filter((entry) => entry.from === 'editor' && entry.message.name === 'editor_update_display_config')
      .map((entry) => entry.message.data as ZelDisplayConfig);

  async function open() {
    const fixture = TestBed.createComponent(DisplayEditComponent);
    fixture.detectChanges();
    const screens = TestBed.inject(ScreenConfigService);
    await vi.waitFor(() => expect(screens.listScreens().map((s) => s._id)).toEqual(['default', 'matches']));
    return { fixture, editor: fixture.componentInstance, screens, themes: TestBed.inject(ThemeConfigService) };
  }

  it('says hello with its id and applies only the configuration addressed to it', async () => {
    master();
    const { screens } = await open();
    const id = TestBed.inject(SyncApiService).displayId;
    expect(hub.log.find((e) => e.from === 'editor')?.message).toEqual({ name: 'editor_hello', data: { editorId: id } });
    hub.post({
      name: 'master_set_main_config',
      data: {
        displayId: null,
        displayConfig: { ...SHIPPED, screens: [screen('other')] },
        state: null,
        generalConfig: {},
      },
    });
    hub.post({
      name: 'master_set_main_config',
      data: {
        displayId: 'someone',
        displayConfig: { ...SHIPPED, screens: [screen('else')] },
        state: null,
        generalConfig: {},
      },
    });
    hub.post({
      name: 'master_set_main_config',
      data: {
        displayId: id,
        displayConfig: { ...SHIPPED, screens: [screen('mine')] },
        state: STATE,
        generalConfig: {},
      },
    });
    await vi.waitFor(() => expect(screens.listScreens().map((s) => s._id)).toEqual(['mine']));
  });

  it('stores a screen over the old one or as a new one, then its theme, and publishes each time', async () => {
    master();
    const { editor, screens, fixture } = await open();
    const changed = { ...screen('matches', 'Matches'), fontSize: 31 };
    const event: ScreenSavedEvent = {
      source: 'screen',
      screens: [screen('default'), changed],
      currentScreenId: 'matches',
      themes: [{ ...LIGHT, colors: { ...LIGHT.colors, primary: '#101010' } }, DEFAULT_DARK_THEME],
      currentThemeId: 'light',
    };
    for (const choice of ['override', 'new'] as const) {
      editor.onSave(event);
      await fixture.whenStable();
      const dialog = TestBed.inject(MatDialog).openDialogs[0];
      expect(dialog.componentInstance).toBeInstanceOf(SaveScreenDialogComponent);
      dialog.close({ action: choice, name: 'Info' });
      await vi.waitFor(() => expect(TestBed.inject(MatDialog).openDialogs).toHaveLength(0));
    }
    const stored = screens.listScreens();
    expect(stored.map((s) => [s.name, s.fontSize])).toEqual([
      ['default', 20],
      ['Matches', 31],
      ['Info', 31],
    ]);
    expect(stored[2]._id).toMatch(/^[A-Za-z0-9_-]{7}$/);
    const sent = published();
    expect(sent).toHaveLength(4);
    expect(sent.every((c) => c._id === 'display-config')).toBe(true);
    expect(sent[3].screens.map((s) => s.name)).toEqual(['default', 'Matches', 'Info']);
    expect(sent[3].themes.find((t) => t._id === 'light')?.colors.primary).toBe('#101010');
    expect(sent[3]._attachments).toEqual(SHIPPED._attachments);
    expect(TestBed.inject(ThemeConfigService).getTheme('light').colors.primary).toBe('#101010');
  });

  it('logs a save naming an unknown screen or theme and does nothing else; a cancelled dialog stores nothing', async () => {
    master();
    const { editor, fixture } = await open();
    const error = vi.spyOn(AppLogger.get('DisplayEditComponent'), 'error');
    editor.onSave({ source: 'screen', screens: [], currentScreenId: 'gone', themes: [], currentThemeId: 'dark' });
    editor.onSave({ source: 'theme', screens: [], currentScreenId: '', themes: [LIGHT], currentThemeId: 'gone' });
    expect(error.mock.calls).toEqual([
      ['Could not find screen with id in ScreenSavedEvent', 'gone'],
      ['Could not find theme with id in ThemeSavedEvent', 'gone'],
    ]);
    editor.onSave({
      source: 'screen',
      screens: [screen('matches')],
      currentScreenId: 'matches',
      themes: [LIGHT],
      currentThemeId: 'light',
    });
    await fixture.whenStable();
    TestBed.inject(MatDialog).openDialogs[0].close();
    await vi.waitFor(() => expect(TestBed.inject(MatDialog).openDialogs).toHaveLength(0));
    expect(published()).toEqual([]);
  });

  it('publishes the shipped themes after a reset', async () => {
    master();
    const { editor, themes } = await open();
    themes.saveTheme({ ...LIGHT, colors: { ...LIGHT.colors, primary: '#222222' } });
    themes.addTheme({ ...LIGHT, name: 'extra' });
    editor.onResetTheme('light');
    const [config] = published();
    expect(config.themes).toEqual(SHIPPED.themes);
    expect(themes.appliedThemeId).toBe('light');
  });
});
