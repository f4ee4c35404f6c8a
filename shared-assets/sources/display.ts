// Building blocks of the shipped display configurations: themes, screens and attachments.
import {
  DEFAULT_DARK_THEME_COLORS,
  STANDARD_GRID,
  type DisplayAttachment,
  type DisplayTheme,
  type DisplayThemeColors,
  type GridConfig,
  type ScreenConfig,
  type WidgetConfig,
} from '../../main-app/shell/display-config/model';

export const DISPLAY_CONFIG_ID = 'zel-display-config';

const LIGHT_COLORS: DisplayThemeColors = {
  primary: '#8dbd6b',
  secondary: '#e16f3d',
  background: '#f4f4f4',
  header: '#e8e8e8',
  tableBg: '#ffffff',
  headerText: '#6f6f6f',
  text: '#202020',
  disabledText: '#a8a8a8',
  onPrimaryText: '#ffffff',
  separator: '#d6d6d6',
  secondarySeparator: '#e8e8e8',
  headline: '#202020',
  widgetBorder: '#e0e0e0',
  eliminationLine: '#6f6f6f',
  eliminationBox: '#ffffff',
  eliminationBoxText: '#202020',
};

export function darkTheme(colors: Partial<DisplayThemeColors>): DisplayTheme {
  return { _id: 'dark', name: 'Dark', dark: true, colors: { ...DEFAULT_DARK_THEME_COLORS, ...colors } };
}

export function lightTheme(colors: Partial<DisplayThemeColors>, dark = false): DisplayTheme {
  return { _id: 'light', name: 'Light', dark, colors: { ...LIGHT_COLORS, ...colors } };
}

/** The dark and light themes of an edition with its primary and secondary colour. */
export function editionThemes(primary: string, secondary: string): DisplayTheme[] {
  return [darkTheme({ primary, secondary }), lightTheme({ primary, secondary })];
}

export function attachment(contentType: string, base64: string): DisplayAttachment {
  return { content_type: contentType, data: base64 };
}

export const svgAttachment = (base64: string) => attachment('image/svg+xml', base64);
export const pngAttachment = (base64: string) => attachment('image/png', base64);

type WidgetSpec = [type: string, x: number, y: number, cols: number, rows: number, options?: Record<string, unknown>];

/** A screen whose widget ids are the screen id and the widget's position. */
export function screen(
  _id: string,
  name: string,
  fontSize: number,
  widgets: WidgetSpec[],
  extra: { gridConfig?: GridConfig; backgroundImage?: ScreenConfig['backgroundImage'] } = {},
): ScreenConfig {
  return {
    _id,
    name,
    gridConfig: extra.gridConfig ?? STANDARD_GRID,
    fontSize,
    widgets: widgets.map(([type, x, y, cols, rows, options = {}], i): WidgetConfig => ({
      _id: `${_id}-${i + 1}`,
      type,
      x,
      y,
      cols,
      rows,
      ...(type === 'snow' ? { layerIndex: 3 } : {}),
      options,
    })),
    ...(extra.backgroundImage ? { backgroundImage: extra.backgroundImage } : {}),
  };
}

export const image = (dark: string, light: string) => ({ imageDataDarkBg: dark, imageDataLightBg: light });

export interface ScreenImages {
  /** The product (or venue) logo of the logo screen. */
  logo: { imageDataDarkBg: string; imageDataLightBg: string };
  poweredBy: { imageDataDarkBg: string; imageDataLightBg: string };
}

/** The seven screens of the full editions (and, with its own images, of a venue). */
export function standardScreens(images: ScreenImages, eliminationTreeImages?: WidgetSpec[]): ScreenConfig[] {
  const corner: WidgetSpec[] = [
    ['image', 22, 13, 2, 1, images.poweredBy],
    ['user-text', 1, 13, 21, 1],
    ['result-page-qr-code', 0, 13, 1, 1],
  ];
  const standingsCorner: WidgetSpec[] = [
    ['image', 15, 13, 2, 1, images.poweredBy],
    ['user-text', 1, 13, 14, 1],
    ['result-page-qr-code', 0, 13, 1, 1],
  ];
  return [
    screen('default', 'Logo', 20, [
      ['snow', 0, 0, 24, 14],
      ['image', 8, 4, 8, 6, images.logo],
      ['result-page-qr-code', 1, 11, 2, 2],
      ['user-text', 1, 13, 21, 1],
    ]),
    screen('check-in', 'Check-in', 20, [
      ['snow', 0, 0, 24, 14],
      ['text', 1, 1, 7, 1, { content: 'Check-In' }],
      ['registration-list', 1, 2, 20, 11, { columnCount: 5 }],
      ['user-text', 1, 13, 20, 1],
      ['result-page-qr-code', 21, 8, 3, 3],
      ['image', 21, 11, 3, 3, images.poweredBy],
    ]),
    screen('matches', 'Matches', 23, [['current-matches', 0, 0, 24, 13], ...corner]),
    screen('matches-next', 'Matches + Next Matches', 23, [
      ['current-matches', 0, 0, 24, 9],
      ['next-matches', 0, 9, 24, 4],
      ...corner,
    ]),
    screen('matches-standings', 'Matches + Standings', 23, [
      ['current-matches', 0, 0, 17, 13],
      ['standings-table', 17, 0, 7, 14],
      ...standingsCorner,
    ]),
    screen('matches-next-standings', 'Matches + Next Matches + Standings', 23, [
      ['current-matches', 0, 0, 17, 9],
      ['next-matches', 0, 9, 17, 4],
      ['standings-table', 17, 0, 7, 14],
      ...standingsCorner,
    ]),
    screen('elimination-tree', 'Elimination Tree', 20, [
      ...(eliminationTreeImages ?? [['image', 10, 12, 4, 1, images.poweredBy] as WidgetSpec]),
      ['user-text', 1, 13, 21, 1],
      ['elimination-tree', 0, 0, 24, 14],
    ]),
  ];
}
