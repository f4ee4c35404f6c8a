// Test page of the display editor's grid: one screen drawn in display mode and in edit mode at
// the same size, and in edit mode inside a 4K preview scaled into a small box. Bundled by the
// browser test (no CLI build); `window.editorLayout` sets the size and reads the widgets.
import '@angular/compiler';
import { ChangeDetectionStrategy, Component, provideZonelessChangeDetection, signal } from '@angular/core';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { createApplication } from '@angular/platform-browser';
import { provideTranslateService } from '@ngx-translate/core';

import { STANDARD_GRID, type ScreenConfig, type WidgetConfig } from '../../shell/display-config';
import { ResponsivePreviewComponent } from '../../features/display/screen/responsive-preview.component';
import { ScreenViewComponent } from '../../features/display/screen/screen-view.component';
import { RESULT_PAGE_QR_CODE_WIDGET, widgetDefinitions } from '../../features/display/screen/widget-registry';
import { pageKitPorts } from './page-kit-ports';

declare global {
  interface Window {
    editorLayout?: {
      setSize(width: number, height: number): void;
      dragWidgets(): WidgetConfig[];
    };
    __editorLayoutError?: string;
  }
}

const text = (id: string, x: number, y: number, cols: number, rows: number, layerIndex?: number): WidgetConfig => ({
  _id: id,
  type: 'text',
  x,
  y,
  cols,
  rows,
  ...(layerIndex ? { layerIndex } : {}),
  options: { content: id },
});

/** Widgets on all three layers, at the edges and in the middle; snow over everything. */
const SCREEN: ScreenConfig = {
  _id: 'layout',
  name: 'Layout',
  gridConfig: STANDARD_GRID,
  fontSize: 20,
  widgets: [
    text('top', 0, 0, 24, 2),
    text('left', 3, 4, 7, 5),
    text('right', 12, 2, 12, 12, 2),
    text('corner', 23, 13, 1, 1),
    text('middle', 10, 9, 2, 3, 2),
    { _id: 'snow', type: 'snow', x: 0, y: 0, cols: 24, rows: 14, layerIndex: 3, options: { enabled: true } },
  ],
};

@Component({
  selector: 'zel-editor-layout-page',
  imports: [ResponsivePreviewComponent, ScreenViewComponent],
  template: `
    <div class="view" data-testid="display-view" [style.width.px]="width()" [style.height.px]="height()">
      <display-app-screen-view [screenConfig]="displayScreen()" [definitionMap]="definitions" />
    </div>
    <div class="view" data-testid="edit-view" [style.width.px]="width()" [style.height.px]="height()">
      <display-app-screen-view [screenConfig]="editScreen()" [editMode]="true" [definitionMap]="definitions" />
    </div>
    <div class="small" data-testid="preview">
      <display-app-responsive-preview [width]="3840" [height]="2160" (scaleChanged)="scale.set($event)">
        <display-app-screen-view
          [screenConfig]="dragScreen"
          [editMode]="true"
          [scale]="scale()"
          [definitionMap]="definitions"
        />
      </display-app-responsive-preview>
    </div>
  `,
  styles: `
    :host {
      display: block;
    }
    .view {
      position: relative;
    }
    .small {
      width: 1000px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class EditorLayoutPage {
  protected readonly definitions = Object.fromEntries(
    [...widgetDefinitions(''), RESULT_PAGE_QR_CODE_WIDGET].map((d) => [d.id, d]),
  );
  readonly width = signal(1920);
  readonly height = signal(1080);
  readonly scale = signal(1);
  protected readonly displayScreen = signal(structuredClone(SCREEN));
  protected readonly editScreen = signal(structuredClone(SCREEN));
  readonly dragScreen = structuredClone(SCREEN);

  constructor() {
    window.editorLayout = {
      setSize: (width, height) => {
        this.width.set(width);
        this.height.set(height);
      },
      dragWidgets: () => structuredClone(this.dragScreen.widgets),
    };
  }
}

async function start(): Promise<void> {
  const app = await createApplication({
    providers: [
      provideZonelessChangeDetection(),
      provideTranslateService({ fallbackLang: 'en' }),
      { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
      ...pageKitPorts(),
    ],
  });
  app.bootstrap(EditorLayoutPage);
}

start().catch((error) => (window.__editorLayoutError = String(error?.stack ?? error)));
