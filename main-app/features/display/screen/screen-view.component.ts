import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, effect, inject, input, output } from '@angular/core';

import {
  DEFAULT_DARK_THEME,
  DEFAULT_SCREEN,
  STANDARD_GRID,
  type DisplayAttachment,
  type DisplayGeneralConfig,
  type DisplayTheme,
  type ScreenConfig,
  type WidgetConfig,
  type WidgetControlValues,
} from '../../../shell';
import { ZelIcon } from '../../../ui-kit';
import { EditLayoutComponent } from '../editor/edit-layout.component';
import { CurrentMatchesWidgetComponent } from '../widgets/current-matches-widget.component';
import { EliminationTreeWidgetComponent } from '../widgets/elimination-tree-widget.component';
import { ImageWidgetComponent } from '../widgets/image-widget.component';
import { NextMatchesWidgetComponent } from '../widgets/next-matches-widget.component';
import { QrCodeWidgetComponent, ResultPageQrCodeWidgetComponent } from '../widgets/qr-code-widget.component';
import { RegistrationListWidgetComponent } from '../widgets/registration-list-widget.component';
import { SnowWidgetComponent } from '../widgets/snow-widget.component';
import { StandingsTableWidgetComponent } from '../widgets/standings-table-widget.component';
import { TextWidgetComponent } from '../widgets/text-widget.component';
import { UserTextWidgetComponent } from '../widgets/user-text-widget.component';
import type { WidgetDefinition } from '../widgets/widget-options';
import { DisplayThemeService } from './display-theme.service';
import { WidgetWrapperComponent } from './widget-wrapper.component';

/** Space between grid cells, px. */
export const GRID_CELL_GAP = 24;
/** Highest stacking layer. */
export const MAX_LAYER = 3;

/** Where a widget sits: CSS grid lines (1-based) and its layer. */
export function widgetPlacement(widget: WidgetConfig, columns: number, rows: number) {
  const x = Math.max(0, Math.min(columns - 1, Math.floor(widget.x) || 0));
  const y = Math.max(0, Math.min(rows - 1, Math.floor(widget.y) || 0));
  const cols = Math.max(1, Math.min(columns - x, Math.floor(widget.cols) || 1));
  const spanRows = Math.max(1, Math.min(rows - y, Math.floor(widget.rows) || 1));
  const layer = Math.max(1, Math.min(MAX_LAYER, Math.floor(widget.layerIndex ?? 1) || 1));
  return { column: `${x + 1} / span ${cols}`, row: `${y + 1} / span ${spanRows}`, layer };
}

/** The grid size of a screen: its largest allowed numbers of columns and rows. */
export function gridSize(screen: ScreenConfig | null | undefined): { columns: number; rows: number } {
  const grid = screen?.gridConfig ?? STANDARD_GRID;
  const columns = Math.max(1, Math.floor(Math.max(grid.maxCols, grid.minCols)) || STANDARD_GRID.maxCols);
  const rows = Math.max(1, Math.floor(Math.max(grid.maxRows, grid.minRows)) || STANDARD_GRID.maxRows);
  return { columns, rows };
}

/** One screen: its widgets laid out on the grid, in the given theme. */
@Component({
  selector: 'display-app-screen-view',
  imports: [
    CurrentMatchesWidgetComponent,
    EditLayoutComponent,
    EliminationTreeWidgetComponent,
    ImageWidgetComponent,
    NextMatchesWidgetComponent,
    NgTemplateOutlet,
    QrCodeWidgetComponent,
    RegistrationListWidgetComponent,
    ResultPageQrCodeWidgetComponent,
    SnowWidgetComponent,
    StandingsTableWidgetComponent,
    TextWidgetComponent,
    UserTextWidgetComponent,
    WidgetWrapperComponent,
    ZelIcon,
  ],
  host: { class: 'display-app-screen-view' },
  template: `
    @if (screenConfig().backgroundImage; as background) {
      <display-app-image-widget
        class="background"
        [widgetConfig]="backgroundWidget()!"
        [theme]="theme()"
        [attachments]="attachments()"
      />
    }
    <div
      class="grid-area"
      data-testid="screen-grid"
      [class.with-background]="!!screenConfig().backgroundImage"
      [style.font-size.px]="screenConfig().fontSize"
      [style.grid-template-columns]="'repeat(' + grid().columns + ', minmax(0, 1fr))'"
      [style.grid-template-rows]="'repeat(' + grid().rows + ', minmax(0, 1fr))'"
      [style.gap.px]="cellGap"
      (dblclick)="doubleClicked.emit()"
    >
      @if (editMode()) {
        <display-app-edit-layout
          [widgets]="screenConfig().widgets"
          [columns]="grid().columns"
          [rows]="grid().rows"
          [itemTemplate]="editItem"
        />
      } @else {
        @for (item of placed(); track item.widget._id) {
          <div
            class="grid-item"
            [attr.data-widget-id]="item.widget._id"
            [attr.data-widget-type]="item.widget.type"
            [style.grid-column]="item.place.column"
            [style.grid-row]="item.place.row"
            [style.z-index]="item.place.layer"
          >
            <ng-container *ngTemplateOutlet="widgetTemplate; context: { $implicit: item.widget }" />
          </div>
        }
      }
    </div>

    <ng-template #editItem let-widget>
      <display-app-widget-wrapper
        [hasSettings]="!!definitionMap()[widget.type]?.options?.length"
        (removeClicked)="removeWidgetClicked.emit(widget)"
        (settingsClicked)="settingsClicked.emit(widget)"
      >
        <span class="display-app-drag-handle" data-testid="widget-drag-handle"><zel-icon icon="open_with" /></span>
        <ng-container *ngTemplateOutlet="widgetTemplate; context: { $implicit: widget }" />
      </display-app-widget-wrapper>
    </ng-template>

    <ng-template #widgetTemplate let-widget>
      @switch (widget.type) {
        @case ('current-matches') {
          <display-app-current-matches
            [widgetConfig]="widget"
            [displayWidgetControlValues]="displayWidgetControlValues()"
          />
        }
        @case ('standings-table') {
          <display-app-standings-table
            [widgetConfig]="widget"
            [scale]="scale()"
            [displayWidgetControlValues]="displayWidgetControlValues()"
          />
        }
        @case ('registration-list') {
          <display-app-registration-list
            [widgetConfig]="widget"
            [displayWidgetControlValues]="displayWidgetControlValues()"
          />
        }
        @case ('elimination-tree') {
          <display-app-elimination-tree
            [widgetConfig]="widget"
            [scale]="scale()"
            [displayWidgetControlValues]="displayWidgetControlValues()"
          />
        }
        @case ('next-matches') {
          <display-app-next-matches
            [widgetConfig]="widget"
            [displayWidgetControlValues]="displayWidgetControlValues()"
            [screen]="screenConfig()"
          />
        }
        @case ('image') {
          <display-app-image-widget [widgetConfig]="widget" [theme]="theme()" [attachments]="attachments()" />
        }
        @case ('text') {
          <display-app-text-widget [widgetConfig]="widget" />
        }
        @case ('user-text') {
          <display-app-user-text-widget
            [widgetConfig]="widget"
            [displayWidgetControlValues]="displayWidgetControlValues()"
          />
        }
        @case ('qr-code') {
          <display-app-qr-code-widget [widgetConfig]="widget" [theme]="theme()" />
        }
        @case ('result-page-qr-code') {
          <display-app-result-page-qr-code-widget
            [widgetConfig]="widget"
            [generalConfig]="generalConfig()"
            [theme]="theme()"
          />
        }
        @case ('snow') {
          <display-app-snow-widget
            [widgetConfig]="widget"
            [displayWidgetControlValues]="displayWidgetControlValues()"
          />
        }
        @default {
          <div class="unknown-widget" data-testid="unknown-widget">
            No component registered for widget type "{{ widget.type }}"
          </div>
        }
      }
    </ng-template>
  `,
  styles: `
    :host {
      display: block;
      position: relative;
      width: 100%;
      height: 100%;
      overflow: hidden;
    }
    .background {
      position: absolute;
      inset: 0;
      --display-image-fit: cover;
    }
    .grid-area {
      position: relative;
      box-sizing: border-box;
      display: grid;
      width: 100%;
      height: 100%;
      padding: 8px 32px;
      margin: 0;
      background: var(--color-external-background);
      color: var(--color-external-text);
    }
    .grid-area.with-background {
      background: transparent;
    }
    .grid-item {
      position: relative;
      min-width: 0;
      min-height: 0;
    }
    .unknown-widget {
      padding: 8px;
      font-size: 14px;
      color: var(--color-external-disabled-text);
      border: 1px dashed var(--color-external-separator);
      height: 100%;
      box-sizing: border-box;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ScreenViewComponent {
  readonly theme = input<DisplayTheme>(DEFAULT_DARK_THEME);
  readonly screenConfig = input<ScreenConfig>(DEFAULT_SCREEN);
  readonly attachments = input<Readonly<Record<string, DisplayAttachment>>>({});
  readonly displayWidgetControlValues = input<WidgetControlValues>({});
  readonly scale = input(1);
  readonly editMode = input(false);
  readonly definitionMap = input<Readonly<Record<string, WidgetDefinition>>>({});
  readonly generalConfig = input<DisplayGeneralConfig>({ resultPageUrl: '' });

  readonly removeWidgetClicked = output<WidgetConfig>();
  readonly settingsClicked = output<WidgetConfig>();
  readonly doubleClicked = output<void>();

  protected readonly cellGap = GRID_CELL_GAP;
  private readonly themes = inject(DisplayThemeService);

  protected readonly grid = computed(() => gridSize(this.screenConfig()));
  protected readonly placed = computed(() => {
    const { columns, rows } = this.grid();
    return (this.screenConfig().widgets ?? []).map((widget) => ({
      widget,
      place: widgetPlacement(widget, columns, rows),
    }));
  });
  protected readonly backgroundWidget = computed((): WidgetConfig | null => {
    const background = this.screenConfig().backgroundImage;
    if (!background) return null;
    return {
      _id: 'background',
      type: 'image',
      x: 0,
      y: 0,
      cols: 1,
      rows: 1,
      options: { imageDataDarkBg: background.imageDataDarkBg, imageDataLightBg: background.imageDataLightBg },
    };
  });

  constructor() {
    effect(() => this.themes.applyTheme(this.theme().colors));
  }
}
