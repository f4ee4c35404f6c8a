import { ChangeDetectionStrategy, Component, computed, effect, inject, signal, untracked } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { TranslatePipe } from '@ngx-translate/core';

import { DEFAULT_DARK_THEME, DEFAULT_SCREEN, type WidgetControlValues, type ZelDisplayConfig } from '../../../shell';
import { ZelIcon, ZelSelect } from '../../../ui-kit';
import { ProDisplayService } from '../protocol/pro-display.service';
import { WidgetOptionsStore } from '../protocol/widget-options.store';
import { ResponsivePreviewComponent } from '../screen/responsive-preview.component';
import { ScreenViewComponent } from '../screen/screen-view.component';
import { WidgetRegistry } from '../screen/widget-registry';
import { DisplayWidgetControlsComponent } from './display-widget-controls.component';

/** A screen's stored values with the stored global ones, as the panel starts from them. */
export function storedControlValues(store: WidgetOptionsStore, screenId: string): WidgetControlValues {
  const screen = store.getScreenSpecificWidgetOptions(screenId);
  const global = store.getGlobalWidgetOptions();
  return global ? { ...screen, _global: global } : screen;
}

/** The operator's panel for every display: screen, theme, live widget values and a preview. */
@Component({
  selector: 'app-simple-display-manager',
  imports: [
    ReactiveFormsModule,
    TranslatePipe,
    ZelIcon,
    ZelSelect,
    DisplayWidgetControlsComponent,
    ResponsivePreviewComponent,
    ScreenViewComponent,
  ],
  host: { class: 'app-simple-display-manager' },
  template: `
    <section class="card settings" data-testid="screen-settings">
      <h2>{{ 'DISPLAY-HEADLINE-SCREEN_SETTINGS' | translate }}</h2>
      <div class="row">
        <zel-select data-testid="screen-select" [formControl]="screenControl" [options]="screenOptions()" />
        <div class="theme-switch" role="radiogroup">
          <button
            type="button"
            data-testid="theme-dark"
            [class.selected]="themeId() === 'dark'"
            [attr.aria-pressed]="themeId() === 'dark'"
            (click)="themeId.set('dark')"
          >
            <zel-icon icon="dark_mode" />
          </button>
          <button
            type="button"
            data-testid="theme-light"
            [class.selected]="themeId() === 'light'"
            [attr.aria-pressed]="themeId() === 'light'"
            (click)="themeId.set('light')"
          >
            <zel-icon icon="light_mode" />
          </button>
        </div>
      </div>
      <app-display-widget-controls
        [screen]="selectedScreen()"
        [displayWidgetControlValues]="controlValues()"
        (displayWidgetControlValuesChange)="controlValues.set($event)"
      />
    </section>
    <section class="card preview">
      <h2>{{ 'DISPLAY-HEADLINE-SCREEN' | translate }}</h2>
      <display-app-responsive-preview [width]="1920" [height]="1080" (scaleChanged)="scale.set($event)">
        <display-app-screen-view
          [screenConfig]="selectedScreen()"
          [theme]="selectedTheme()"
          [attachments]="config()?._attachments ?? {}"
          [displayWidgetControlValues]="controlValues()"
          [scale]="scale()"
          [definitionMap]="definitions"
          [generalConfig]="generalConfig"
        />
      </display-app-responsive-preview>
    </section>
  `,
  styles: `
    :host {
      display: grid;
      grid-template-columns: minmax(280px, 1fr) 2fr;
      gap: 24px;
      align-items: start;
    }
    .card {
      padding: 16px;
      border-radius: 8px;
      background: var(--background-bg-on-cards);
    }
    .row {
      display: flex;
      gap: 12px;
      align-items: center;
    }
    .theme-switch {
      display: flex;
      gap: 4px;
    }
    .theme-switch button {
      border: 1px solid transparent;
      border-radius: 6px;
      padding: 4px 8px;
      background: none;
      cursor: pointer;
      color: inherit;
    }
    .theme-switch button.selected {
      border-color: currentColor;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SimpleDisplayManagerComponent {
  private readonly displays = inject(ProDisplayService);
  private readonly store = inject(WidgetOptionsStore);
  protected readonly definitions = inject(WidgetRegistry).definitionMap();
  /** The result page address when the panel opened. */
  protected readonly generalConfig = { resultPageUrl: this.displays.resultPageUrl };

  protected readonly config = toSignal<ZelDisplayConfig | undefined>(this.displays.displayConfig$, {
    initialValue: undefined,
  });
  protected readonly screenControl = new FormControl<string>(this.displays.globalState.screenId, {
    nonNullable: true,
  });
  private readonly screenId = toSignal(this.screenControl.valueChanges, { initialValue: this.screenControl.value });
  readonly themeId = signal(this.displays.globalState.themeId);
  readonly controlValues = signal<WidgetControlValues>(storedControlValues(this.store, this.screenControl.value));
  protected readonly scale = signal(1);

  protected readonly screenOptions = computed(() =>
    (this.config()?.screens ?? []).map((screen) => ({ value: screen._id, label: screen.name })),
  );
  readonly selectedScreen = computed(() => {
    const screens = this.config()?.screens ?? [];
    return screens.find((screen) => screen._id === this.screenId()) ?? screens[0] ?? DEFAULT_SCREEN;
  });
  protected readonly selectedTheme = computed(() => {
    const themes = this.config()?.themes ?? [];
    return themes.find((theme) => theme._id === this.themeId()) ?? themes[0] ?? DEFAULT_DARK_THEME;
  });

  constructor() {
    // Another screen brings its own stored values.
    let shownScreen = this.screenControl.value;
    effect(() => {
      const screenId = this.screenId();
      if (screenId === shownScreen) return;
      shownScreen = screenId;
      untracked(() => this.controlValues.set(storedControlValues(this.store, screenId)));
    });
    // At start and on every change: store the values and send the state to every display.
    effect(() => {
      const values = this.controlValues();
      const themeId = this.themeId();
      const screenId = this.screenId();
      untracked(() => {
        this.store.saveWidgetOptions(screenId, values);
        this.displays.sendOptionsUpdate(null, screenId, themeId, values);
      });
    });
  }
}
