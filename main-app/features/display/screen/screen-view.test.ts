import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';

import { loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import {
  AppConfigService,
  DEFAULT_DARK_THEME,
  DEFAULT_SCREEN,
  type ScreenConfig,
  type WidgetConfig,
} from '../../../shell';
import { TournamentServiceBase } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { EngineTournament, tournamentServiceOf } from '../testing/tree-fixtures';
import {
  getWidgetControlValue,
  resolveWidgetOptions,
  type WidgetDefinition,
  type WidgetOptionDefinition,
} from '../widgets/widget-options';
import { previewScale, ResponsivePreviewComponent } from './responsive-preview.component';
import { ScreenViewComponent, gridSize, widgetPlacement } from './screen-view.component';
import { RESULT_PAGE_QR_CODE_WIDGET, WidgetRegistry } from './widget-registry';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const widget = (id: string, type: string, options: Record<string, unknown> = {}, place = {}): WidgetConfig => ({
  _id: id,
  type,
  x: 0,
  y: 0,
  cols: 4,
  rows: 2,
  options,
  ...place,
});

const definition: WidgetDefinition = {
  id: 'sample',
  name: 'Sample',
  options: [
    { type: 'checkbox', property: 'flag', translationKey: 'F', default: true, remoteControl: true },
    { type: 'number', property: 'size', translationKey: 'S', default: 20, remoteControl: true },
    { type: 'text', property: 'label', translationKey: 'L', default: 'x' },
    { type: 'checkbox', property: 'wide', translationKey: 'W', default: false, remoteControl: true, screenWide: true },
    { type: 'textarea', property: 'note', translationKey: 'N', default: '', remoteControl: true, global: true },
  ],
};

describe('resolving widget options', () => {
  it.each([
    [
      'stored false and 0 win over true and 20',
      { flag: false, size: 0, label: '' },
      {},
      { flag: false, size: 0, label: '' },
    ],
    ['a number stored as "30" arrives as 30', { size: '30' }, {}, { size: 30 }],
    [
      'the widget override wins over the stored value',
      { size: 10 },
      { w1: { size: 44, flag: false } },
      { size: 44, flag: false },
    ],
    ['an override for another widget has no effect', { size: 10 }, { w2: { size: 44 } }, { size: 10 }],
    ['null and undefined take the default', { size: null, flag: undefined }, {}, { size: 20, flag: true }],
    [
      'screen-wide and global options ignore the stored value',
      { wide: true, note: 'stored' },
      {},
      { wide: false, note: '' },
    ],
    [
      'screen-wide and global options take _screen and _global',
      { wide: false, note: 'stored' },
      { _screen: { wide: true }, _global: { note: 'hello' }, w1: { wide: false, note: 'no' } },
      { wide: true, note: 'hello' },
    ],
  ])('%s', (_, stored, controls, expected) => {
    const resolved = resolveWidgetOptions(definition, widget('w1', 'sample', stored), controls);
    expect(resolved.options).toMatchObject(expected);
    expect(Object.keys(resolved.options).sort()).toEqual(['flag', 'label', 'note', 'size', 'wide']);
    expect(resolved._id).toBe('w1');
  });

  it('reads one control value, with the fallback before the default', () => {
    const size = definition.options![1] as WidgetOptionDefinition;
    expect(getWidgetControlValue({ w1: { size: '12' } }, 'w1', 'size', size)).toBe(12);
    expect(getWidgetControlValue({}, 'w1', 'size', size, 40)).toBe(40);
    expect(getWidgetControlValue(undefined, 'w1', 'size', size)).toBe(20);
  });
});

describe('widget registry', () => {
  it('lists the twelve types in order and keeps the result page QR code apart', () => {
    TestBed.configureTestingModule({
      providers: [{ provide: AppConfigService, useValue: { getLiveResultsUrl: () => 'https://live.example/ts' } }],
    });
    const registry = TestBed.inject(WidgetRegistry);
    expect(registry.getAll().map((d) => d.id)).toEqual([
      'tournament-name',
      'current-matches',
      'next-matches',
      'prev-matches',
      'elimination-tree',
      'registration-list',
      'standings-table',
      'image',
      'text',
      'user-text',
      'qr-code',
      'snow',
    ]);
    expect(registry.getById('result-page-qr-code')).toBe(RESULT_PAGE_QR_CODE_WIDGET);
    expect(registry.getById('prev-matches')?.options).toBeUndefined();
    expect(registry.getById('nothing')).toBeUndefined();
    expect(registry.getById('qr-code')?.options?.[0].default).toBe('https://live.example/ts');
  });
});

describe('grid layout', () => {
  it.each([
    [
      'in the grid',
      widget('a', 'text', {}, { x: 2, y: 3, cols: 4, rows: 2, layerIndex: 2 }),
      24,
      14,
      ['3 / span 4', '4 / span 2', 2],
    ],
    [
      'layer 1 when absent, at most 3',
      widget('b', 'text', {}, { layerIndex: 7 }),
      24,
      14,
      ['1 / span 4', '1 / span 2', 3],
    ],
    [
      'cut at the grid edge',
      widget('c', 'text', {}, { x: 10, y: 0, cols: 6 }),
      12,
      14,
      ['11 / span 2', '1 / span 2', 1],
    ],
  ])('a widget %s', (_, w, columns, rows, [column, row, layer]) => {
    expect(widgetPlacement(w, columns, rows)).toEqual({ column, row, layer });
  });

  it('takes the grid size from the screen, 24 x 14 without one', () => {
    expect(gridSize(undefined)).toEqual({ columns: 24, rows: 14 });
    expect(gridSize({ ...DEFAULT_SCREEN, gridConfig: { minCols: 12, maxCols: 12, minRows: 6, maxRows: 6 } })).toEqual({
      columns: 12,
      rows: 6,
    });
  });

  it.each([
    [960, 540, 0.5],
    [1920, 1080, 1],
    [3840, 2160, 1],
    [960, 200, 200 / 1080],
  ])('a preview box of %i x %i draws 1920 x 1080 at %f', (w, h, scale) => {
    expect(previewScale(w, h, 1920, 1080)).toBeCloseTo(scale, 6);
  });
});

describe('screen view', () => {
  let tournament: EngineTournament | undefined;
  let service: ReturnType<typeof tournamentServiceOf> | undefined;

  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
    service = tournament = undefined;
  });

  async function render(screen: ScreenConfig, inputs: Record<string, unknown> = {}) {
    tournament = await new EngineTournament('zel:screen', true).create();
    service = tournamentServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: TournamentServiceBase, useValue: service },
        { provide: AppConfigService, useValue: { getLiveResultsUrl: () => 'https://live.example/ts' } },
      ],
    });
    useKitTexts();
    const fixture = TestBed.createComponent(ScreenViewComponent);
    fixture.componentRef.setInput('screenConfig', screen);
    for (const [name, value] of Object.entries(inputs)) fixture.componentRef.setInput(name, value);
    await fixture.whenStable();
    return fixture;
  }

  const screen = (widgets: WidgetConfig[], columns = 24): ScreenConfig => ({
    _id: 's1',
    name: 'S',
    fontSize: 18,
    gridConfig: { minCols: columns, maxCols: columns, minRows: 14, maxRows: 14 },
    widgets,
  });

  it('shows the notice in the cells of an unknown type and draws the other widgets', async () => {
    const fixture = await render(
      screen([
        widget('t1', 'text', { content: 'Hello', fitMode: 'fixed' }),
        widget('u1', 'tournament-name', {}, { x: 4 }),
        widget('u2', 'made-up'),
      ]),
    );
    const root = fixture.nativeElement as HTMLElement;
    const notices = Array.from(root.querySelectorAll('[data-testid="unknown-widget"]')).map((n) =>
      n.textContent?.trim(),
    );
    expect(notices).toEqual([
      'No component registered for widget type "tournament-name"',
      'No component registered for widget type "made-up"',
    ]);
    expect(root.querySelector('[data-widget-id="t1"] .text')?.textContent).toBe('Hello');
    const grid = root.querySelector<HTMLElement>('[data-testid="screen-grid"]')!;
    expect(grid.style.fontSize).toBe('18px');
    expect(grid.style.gap).toBe('24px');
    expect(root.querySelector<HTMLElement>('[data-widget-id="u1"]')!.style.gridColumn).toBe('5 / span 4');
  });

  it('lays a 12-column screen out on 12 columns and writes the theme colours', async () => {
    const fixture = await render(screen([widget('t1', 'text')], 12), {
      theme: { ...DEFAULT_DARK_THEME, colors: { ...DEFAULT_DARK_THEME.colors, primary: '#123456' } },
    });
    const grid = (fixture.nativeElement as HTMLElement).querySelector<HTMLElement>('[data-testid="screen-grid"]')!;
    expect(grid.style.gridTemplateColumns).toBe('repeat(12, minmax(0, 1fr))');
    const root = document.documentElement.style;
    expect(root.getPropertyValue('--color-external-primary')).toBe('#123456');
    expect(root.getPropertyValue('--color-external-active-match')).toBe('#123456');
    expect(root.getPropertyValue('--color-external-background')).toBe(DEFAULT_DARK_THEME.colors.background);
  });

  it('wraps widgets in edit mode; the actions raise their events and never reach the grid', async () => {
    const text = widget('t1', 'text');
    const unknown = widget('u1', 'made-up', {}, { x: 5 });
    const fixture = await render(screen([text, unknown]), {
      editMode: true,
      definitionMap: { text: { id: 'text', name: 'Text', options: [{ type: 'text', property: 'content' }] } },
    });
    const view = fixture.componentInstance;
    const events: string[] = [];
    view.removeWidgetClicked.subscribe((w) => events.push('remove ' + w._id));
    view.settingsClicked.subscribe((w) => events.push('settings ' + w._id));
    view.doubleClicked.subscribe(() => events.push('double'));
    const root = fixture.nativeElement as HTMLElement;
    const item = (id: string) => root.querySelector(`[data-widget-id="${id}"]`)!;
    expect(item('t1').querySelector('[data-testid="widget-settings"]')).not.toBeNull();
    expect(item('u1').querySelector('[data-testid="widget-settings"]')).toBeNull();
    item('t1').querySelector<HTMLElement>('[data-testid="widget-settings"]')!.click();
    item('u1').querySelector<HTMLElement>('[data-testid="widget-delete"]')!.click();
    const grid = root.querySelector('[data-testid="screen-grid"]')!;
    let reached = 0;
    grid.addEventListener('click', () => reached++);
    item('t1').querySelector<HTMLElement>('[data-testid="widget-delete"]')!.click();
    grid.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    expect(events).toEqual(['settings t1', 'remove u1', 'remove t1', 'double']);
    expect(reached).toBe(0);
  });

  it('draws its content at 1920 x 1080 scaled to a 960 px box', async () => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    const fixture = TestBed.createComponent(ResponsivePreviewComponent);
    const host = fixture.nativeElement as HTMLElement;
    host.getBoundingClientRect = () => ({ width: 960, height: 540 }) as DOMRect;
    const scales: number[] = [];
    fixture.componentInstance.scaleChanged.subscribe((s) => scales.push(s));
    await fixture.whenStable();
    fixture.componentInstance.measure();
    expect(scales).toEqual([0.5]);
    expect(host.querySelector<HTMLElement>('.stage')!.style.width).toBe('1920px');
  });
});
