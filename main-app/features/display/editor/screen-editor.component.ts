import {
  ChangeDetectionStrategy,
  Component,
  computed,
  effect,
  inject,
  input,
  output,
  signal,
  untracked,
} from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { MatMenuModule } from '@angular/material/menu';
import { MatSelectModule } from '@angular/material/select';

import {
  AppConfigService,
  newDisplayId,
  type DisplayAttachment,
  type DisplayGeneralConfig,
  type DisplayTheme,
  type ScreenConfig,
  type WidgetConfig,
} from '../../../shell';
import { ZelButton } from '../../../ui-kit';
import { ResponsivePreviewComponent } from '../screen/responsive-preview.component';
import { ScreenViewComponent } from '../screen/screen-view.component';
import { RESULT_PAGE_QR_CODE_WIDGET, WidgetRegistry } from '../screen/widget-registry';
import type { WidgetDefinition } from '../widgets/widget-options';
import { ConfirmDialogComponent } from './confirm-dialog.component';
import { DEFAULT_RESOLUTION, PREVIEW_RESOLUTIONS, type EditorSaveEvent, type PreviewResolution } from './editor-events';
import { MediaLibraryComponent } from './media-library.component';
import { EditThemeDialogComponent, THEME_DIALOG_RESET } from './theme-modal.component';
import { WidgetSettingsDialogComponent, type WidgetSettingsData } from './widget-settings-dialog.component';

/** Types the screen view draws but that have no component; the editor does not offer them. */
const NOT_DRAWN = new Set(['tournament-name', 'prev-matches']);

/** The types "Add Widget" offers: the registry's drawable ones in its order, then the result page's QR code. */
export function addableDefinitions(all: readonly WidgetDefinition[]): WidgetDefinition[] {
  return [...all.filter((definition) => !NOT_DRAWN.has(definition.id)), RESULT_PAGE_QR_CODE_WIDGET];
}

/** A widget of the type at the top-left cell, one by one, with every option at its default. */
export function newWidget(definition: WidgetDefinition): WidgetConfig {
  const widget: WidgetConfig = {
    _id: newDisplayId(),
    cols: 1,
    rows: 1,
    x: 0,
    y: 0,
    type: definition.id,
  } as WidgetConfig;
  if (definition.options?.length)
    widget.options = Object.fromEntries(definition.options.map((option) => [option.property, option.default]));
  return widget;
}

/** The screen to show after a new list arrived: the one shown before, else "overview", else the first. */
export function screenToShow(screens: readonly ScreenConfig[], selectedId: string | null): string {
  const wanted = selectedId ?? 'overview';
  return screens.some((screen) => screen._id === wanted) ? wanted : screens[0]._id;
}

/** The theme to show after a new list arrived: the one shown before, else the first. */
export function themeToShow(themes: readonly DisplayTheme[], selectedId: string | null): string {
  const wanted = selectedId ?? themes[0]._id;
  return themes.some((theme) => theme._id === wanted) ? wanted : themes[0]._id;
}

/** Largest base font size the bar takes, px. */
const MAX_FONT_SIZE = 500;

/**
 * One screen at a chosen resolution as a display draws it, with its widgets to move, resize, add,
 * remove and set up. Works on copies of the lists it is given; "save" and theme changes are
 * reported, never stored here.
 */
@Component({
  selector: 'display-app-screen-editor',
  imports: [
    MatFormFieldModule,
    MatInputModule,
    MatMenuModule,
    MatSelectModule,
    ResponsivePreviewComponent,
    ScreenViewComponent,
    ZelButton,
  ],
  host: { class: 'display-app-screen-editor' },
  template: `
    @if (ready()) {
      <div class="bar" data-testid="editor-bar">
        <zel-button data-testid="media-library" label="Media Library" (click)="openMediaLibrary()" />
        <label class="field">
          <span>Screen:</span>
          <mat-form-field appearance="outline" subscriptSizing="dynamic">
            <mat-select
              data-testid="editor-screen-select"
              [value]="selectedScreenId()"
              (selectionChange)="selectedScreenId.set($event.value)"
            >
              @for (screen of screens(); track screen._id) {
                <mat-option [value]="screen._id">{{ screen.name }}</mat-option>
              }
            </mat-select>
          </mat-form-field>
        </label>
        <zel-button data-testid="add-widget" label="Add Widget" icon="add" [matMenuTriggerFor]="addMenu" />
        <mat-menu #addMenu="matMenu">
          @for (definition of addable; track definition.id) {
            <button mat-menu-item type="button" [attr.data-type]="definition.id" (click)="addWidget(definition)">
              {{ definition.name }}
            </button>
          }
        </mat-menu>
        <label class="field">
          <span>Resolution:</span>
          <mat-form-field appearance="outline" subscriptSizing="dynamic">
            <mat-select
              data-testid="editor-resolution-select"
              [value]="resolution()"
              (selectionChange)="resolution.set($event.value)"
            >
              @for (option of resolutions; track option.label) {
                <mat-option [value]="option">{{ option.label }}</mat-option>
              }
            </mat-select>
          </mat-form-field>
        </label>
        <label class="field">
          <span>Theme:</span>
          <mat-form-field appearance="outline" subscriptSizing="dynamic">
            <mat-select
              data-testid="editor-theme-select"
              [value]="selectedThemeId()"
              (selectionChange)="chooseTheme($event.value)"
            >
              @for (theme of themesCopy(); track theme._id) {
                <mat-option [value]="theme._id">{{ theme.name }}</mat-option>
              }
            </mat-select>
          </mat-form-field>
        </label>
        <zel-button data-testid="edit-theme" label="Edit Theme" (click)="editTheme()" />
        <mat-form-field appearance="outline" class="font-size" subscriptSizing="dynamic">
          <mat-label>Fontsize</mat-label>
          <input
            #fontSizeInput
            matInput
            data-testid="editor-font-size"
            type="number"
            min="1"
            [max]="maxFontSize"
            [value]="selectedScreen()?.fontSize ?? ''"
            (input)="setFontSize(fontSizeInput.value)"
          />
          <span matTextSuffix>px</span>
        </mat-form-field>
        <zel-button
          data-testid="editor-save"
          appearance="primary"
          color="primary"
          label="save"
          (click)="saveScreen()"
        />
      </div>
      <div class="preview" data-testid="editor-preview">
        <display-app-responsive-preview
          [width]="resolution().width"
          [height]="resolution().height"
          (scaleChanged)="scale.set($event)"
        >
          <display-app-screen-view
            [editMode]="true"
            [theme]="selectedTheme()!"
            [screenConfig]="selectedScreen()!"
            [attachments]="attachments()"
            [scale]="scale()"
            [definitionMap]="definitionMap"
            [generalConfig]="generalConfig"
            (removeWidgetClicked)="removeWidget($event)"
            (settingsClicked)="openSettings($event)"
          />
        </display-app-responsive-preview>
      </div>
    }
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      gap: 12px;
      height: 100%;
      min-height: 0;
    }
    .bar {
      display: flex;
      flex-wrap: wrap;
      align-items: center;
      gap: 12px;
    }
    .field {
      display: flex;
      align-items: center;
      gap: 6px;
    }
    .field mat-form-field {
      width: 180px;
    }
    .font-size {
      width: 120px;
    }
    .preview {
      flex: 1;
      min-height: 0;
      width: 100%;
      max-width: calc((100vh - 140px) * 16 / 9);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ScreenEditorComponent {
  readonly screens = input<ScreenConfig[] | null | undefined>([]);
  readonly themes = input<DisplayTheme[] | null | undefined>([]);
  readonly attachments = input<Readonly<Record<string, DisplayAttachment>>>({});

  readonly saveScreens = output<EditorSaveEvent>();
  readonly resetTheme = output<string>();
  readonly themeChanged = output<string>();

  private readonly dialog = inject(MatDialog);
  private readonly registry = inject(WidgetRegistry);
  protected readonly resolutions = PREVIEW_RESOLUTIONS;
  protected readonly maxFontSize = MAX_FONT_SIZE;
  protected readonly addable = addableDefinitions(this.registry.getAll());
  protected readonly definitionMap = this.registry.definitionMap();
  protected readonly generalConfig: DisplayGeneralConfig = {
    resultPageUrl: inject(AppConfigService).getLiveResultsUrl() + '/',
  };

  /** Working copies; null until a non-empty list arrived. */
  readonly screensCopy = signal<ScreenConfig[] | null>(null);
  readonly themesCopy = signal<DisplayTheme[] | null>(null);
  readonly selectedScreenId = signal<string | null>(null);
  readonly selectedThemeId = signal<string | null>(null);
  readonly resolution = signal<PreviewResolution>(DEFAULT_RESOLUTION);
  readonly scale = signal(1);

  protected readonly ready = computed(() => !!this.screensCopy()?.length && !!this.themesCopy()?.length);
  readonly selectedScreen = computed(
    () => this.screensCopy()?.find((screen) => screen._id === this.selectedScreenId()) ?? null,
  );
  readonly selectedTheme = computed(
    () => this.themesCopy()?.find((theme) => theme._id === this.selectedThemeId()) ?? null,
  );

  constructor() {
    effect(() => {
      const screens = this.screens();
      untracked(() => this.takeScreens(screens));
    });
    effect(() => {
      const themes = this.themes();
      untracked(() => this.takeThemes(themes));
    });
  }

  private takeScreens(screens: ScreenConfig[] | null | undefined): void {
    if (!screens?.length) return;
    const copy = structuredClone(screens);
    this.selectedScreenId.set(screenToShow(copy, this.selectedScreenId()));
    this.screensCopy.set(copy);
  }

  private takeThemes(themes: DisplayTheme[] | null | undefined): void {
    if (!themes?.length) return;
    const copy = structuredClone(themes);
    const id = themeToShow(copy, this.selectedThemeId());
    this.themesCopy.set(copy);
    this.selectedThemeId.set(id);
    this.themeChanged.emit(id);
  }

  protected chooseTheme(id: string): void {
    this.selectedThemeId.set(id);
    this.themeChanged.emit(id);
  }

  addWidget(definition: WidgetDefinition): WidgetConfig | null {
    const screen = this.selectedScreen();
    if (!screen) return null;
    const widget = newWidget(definition);
    this.replaceScreen({ ...screen, widgets: [...(screen.widgets ?? []), widget] });
    return widget;
  }

  removeWidget(widget: WidgetConfig): void {
    const screen = this.selectedScreen();
    if (!screen) return;
    this.replaceScreen({ ...screen, widgets: screen.widgets.filter((w) => w._id !== widget._id) });
  }

  /** The widget's options become the returned values, whole. */
  updateWidgetConfig(widgetId: string, options: Record<string, unknown>): void {
    const screen = this.selectedScreen();
    if (!screen) return;
    const widgets = screen.widgets.map((w) => (w._id === widgetId ? { ...w, options: { ...options } } : w));
    this.replaceScreen({ ...screen, widgets });
  }

  protected setFontSize(text: string): void {
    const screen = this.selectedScreen();
    const size = Number(text);
    if (!screen || text === '' || !Number.isFinite(size) || size < 1 || size > MAX_FONT_SIZE) return;
    this.replaceScreen({ ...screen, fontSize: size });
  }

  openSettings(widget: WidgetConfig): void {
    const definition = this.definitionMap[widget.type];
    if (!definition?.options?.length) return;
    const data: WidgetSettingsData = { definition, widget };
    this.dialog
      .open(WidgetSettingsDialogComponent, { data, minWidth: '400px' })
      .afterClosed()
      .subscribe((values: Record<string, unknown> | undefined) => {
        if (values) this.updateWidgetConfig(widget._id, values);
      });
  }

  openMediaLibrary(): void {
    this.dialog.open(MediaLibraryComponent, { width: '80vw', height: '80vh', maxWidth: '80vw' });
  }

  editTheme(): void {
    const theme = this.selectedTheme();
    if (!theme) return;
    this.dialog
      .open(EditThemeDialogComponent, { data: theme })
      .afterClosed()
      .subscribe((result: DisplayTheme | typeof THEME_DIALOG_RESET | undefined) => {
        if (result === THEME_DIALOG_RESET) this.confirmReset(theme._id);
        else if (result) this.saveThemeColors(theme._id, result.colors);
      });
  }

  private confirmReset(themeId: string): void {
    this.dialog
      .open(ConfirmDialogComponent, { data: { message: 'Are you sure?' } })
      .afterClosed()
      .subscribe((yes: boolean | undefined) => {
        if (yes) this.resetTheme.emit(themeId);
      });
  }

  private saveThemeColors(themeId: string, colors: DisplayTheme['colors']): void {
    const themes = (this.themesCopy() ?? []).map((t) => (t._id === themeId ? { ...t, colors: { ...colors } } : t));
    this.themesCopy.set(themes);
    this.saveScreens.emit({
      source: 'theme',
      themes,
      currentThemeId: themeId,
      screens: this.screensCopy() ?? [],
      currentScreenId: this.selectedScreenId() ?? '',
    });
  }

  saveScreen(): void {
    const screens = this.screensCopy();
    const themes = this.themesCopy();
    if (!screens || !themes) return;
    this.saveScreens.emit({
      source: 'screen',
      screens,
      currentScreenId: this.selectedScreenId() ?? '',
      themes,
      currentThemeId: this.selectedThemeId() ?? '',
    });
  }

  private replaceScreen(screen: ScreenConfig): void {
    this.screensCopy.update((screens) => (screens ?? []).map((s) => (s._id === screen._id ? screen : s)));
  }
}
