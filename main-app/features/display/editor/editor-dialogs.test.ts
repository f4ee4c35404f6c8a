import { type Type } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialog, MatDialogRef } from '@angular/material/dialog';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger } from '@zel/engine';
import {
  AppConfigService,
  provideDisplayConfig,
  DEFAULT_DARK_THEME,
  MediaLibraryService,
  type DisplayTheme,
  type WidgetConfig,
  type ZelDisplayConfig,
} from '../../../shell';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import type { WidgetDefinition } from '../widgets/widget-options';
import { ImageInputComponent } from './image-input.component';
import { MediaLibraryComponent } from './media-library.component';
import { EditThemeDialogComponent, THEME_DIALOG_RESET } from './theme-modal.component';
import { WidgetSettingsDialogComponent } from './widget-settings-dialog.component';

const LIGHT: DisplayTheme = {
  _id: 'light',
  name: 'light',
  dark: false,
  colors: { ...DEFAULT_DARK_THEME.colors, background: '#fafafa', text: '#000000' },
};
const SHIPPED: ZelDisplayConfig = {
  _id: 'zel-display-config',
  screens: [],
  themes: [DEFAULT_DARK_THEME, LIGHT],
  _attachments: {},
};
const COLOR_NAMES = Object.keys(DEFAULT_DARK_THEME.colors);

let closed: unknown[];
let dialogData: unknown;

/** A dialog component as the dialog service would open it with `data`; what it closes with lands in `closed`. */
function mount<T>(component: Type<T>, data: unknown) {
  dialogData = data;
  const fixture = TestBed.createComponent(component);
  fixture.detectChanges();
  return { fixture, root: fixture.nativeElement as HTMLElement, component: fixture.componentInstance };
}

beforeEach(() => {
  closed = [];
  TestBed.configureTestingModule({
    providers: [
      ...provideKitTesting(),
      provideDisplayConfig(SHIPPED),
      { provide: AppConfigService, useValue: { getLiveResultsUrl: () => 'https://live.example/ts' } },
      { provide: MAT_DIALOG_DATA, useFactory: () => dialogData },
      { provide: MatDialogRef, useFactory: () => ({ close: (value?: unknown) => closed.push(value) }) },
    ],
  });
  useKitTexts({ en: { FONT_SIZE: 'Font Size', TEXT_CONTENT: 'Text' } });
});

afterEach(() => {
  TestBed.inject(MatDialog).closeAll();
  vi.restoreAllMocks();
});

describe('theme dialog', () => {
  const fields = (root: HTMLElement) =>
    Array.from(root.querySelectorAll<HTMLInputElement>('[data-color] input'), (input) => [
      input.closest<HTMLElement>('[data-color]')!.dataset['color'],
      input.value,
    ]);
  const clickSave = (root: HTMLElement) =>
    root.querySelector<HTMLElement>('[data-testid="theme-save"] button')!.click();

  it('opens every colour of the shipped theme; an invalid colour becomes "#000" with a warning', () => {
    const warn = vi.spyOn(AppLogger.get('EditThemeDialogComponent'), 'warn');
    const { primary: _dropped, ...rest } = LIGHT.colors;
    const theme = { ...LIGHT, colors: { ...rest, secondary: 'red' } } as DisplayTheme;
    const { root } = mount(EditThemeDialogComponent, theme);
    expect(fields(root)).toEqual(
      COLOR_NAMES.map((name) => [
        name,
        name === 'secondary' ? '#000' : name === 'primary' ? LIGHT.colors.primary : theme.colors[name as 'text'],
      ]),
    );
    expect(warn).toHaveBeenCalledWith('Invalid color for secondary: red');
  });

  it('edits an unknown theme against the first shipped theme', () => {
    const theme = { _id: 'xyz1234', name: 'Mine', dark: true, colors: { primary: '#123' } } as unknown as DisplayTheme;
    const { root } = mount(EditThemeDialogComponent, theme);
    expect(fields(root).map(([name]) => name)).toEqual(COLOR_NAMES);
    expect(fields(root)[0]).toEqual(['primary', '#123']);
    expect(fields(root)[2]).toEqual(['background', DEFAULT_DARK_THEME.colors.background]);
  });

  it('saves the non-empty fields as the colours, keeps the other fields, and refuses broken colours', async () => {
    const { root, component, fixture } = mount(EditThemeDialogComponent, LIGHT);
    component.form.controls['headline'].setValue('');
    component.form.controls['primary'].setValue('#ABCDEF');
    component.form.controls['text'].setValue('blue');
    await fixture.whenStable();
    expect(root.querySelector('[data-testid="theme-save"] button')!.hasAttribute('disabled')).toBe(true);
    clickSave(root);
    expect(closed).toEqual([]);
    component.form.controls['text'].setValue('#AbC');
    await fixture.whenStable();
    clickSave(root);
    const { headline: _gone, ...kept } = LIGHT.colors;
    expect(closed).toEqual([{ ...LIGHT, colors: { ...kept, primary: '#ABCDEF', text: '#AbC' } }]);
    expect(Object.keys((closed[0] as DisplayTheme).colors)).not.toContain('headline');
  });

  it.each([
    ['reset', THEME_DIALOG_RESET],
    ['cancel', undefined],
  ])('closes with %s', (button, result) => {
    const { root } = mount(EditThemeDialogComponent, LIGHT);
    root.querySelector<HTMLElement>(`[data-testid="theme-${button}"] button`)!.click();
    expect(closed).toEqual([result]);
  });
});

describe('media library', () => {
  const png = (name: string, bytes = 'png') => new File([bytes], name, { type: 'image/png' });
  const names = (root: HTMLElement) =>
    Array.from(root.querySelectorAll<HTMLElement>('[data-name]'), (tile) => tile.dataset['name']);

  it('shows the images in order; a tile closes with its name, delete keeps the dialog open', async () => {
    const media = TestBed.inject(MediaLibraryService);
    media.init({
      'b.png': { content_type: 'image/png', data: 'AAAA' },
      'a.svg': { content_type: 'image/svg+xml', data: 'BBBB' },
    });
    const { root, fixture } = mount(MediaLibraryComponent, null);
    expect(names(root)).toEqual(['b.png', 'a.svg']);
    expect(root.querySelector('[data-name="a.svg"] img')?.getAttribute('src')).toBe('data:image/svg+xml;base64,BBBB');
    root.querySelector<HTMLElement>('[data-name="b.png"] [data-testid="media-delete"]')!.click();
    await fixture.whenStable();
    expect(names(root)).toEqual(['a.svg']);
    expect(closed).toEqual([]);
    root.querySelector<HTMLElement>('[data-name="a.svg"]')!.click();
    expect(closed).toEqual(['a.svg']);
  });

  it('adds several images at once, replaces one of the same name and leaves out what is no image', async () => {
    const media = TestBed.inject(MediaLibraryService);
    media.init({ 'logo.png': { content_type: 'image/png', data: 'old' } });
    const warn = vi.spyOn(AppLogger.get('MediaLibraryComponent'), 'warn');
    const { component, root, fixture } = mount(MediaLibraryComponent, null);
    await component.addFiles([
      png('logo.png', 'new'),
      png('extra.png'),
      new File(['<p>'], 'page.html', { type: 'text/html' }),
    ]);
    await fixture.whenStable();
    expect(names(root)).toEqual(['logo.png', 'extra.png']);
    expect(media.getAttachment('logo.png')).toEqual({ content_type: 'image/png', data: btoa('new') });
    expect(warn).toHaveBeenCalledWith('Not an image, left out: page.html');
    expect(root.querySelector<HTMLInputElement>('[data-testid="media-file"]')?.multiple).toBe(true);
  });

  it('shows an empty grid without images', () => {
    TestBed.inject(MediaLibraryService).init({});
    const { root } = mount(MediaLibraryComponent, null);
    expect(names(root)).toEqual([]);
    expect(root.querySelector('[data-testid="media-tiles"]')).not.toBeNull();
  });
});

describe('image input', () => {
  it('offers "Select Image" when empty, previews the attachment, and takes the name chosen in the library', async () => {
    TestBed.inject(MediaLibraryService).init({ 'pic.png': { content_type: 'image/png', data: 'AAAA' } });
    const fixture = TestBed.createComponent(ImageInputComponent);
    const root = fixture.nativeElement as HTMLElement;
    const input = fixture.componentInstance;
    const changes: string[] = [];
    input.registerOnChange((value) => changes.push(value));
    await fixture.whenStable();
    expect(root.querySelector('[data-testid="image-input-select"]')?.textContent?.trim()).toBe('Select Image');
    root.querySelector<HTMLElement>('[data-testid="image-input-select"]')!.click();
    const dialog = TestBed.inject(MatDialog).openDialogs[0];
    expect(dialog.componentInstance).toBeInstanceOf(MediaLibraryComponent);
    dialog.close('pic.png');
    await vi.waitFor(() => expect(changes).toEqual(['pic.png']));
    await fixture.whenStable();
    const img = root.querySelector('[data-testid="image-input-preview"] img')!;
    expect([img.getAttribute('alt'), img.getAttribute('src')]).toEqual(['Image Preview', 'data:image/png;base64,AAAA']);
    input.writeValue('missing.png');
    await fixture.whenStable();
    expect(root.querySelector('[data-testid="image-input-preview"] img')).toBeNull();
  });
});

describe('widget settings dialog', () => {
  const definition: WidgetDefinition = {
    id: 'sample',
    name: 'Sample',
    options: [
      { type: 'fontSize', property: 'fontSize', translationKey: 'FONT_SIZE', default: 24 },
      { type: 'checkbox', property: 'flag', translationKey: 'FLAG', default: undefined },
      { type: 'checkbox', property: 'on', translationKey: 'ON', default: true },
      { type: 'text', property: 'label', translationKey: 'TEXT_CONTENT', default: 'x', required: true },
      { type: 'textarea', property: 'note', translationKey: 'NOTE', default: '' },
      { type: 'number', property: 'cols', translationKey: 'COLS', default: 2, unit: 'columns' },
      { type: 'file', property: 'image', translationKey: 'IMAGE', default: '', extraClass: 'dark-bg' },
      {
        type: 'select',
        property: 'align',
        translationKey: 'ALIGN',
        default: 'left',
        options: [
          { value: 'left', label: 'left' },
          { value: 'right', label: 'right' },
        ],
      },
    ],
  };
  const w: WidgetConfig = {
    _id: 'w1',
    type: 'sample',
    x: 0,
    y: 0,
    cols: 1,
    rows: 1,
    options: { fontSize: 30, label: 'Hi' },
  };

  it('draws one field per option in order, by type, starting from the widget or the default', () => {
    const { root, component } = mount(WidgetSettingsDialogComponent, { definition, widget: w });
    const option = (property: string) => root.querySelector<HTMLElement>(`[data-option="${property}"]`)!;
    expect(Array.from(root.querySelectorAll<HTMLElement>('[data-option]'), (el) => el.dataset['option'])).toEqual(
      definition.options!.map((o) => o.property),
    );
    expect(root.querySelector('zel-dialog-header')?.textContent).toContain('Change Options');
    const fields: Array<[string, string, string | null]> = [
      ['fontSize', 'input[type="number"]', 'px'],
      ['flag', 'mat-checkbox', null],
      ['label', 'input[type="text"]', null],
      ['note', 'textarea', null],
      ['cols', 'input[type="number"]', 'columns'],
      ['image', 'display-app-image-input', null],
      ['align', 'mat-select', null],
    ];
    for (const [property, selector, suffix] of fields) {
      expect(option(property).querySelector(selector), property).not.toBeNull();
      if (suffix) expect(option(property).querySelector('[matTextSuffix]')?.textContent?.trim()).toBe(suffix);
    }
    expect(option('fontSize').querySelector('mat-label')?.textContent).toBe('Font Size');
    expect(option('label').querySelector('input')?.getAttribute('placeholder')).toBe('Text');
    expect(option('image').classList).toContain('dark-bg');
    expect(component.form.getRawValue()).toEqual({
      fontSize: 30,
      flag: false,
      on: true,
      label: 'Hi',
      note: '',
      cols: 2,
      image: '',
      align: 'left',
    });
  });

  it('hands back every value as it stands on "save" and nothing on "Cancel"', () => {
    const { root, component } = mount(WidgetSettingsDialogComponent, { definition, widget: w });
    component.form.controls['label'].setValue('<b>bold</b>');
    component.form.controls['on'].setValue(false);
    root.querySelector<HTMLElement>('[data-testid="settings-save"] button')!.click();
    root.querySelector<HTMLElement>('[data-testid="settings-cancel"] button')!.click();
    expect(closed).toEqual([
      { fontSize: 30, flag: false, on: false, label: '<b>bold</b>', note: '', cols: 2, image: '', align: 'left' },
      undefined,
    ]);
    component.form.controls['label'].setValue('');
    expect(component.form.controls['label'].errors).toEqual({ required: true });
  });
});
