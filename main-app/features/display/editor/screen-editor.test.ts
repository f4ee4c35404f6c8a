import { TestBed, type ComponentFixture } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  AppConfigService,
  provideDisplayConfig,
  DEFAULT_DARK_THEME,
  STANDARD_GRID,
  type DisplayTheme,
  type ScreenConfig,
  type WidgetConfig,
  type ZelDisplayConfig,
} from '../../../shell';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { WidgetRegistry } from '../screen/widget-registry';
import type { WidgetDefinition } from '../widgets/widget-options';
import { ConfirmDialogComponent } from './confirm-dialog.component';
import type { EditorSaveEvent } from './editor-events';
import { EditThemeDialogComponent, THEME_DIALOG_RESET } from './theme-modal.component';
import { ScreenEditorComponent, addableDefinitions, newWidget } from './screen-editor.component';
import { WidgetSettingsDialogComponent } from './widget-settings-dialog.component';

const widget = (id: string, type: string, place: Partial<WidgetConfig> = {}): WidgetConfig => ({
  _id: id,
  type,
  x: 0,
  y: 0,
  cols: 4,
  rows: 2,
  options: {},
  ...place,
});
const screen = (id: string, widgets: WidgetConfig[] = []): ScreenConfig => ({
  _id: id,
  name: 'Screen ' + id,
  gridConfig: STANDARD_GRID,
  fontSize: 20,
  widgets,
});
const LIGHT: DisplayTheme = {
  ...DEFAULT_DARK_THEME,
  _id: 'light',
  name: 'light',
  dark: false,
  colors: { ...DEFAULT_DARK_THEME.colors, background: '#fafafa' },
};
const SHIPPED: ZelDisplayConfig = {
  _id: 'zel-display-config',
  screens: [screen('a')],
  themes: [DEFAULT_DARK_THEME, LIGHT],
  _attachments: {},
};

let fixture: ComponentFixture<ScreenEditorComponent>;
let editor: ScreenEditorComponent;
let events: EditorSaveEvent[];
let changed: string[];
let resets: string[];

beforeEach(() => {
  TestBed.configureTestingModule({
    providers: [
      ...provideKitTesting(),
      provideDisplayConfig(SHIPPED),
      { provide: AppConfigService, useValue: { getLiveResultsUrl: () => 'https://live.example/ts' } },
    ],
  });
  useKitTexts();
  fixture = TestBed.createComponent(ScreenEditorComponent);
  editor = fixture.componentInstance;
  events = [];
  changed = [];
  resets = [];
  editor.saveScreens.subscribe((e) => events.push(structuredClone(e)));
  editor.themeChanged.subscribe((id) => changed.push(id));
  editor.resetTheme.subscribe((id) => resets.push(id));
});

afterEach(() => {
  TestBed.inject(MatDialog).closeAll();
  vi.restoreAllMocks();
});

async function give(screens: ScreenConfig[] | null, themes: DisplayTheme[] | null = [DEFAULT_DARK_THEME, LIGHT]) {
  fixture.componentRef.setInput('screens', screens);
  fixture.componentRef.setInput('themes', themes);
  await fixture.whenStable();
}

const bar = () => (fixture.nativeElement as HTMLElement).querySelector('[data-testid="editor-bar"]');
const openDialog = <T>() => TestBed.inject(MatDialog).openDialogs.at(-1)!.componentInstance as T;

describe('screen editor: taking inputs', () => {
  it.each([
    ['no "overview": the first screen', [screen('a'), screen('b')], 'a'],
    ['"overview" when there is one', [screen('a'), screen('overview')], 'overview'],
  ])('opens on %s', async (_, screens, expected) => {
    await give(screens);
    expect(editor.selectedScreenId()).toBe(expected);
    expect(changed).toEqual(['dark']);
    expect(bar()).not.toBeNull();
  });

  it('waits for both lists, ignores empty ones and keeps its selections when lists come again', async () => {
    await give(null, null);
    expect(bar()).toBeNull();
    await give([screen('a'), screen('b')], []);
    expect(bar()).toBeNull();
    await give([screen('a'), screen('b')]);
    editor.selectedScreenId.set('b');
    editor.selectedThemeId.set('light');
    // after a save the containing editor sends new lists: the screen stays, the theme is re-applied
    await give([screen('a'), { ...screen('b'), name: 'renamed' }], [DEFAULT_DARK_THEME, LIGHT]);
    expect(editor.selectedScreen()?.name).toBe('renamed');
    expect(changed).toEqual(['dark', 'light']);
    await give([], []);
    expect(editor.screensCopy()?.length).toBe(2);
    // a list without the shown screen and theme: the first ones
    await give([screen('c')], [LIGHT]);
    expect([editor.selectedScreenId(), editor.selectedThemeId()]).toEqual(['c', 'light']);
  });

  it('lists the drawable types, then the result page QR code, and previews with the results address', async () => {
    await give([screen('a')]);
    const registry = TestBed.inject(WidgetRegistry);
    expect(addableDefinitions(registry.getAll()).map((d) => d.name)).toEqual([
      'Current Matches',
      'Upcoming Matches',
      'Elimination Tree',
      'Registrations',
      'Standings Table',
      'Image',
      'Text',
      'User Text',
      'QR Code',
      'Snow',
      'Result Page QR Code',
    ]);
    expect(Object.keys(registry.definitionMap())).toHaveLength(13);
    expect((editor as unknown as { generalConfig: { resultPageUrl: string } }).generalConfig.resultPageUrl).toBe(
      'https://live.example/ts/',
    );
  });
});

describe('screen editor: font size', () => {
  const typeFontSize = async (text: string) => {
    const field = (fixture.nativeElement as HTMLElement).querySelector<HTMLInputElement>(
      '[data-testid="editor-font-size"]',
    )!;
    field.value = text;
    field.dispatchEvent(new Event('input'));
    await fixture.whenStable();
  };

  it.each([
    ['takes a size in range', '31', 31],
    ['takes the largest size', '500', 500],
    ['ignores an empty field', '', 20],
    ['ignores zero', '0', 20],
    ['ignores a size above the largest', '501', 20],
  ])('font size field: %s', async (_, text, expected) => {
    await give([screen('a'), screen('b')]);
    await typeFontSize(text);
    expect(editor.selectedScreen()?.fontSize).toBe(expected);
    expect(editor.screensCopy()?.find((s) => s._id === 'b')?.fontSize).toBe(20);
  });
});

describe('screen editor: widgets', () => {
  const textDefinition: WidgetDefinition = {
    id: 'text',
    name: 'Text',
    options: [
      { type: 'textarea', property: 'content', translationKey: 'TEXT_CONTENT', default: 'Hi' },
      { type: 'fontSize', property: 'fontSize', translationKey: 'FONT_SIZE', default: 24 },
    ],
  };

  it.each([
    ['every default', textDefinition, { content: 'Hi', fontSize: 24 }],
    ['no options for a type without any', { id: 'tournament-name', name: 'Tournament Name' }, undefined],
  ])('makes a new widget with %s', (_, definition, options) => {
    const made = newWidget(definition);
    expect(made._id).toMatch(/^[A-Za-z0-9_-]{7}$/);
    expect(made).toEqual({
      _id: made._id,
      cols: 1,
      rows: 1,
      x: 0,
      y: 0,
      type: definition.id,
      ...(options ? { options } : {}),
    });
    expect('options' in made).toBe(!!options);
  });

  it('adds, changes and removes widgets in the working copy; only "save" reports them', async () => {
    const given = [screen('a', [widget('w1', 'text', { x: 5 })]), screen('b')];
    await give(given);
    const added = editor.addWidget(textDefinition)!;
    editor.updateWidgetConfig('w1', { content: 'New' });
    editor.removeWidget(widget('w1', 'text'));
    expect(editor.selectedScreen()?.widgets.map((w) => w._id)).toEqual([added._id]);
    editor.addWidget(textDefinition);
    editor.updateWidgetConfig(added._id, { fontSize: 40 });
    expect(events).toEqual([]);
    expect(given[0].widgets.map((w) => w._id)).toEqual(['w1']);
    (fixture.nativeElement as HTMLElement).querySelector<HTMLElement>('[data-testid="editor-save"] button')!.click();
    expect(events).toHaveLength(1);
    const [saved] = events;
    expect(saved.source).toBe('screen');
    expect(saved.currentScreenId).toBe('a');
    expect(saved.currentThemeId).toBe('dark');
    expect(saved.screens.map((s) => s._id)).toEqual(['a', 'b']);
    expect(saved.screens[0].widgets).toHaveLength(2);
    // settings replace the options whole
    expect(saved.screens[0].widgets[0].options).toEqual({ fontSize: 40 });
    expect(saved.themes.map((t) => t._id)).toEqual(['dark', 'light']);
  });

  it('takes the settings dialog values as the options; a cancelled dialog changes nothing', async () => {
    await give([screen('a', [widget('w1', 'qr-code', { options: { qrContent: 'x', extra: 1 } })])]);
    const w1 = editor.selectedScreen()!.widgets[0];
    editor.openSettings(w1);
    await fixture.whenStable();
    openDialog<WidgetSettingsDialogComponent>().form.controls['qrContent'].setValue('https://example.org');
    openDialog<WidgetSettingsDialogComponent>().save();
    await vi.waitFor(() =>
      expect(editor.selectedScreen()!.widgets[0].options).toEqual({
        qrContent: 'https://example.org',
        color: 'default',
      }),
    );
    editor.openSettings(editor.selectedScreen()!.widgets[0]);
    await fixture.whenStable();
    TestBed.inject(MatDialog).openDialogs[0].close();
    await fixture.whenStable();
    expect(editor.selectedScreen()!.widgets[0].options).toEqual({ qrContent: 'https://example.org', color: 'default' });
  });
});

describe('screen editor: themes', () => {
  it('saves new colours at once and asks before a reset', async () => {
    await give([screen('a')]);
    editor.editTheme();
    await fixture.whenStable();
    const dialog = TestBed.inject(MatDialog).openDialogs[0];
    expect(dialog.componentInstance).toBeInstanceOf(EditThemeDialogComponent);
    dialog.close({ ...DEFAULT_DARK_THEME, colors: { ...DEFAULT_DARK_THEME.colors, primary: '#112233' } });
    await vi.waitFor(() => expect(events).toHaveLength(1));
    expect(events[0]).toMatchObject({ source: 'theme', currentThemeId: 'dark', currentScreenId: 'a' });
    expect(events[0].themes[0].colors.primary).toBe('#112233');
    expect(editor.selectedTheme()?.colors.primary).toBe('#112233');

    for (const answer of [false, true]) {
      editor.editTheme();
      await fixture.whenStable();
      TestBed.inject(MatDialog).openDialogs.at(-1)!.close(THEME_DIALOG_RESET);
      await vi.waitFor(() =>
        expect(TestBed.inject(MatDialog).openDialogs.at(-1)?.componentInstance).toBeInstanceOf(ConfirmDialogComponent),
      );
      const confirm = document.querySelector('[data-testid="confirm-message"]');
      expect(confirm?.textContent).toBe('Are you sure?');
      document.querySelector<HTMLElement>(`[data-testid="confirm-${answer ? 'yes' : 'no'}"] button`)!.click();
      await vi.waitFor(() => expect(TestBed.inject(MatDialog).openDialogs).toHaveLength(0));
      // "No" keeps the edited colours
      expect(resets).toEqual(answer ? ['dark'] : []);
      expect(editor.selectedTheme()?.colors.primary).toBe('#112233');
    }
  });
});
