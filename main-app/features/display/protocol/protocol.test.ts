import { type EnvironmentInjector } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger, loadEngine, type TournamentSnapshot } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import {
  AppConfigService,
  provideDisplayConfig,
  DEFAULT_DARK_THEME,
  DEFAULT_SCREEN,
  DisplayConfigService,
  MediaLibraryService,
  ScreenConfigService,
  ThemeConfigService,
  type ScreenConfig,
  type ZelDisplayConfig,
} from '../../../shell';
import { BroadcastChannelAdapter } from '../app/broadcast-channel.adapter';
import { DisplayTournamentService } from '../app/display-tournament.service';
import { SyncApiService } from '../app/sync-api.service';
import { collectControlValues, controlSections } from '../manage/display-widget-controls.component';
import { readUploadedDisplayConfig } from '../manage/manage-displays.component';
import { WidgetRegistry } from '../screen/widget-registry';
import { DisplayChannelHub, windowInjector } from '../testing/display-channel-hub';
import { EngineTournament } from '../testing/tree-fixtures';
import { BroadcastChannelService } from './broadcast-channel.service';
import { type DisplayMessage, readDisplayMessage } from './display-messages';
import { DisplayConfigSource, ProDisplayService, ShippedDisplayConfigSource } from './pro-display.service';
import { GLOBAL_WIDGET_OPTIONS_KEY, WidgetOptionsStore } from './widget-options.store';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const screen = (id: string, widgets: ScreenConfig['widgets'] = []): ScreenConfig => ({
  ...structuredClone(DEFAULT_SCREEN),
  _id: id,
  name: id,
  widgets,
});
const CONFIG: ZelDisplayConfig = {
  _id: 'zel-display-config',
  screens: [screen('default'), screen('matches')],
  themes: [DEFAULT_DARK_THEME, { ...DEFAULT_DARK_THEME, _id: 'light', name: 'light', dark: false }],
  _attachments: {},
};

let hub: DisplayChannelHub;
const windows: EnvironmentInjector[] = [];

beforeEach(() => {
  hub = new DisplayChannelHub();
  sessionStorage.clear();
  localStorage.clear();
  TestBed.configureTestingModule({
    providers: [
      provideDisplayConfig(CONFIG),
      { provide: AppConfigService, useValue: { getLiveResultsUrl: () => 'https://live.example/ts' } },
    ],
  });
});

afterEach(() => {
  while (windows.length) windows.pop()!.destroy();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function masterWindow(): { injector: EnvironmentInjector; master: ProDisplayService } {
  const injector = windowInjector(hub, 'master', [
    ProDisplayService,
    { provide: DisplayConfigSource, useClass: ShippedDisplayConfigSource },
  ]);
  windows.push(injector);
  return { injector, master: injector.get(ProDisplayService) };
}

function displayWindow(name = 'display') {
  const injector = windowInjector(hub, name, [
    DisplayTournamentService,
    SyncApiService,
    BroadcastChannelAdapter,
    ScreenConfigService,
    ThemeConfigService,
    MediaLibraryService,
  ]);
  windows.push(injector);
  return {
    injector,
    sync: injector.get(SyncApiService),
    mirror: injector.get(DisplayTournamentService),
    adapter: injector.get(BroadcastChannelAdapter),
    screens: injector.get(ScreenConfigService),
  };
}

describe('display messages', () => {
  it.each([
    ['not an object', 'hello'],
    ['an unknown name', { name: 'master_shout', data: {} }],
    ['a payload that is no object', { name: 'display_bye', data: 'x' }],
    ['a display hello without an id', { name: 'display_hello', data: { state: null } }],
    [
      'a state of the wrong shape',
      { name: 'master_options_change', data: { displayId: null, state: { screenId: 1 } } },
    ],
    [
      'transactions that are no list',
      { name: 'master_new_tournament_transactions', data: { tournamentId: 't', transactions: {} } },
    ],
    [
      'a request without a number',
      { name: 'display_request_transactions_since', data: { displayId: 'd', tournamentId: 't' } },
    ],
  ])('refuses %s', (_, value) => {
    expect(readDisplayMessage(value)).toBeNull();
  });

  it('reads a well-formed message', () => {
    expect(readDisplayMessage({ name: 'display_bye', data: { displayId: 'abcdefgh' } })).toEqual({
      name: 'display_bye',
      data: { displayId: 'abcdefgh' },
    });
  });

  it('warns about an odd message on the channel and passes it on to nobody', async () => {
    const { injector } = masterWindow();
    const warn = vi.spyOn(AppLogger.get('BroadcastChannelService'), 'warn');
    const seen: unknown[] = [];
    injector
      .get(BroadcastChannelService)
      .listenToMessage('display_bye')
      .subscribe((d) => seen.push(d));
    hub.post({ name: 'display_bye', data: 42 });
    await vi.waitFor(() => expect(warn).toHaveBeenCalledWith('Ignoring an unreadable display message', 'display_bye'));
    expect(seen).toEqual([]);
  });
});

describe('master', () => {
  it('sends the configuration when it starts, answers a hello with it and then, with a tournament page, the snapshot', async () => {
    const { master } = masterWindow();
    expect(hub.sent('master')).toEqual(['master_set_main_config']);
    // the tournament frame's wiring
    master.fullTournamentUpdateRequestedSubject.subscribe(() =>
      master.sendFullTournamentUpdate('zel:t1', { tournamentId: 'zel:t1' } as TournamentSnapshot),
    );
    const state = { screenId: 'matches', themeId: 'light', displayWidgetControlValues: { w1: { fontSize: 30 } } };
    hub.post({ name: 'display_hello', data: { displayId: 'AAAAAAAA', state } });
    await vi.waitFor(() => expect(hub.sent('master')).toHaveLength(3));
    const [, config, snapshot] = hub.log.map((entry) => entry.message);
    expect(config).toMatchObject({ name: 'master_set_main_config', data: { displayId: 'AAAAAAAA', state } });
    expect(config.data).toMatchObject({ displayConfig: CONFIG, generalConfig: { resultPageUrl: '' } });
    expect(snapshot).toMatchObject({ name: 'master_full_tournament', data: { tournamentId: 'zel:t1' } });
    expect(master.globalState.screenId).toBe('default');
  });

  it('keeps each display state until an all-display change, and forgets a display that says goodbye', async () => {
    const { master } = masterWindow();
    const lists: string[][] = [];
    master.displays$.subscribe((list) => lists.push(list.map((d) => `${d.displayId}:${d.state.screenId}`)));
    hub.post({ name: 'display_hello', data: { displayId: 'AAAAAAAA' } });
    hub.post({
      name: 'display_current_state',
      data: { displayId: 'BBBBBBBB', state: { screenId: 'matches', themeId: 'dark', displayWidgetControlValues: {} } },
    });
    await vi.waitFor(() => expect(lists.at(-1)).toEqual(['AAAAAAAA:default', 'BBBBBBBB:matches']));
    master.sendOptionsUpdate('AAAAAAAA', 'matches', 'dark', {});
    expect(master.globalState.screenId).toBe('default');
    master.sendOptionsUpdate(null, 'default', 'light', { _global: { globalUserText: 'hi' } });
    expect(lists.at(-1)).toEqual(['AAAAAAAA:default', 'BBBBBBBB:default']);
    expect(master.globalState.themeId).toBe('light');
    hub.post({ name: 'display_bye', data: { displayId: 'AAAAAAAA' } });
    await vi.waitFor(() => expect(lists.at(-1)).toEqual(['BBBBBBBB:default']));
  });

  it('gives a display that comes back what it was last told, not the state it kept', async () => {
    const { master } = masterWindow();
    const lists: string[][] = [];
    master.displays$.subscribe((list) => lists.push(list.map((d) => `${d.displayId}:${d.state.screenId}`)));
    const kept = { screenId: 'default', themeId: 'dark', displayWidgetControlValues: {} };
    const stateSentTo = (displayId: string) =>
      hub.log
        .map((entry) => entry.message)
        .filter((m): m is DisplayMessage<'master_set_main_config'> => m.name === 'master_set_main_config')
        .filter((m) => m.data.displayId === displayId)
        .at(-1)?.data.state?.screenId;
    hub.post({ name: 'display_hello', data: { displayId: 'AAAAAAAA', state: kept } });
    hub.post({ name: 'display_hello', data: { displayId: 'BBBBBBBB', state: kept } });
    await vi.waitFor(() => expect(lists.at(-1)).toEqual(['AAAAAAAA:default', 'BBBBBBBB:default']));
    // A reloads: its goodbye comes before the change, its hello with the state it kept after it
    hub.post({ name: 'display_bye', data: { displayId: 'AAAAAAAA' } });
    await vi.waitFor(() => expect(lists.at(-1)).toEqual(['BBBBBBBB:default']));
    master.sendOptionsUpdate(null, 'matches', 'dark', {});
    hub.post({ name: 'display_hello', data: { displayId: 'AAAAAAAA', state: kept } });
    await vi.waitFor(() => expect(lists.at(-1)).toEqual(['BBBBBBBB:matches', 'AAAAAAAA:matches']));
    expect(stateSentTo('AAAAAAAA')).toBe('matches');
    // a hello of a display still known (its goodbye lost) keeps what it was told too
    hub.post({ name: 'display_hello', data: { displayId: 'BBBBBBBB', state: kept } });
    await vi.waitFor(() => expect(stateSentTo('BBBBBBBB')).toBe('matches'));
    expect(lists.at(-1)).toEqual(['BBBBBBBB:matches', 'AAAAAAAA:matches']);
    // a display the master never told anything is taken at its word
    hub.post({ name: 'display_hello', data: { displayId: 'CCCCCCCC', state: kept } });
    await vi.waitFor(() => expect(stateSentTo('CCCCCCCC')).toBe('default'));
  });

  it('sends the editor only its own configuration and stores what the editor saves', async () => {
    masterWindow();
    const editor = displayWindow('editor');
    const configs: string[] = [];
    editor.screens.screens$.subscribe((list) => configs.push(list.map((s) => s._id).join(',')));
    editor.sync.passiveInit(editor.adapter);
    await vi.waitFor(() => expect(configs.at(-1)).toBe('default,matches'));
    // a broadcast to every display does not reach the editor
    hub.post({
      name: 'master_set_main_config',
      data: {
        displayId: null,
        displayConfig: { ...CONFIG, screens: [screen('other')] },
        state: DEFAULT_STATE,
        generalConfig: {},
      },
    });
    const before = hub.sent('master').length;
    editor.sync.updateDisplayConfig({ ...CONFIG, screens: [screen('saved')] });
    // the master's answer to the save comes after the broadcast reached the editor
    await vi.waitFor(() => expect(hub.sent('master').length).toBeGreaterThan(before));
    expect(configs.at(-1)).toBe('default,matches');
    const last = hub.log.at(-1)!.message.data as { displayId: null; displayConfig: ZelDisplayConfig };
    expect(last.displayId).toBeNull();
    expect(last.displayConfig.screens.map((s) => s._id)).toEqual(['saved']);
  });
});

const DEFAULT_STATE = { screenId: 'default', themeId: 'dark', displayWidgetControlValues: {} };

describe('operator values', () => {
  it('stores the global values apart from each screen, and reads unreadable values as defaults', () => {
    TestBed.configureTestingModule({});
    const store = TestBed.inject(WidgetOptionsStore);
    store.saveWidgetOptions('s1', { _global: { globalUserText: 'Hi' }, _screen: { showRound: false }, w1: { a: 1 } });
    store.saveWidgetOptions('s2', { w2: { b: 2 } });
    expect(store.getGlobalWidgetOptions()).toEqual({ globalUserText: 'Hi' });
    expect(store.getScreenSpecificWidgetOptions('s1')).toEqual({ _screen: { showRound: false }, w1: { a: 1 } });
    expect(store.getScreenSpecificWidgetOptions('s2')).toEqual({ w2: { b: 2 } });
    expect(store.getScreenSpecificWidgetOptions('none')).toEqual({});
    const warn = vi.spyOn(AppLogger.get('WidgetOptionsStore'), 'warn');
    localStorage.setItem(GLOBAL_WIDGET_OPTIONS_KEY, '{broken');
    expect(store.getGlobalWidgetOptions()).toBeUndefined();
    expect(warn).toHaveBeenCalledOnce();
  });

  it('names the controls of a screen by level and leaves empty groups out of the values', () => {
    TestBed.configureTestingModule({});
    const registry = TestBed.inject(WidgetRegistry);
    const widgets = [
      { _id: 'c1', type: 'current-matches', x: 0, y: 0, cols: 8, rows: 8, options: { fontSize: 26 } },
      { _id: 'u1', type: 'user-text', x: 0, y: 8, cols: 8, rows: 2, options: {} },
      { _id: 'u2', type: 'user-text', x: 8, y: 8, cols: 8, rows: 2, options: {} },
      { _id: 'i1', type: 'image', x: 8, y: 0, cols: 4, rows: 4, options: {} },
    ];
    const sections = controlSections(
      screen('s', widgets),
      { _global: { globalUserText: 'Live' }, c1: { rowHeight: 90 } },
      (type) => registry.getById(type),
    );
    expect(sections.map((s) => [s.key, s.heading])).toEqual([
      ['_global', 'DISPLAY-GLOBAL_CONTROLS'],
      ['_screen', 'DISPLAY-SCREEN_WIDE_CONTROLS'],
      ['c1', 'DISPLAY-WIDGET-current-matches'],
      ['u1', 'DISPLAY-WIDGET-user-text'],
      ['u2', 'DISPLAY-WIDGET-user-text'],
    ]);
    const fields = Object.fromEntries(sections.flatMap((s) => s.fields.map((f) => [f.name, f.initial])));
    expect(fields).toMatchObject({
      '_global-globalUserText': 'Live',
      '_screen-showElapsedTime': true,
      'c1-fontSize': 26,
      'c1-rowHeight': 90,
      'u2-columnCount': 1,
    });
    expect(Object.keys(fields)).not.toContain('u1-globalUserText');
    const values = collectControlValues(sections.slice(0, 3), { '_global-globalUserText': 'x', 'c1-fontSize': '31' });
    expect(values['_global']).toEqual({ globalUserText: 'x' });
    expect(values['c1']['fontSize']).toBe(31);
    expect(collectControlValues([], {})).toEqual({});
  });
});

describe('configuration upload', () => {
  it.each([
    ['not JSON', '{screens', /JSON/],
    ['missing keys', JSON.stringify({ _id: 'x', screens: [] }), 'Missing properties in config: themes, _attachments'],
    [
      'screens that are no list',
      JSON.stringify({ ...CONFIG, screens: {} }),
      'Invalid display configuration: "screens" is not a list',
    ],
    [
      'themes that are no list',
      JSON.stringify({ ...CONFIG, themes: 'x' }),
      'Invalid display configuration: "themes" is not a list',
    ],
    [
      'a screen without a grid',
      JSON.stringify({ ...CONFIG, screens: [{ _id: 'a', name: 'a', widgets: [], fontSize: 2 }] }),
      'Missing properties in config: gridConfig',
    ],
    [
      'a theme without colours',
      JSON.stringify({ ...CONFIG, themes: [{ _id: 'a', name: 'a', dark: true }] }),
      'Missing properties in config: colors',
    ],
  ])('refuses %s', (_, text, message) => {
    const validator = TestBed.inject(DisplayConfigService);
    expect(() => readUploadedDisplayConfig(text, validator)).toThrow(message);
  });

  it("gives the standalone editor's output, which has no id, the shipped id", () => {
    const { _id: _ignored, ...withoutId } = CONFIG;
    const config = readUploadedDisplayConfig(JSON.stringify(withoutId), TestBed.inject(DisplayConfigService));
    expect(config._id).toBe('zel-display-config');
    expect(config.screens).toHaveLength(2);
  });
});

describe('display window and mirror', () => {
  let tournament: EngineTournament;

  afterEach(() => tournament?.destroy());

  async function runningTournament(id = 'zel:mirror') {
    tournament = await new EngineTournament(id, true).create();
    await tournament.startDiscipline('Open', 'swiss', 4);
    // the set-up as one transaction: the snapshot continues from it
    tournament.persistence.createTransaction();
    return tournament;
  }
  const dump = (t: EngineTournament) => t.persistence.dump('3.0.0', 'table_soccer');

  it(
    'catches up: configuration first, then the snapshot, then every new transaction with its standings',
    { timeout: 30_000 },
    async () => {
      const t = await runningTournament();
      const { master } = masterWindow();
      master.fullTournamentUpdateRequestedSubject.subscribe(() =>
        master.sendFullTournamentUpdate(t.tournamentId, dump(t)),
      );
      const display = displayWindow();
      display.sync.init(display.adapter);
      await vi.waitFor(() => expect(display.mirror.tournamentId).toBe(t.tournamentId), { timeout: 10_000 });
      expect(display.screens.listScreens().map((s) => s._id)).toEqual(['default', 'matches']);
      expect(hub.sent('display')).toEqual(['display_hello']);
      const groupId = t.reader.groupsByTournament(t.tournamentId)[0]._id;
      const match = t.reader.matchesByRound(t.reader.roundIdsByGroup(groupId)[0])[0];
      t.persistence.prepareTransaction('SAVE_RESULT');
      await t.manager.saveMatchResult(match._id, [[[7, 3]]], true);
      const [transaction] = t.persistence.createTransaction();
      master.sendTournamentUpdate(t.tournamentId, [transaction]);
      await vi.waitFor(() => expect(display.mirror.reader.matchById(match._id).state).toBe('played'), {
        timeout: 10_000,
      });
      const standings = display.mirror.reader.standingsByGroup(groupId);
      expect(standings.find((row) => row.entryId === match.entryIds[match.winner ?? 0])?.points ?? 0).toBeGreaterThan(
        0,
      );
    },
  );

  it(
    'applies a transaction it gets twice once, ignores another tournament and asks once for the whole tournament after a gap',
    { timeout: 30_000 },
    async () => {
      const t = await runningTournament();
      const display = displayWindow();
      display.sync.init(display.adapter);
      display.mirror.loadDump(dump(t));
      const before = display.mirror.lastTransactionNumber;
      const names = ['Renamed', 'Again', 'Third'];
      const transactions = [];
      for (const name of names) {
        t.persistence.prepareTransaction('UPDATE_TOURNAMENT');
        await t.manager.updateTournament({ name });
        transactions.push(...t.persistence.createTransaction());
      }
      await display.mirror.handleNewTransactions([transactions[0]]);
      await display.mirror.handleNewTransactions([transactions[0]]);
      expect(display.mirror.lastTransactionNumber).toBe(before + 1);
      const warn = vi.spyOn(AppLogger.get('DisplayTournamentService'), 'warn');
      await display.mirror.handleNewTransactions([{ ...transactions[1], tournamentId: 'zel:other' }]);
      expect(warn).toHaveBeenCalledWith('Received transaction for different tournament', 'zel:other', t.tournamentId);
      expect(display.mirror.lastTransactionNumber).toBe(before + 1);
      // a gap: the third without the second, twice, over the channel
      const error = vi.spyOn(AppLogger.get('SyncApiService'), 'error');
      hub.post({
        name: 'master_new_tournament_transactions',
        data: { tournamentId: t.tournamentId, transactions: [transactions[2]] },
      });
      hub.post({
        name: 'master_new_tournament_transactions',
        data: { tournamentId: t.tournamentId, transactions: [transactions[2]] },
      });
      await vi.waitFor(() => expect(error).toHaveBeenCalledTimes(2));
      expect(display.mirror.lastTransactionNumber).toBe(before + 1);
      expect(hub.sent('display').filter((n) => n === 'display_request_full_tournament')).toHaveLength(1);
      expect(display.mirror.reader.tournamentById(t.tournamentId).name).toBe('Renamed');
    },
  );

  it(
    "follows a court's new match as soon as the transaction is in, without waiting for the court's quiet time",
    { timeout: 30_000 },
    async () => {
      const t = await runningTournament();
      const groupId = t.reader.groupsByTournament(t.tournamentId)[0]._id;
      const [first, second] = t.reader.matchesByRound(t.reader.roundIdsByGroup(groupId)[0]);
      t.persistence.prepareTransaction('ADD_COURTS');
      const [court] = await t.manager.addCourts(1);
      await t.manager.assignMatch(first._id, court._id);
      t.persistence.createTransaction();
      const display = displayWindow();
      display.mirror.loadDump(dump(t));
      const seen: Array<string | null> = [];
      const subscription = display.mirror.streams
        .activeMatchByCourt(t.tournamentId, court._id)
        .subscribe((active) => seen.push(active?.matchId ?? null));
      try {
        expect(seen).toEqual([first._id]);
        t.persistence.prepareTransaction('ASSIGN_MATCH');
        await t.manager.assignMatch(second._id, court._id);
        const transactions = t.persistence.createTransaction();
        await display.mirror.handleNewTransactions(transactions);
        // the same task: no timer has run since
        expect(seen).toEqual([first._id, second._id]);
      } finally {
        subscription.unsubscribe();
      }
    },
  );

  it(
    'reloads the mirror of the same tournament in place and replaces it for another one',
    { timeout: 30_000 },
    async () => {
      const first = await runningTournament('zel:first');
      const display = displayWindow();
      display.mirror.loadDump(dump(first));
      const destroyed: string[] = [];
      display.mirror.tournamentDestroyed$.subscribe((id) => destroyed.push(id));
      const reader = display.mirror.reader;
      first.persistence.prepareTransaction('UPDATE_TOURNAMENT');
      await first.manager.updateTournament({ name: 'Reloaded' });
      first.persistence.createTransaction();
      display.mirror.loadDump(dump(first));
      expect(display.mirror.reader).toBe(reader);
      expect(reader.tournamentById('zel:first').name).toBe('Reloaded');
      const second = await new EngineTournament('zel:second', true).create();
      try {
        display.mirror.loadDump(second.persistence.dump('3.0.0', 'table_soccer'));
        expect(destroyed).toEqual(['zel:first']);
        expect(display.mirror.reader).not.toBe(reader);
        // the replaced store's handle is gone
        expect(() => reader.tournamentById('zel:first')).toThrow();
        display.mirror.destroy();
        expect(display.mirror.tournamentId).toBe('');
        expect(() => display.mirror.reader).toThrow('Tournament Service not Initialized');
      } finally {
        second.destroy();
      }
    },
  );

  it('keeps its id and last state across a reload of the window', async () => {
    const display = displayWindow();
    display.sync.init(display.adapter);
    hub.post({
      name: 'master_options_change',
      data: { displayId: null, state: { screenId: 'matches', themeId: 'dark', displayWidgetControlValues: {} } },
    });
    await vi.waitFor(() => expect(display.sync.currentState?.screenId).toBe('matches'));
    const id = display.sync.displayId;
    expect(id).toMatch(/^[A-Za-z0-9_-]{8}$/);
    display.sync.destroy();
    expect(hub.sent('display').at(-1)).toBe('display_bye');
    const reloaded = displayWindow('reloaded');
    expect(reloaded.sync.displayId).toBe(id);
    expect(reloaded.sync.currentState?.screenId).toBe('matches');
    reloaded.sync.init(reloaded.adapter);
    expect(hub.log.at(-1)!.message).toMatchObject({
      name: 'display_hello',
      data: { displayId: id, state: { screenId: 'matches' } },
    });
  });
});
