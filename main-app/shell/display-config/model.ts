// Records of a display configuration: screens of widgets on a grid, colour
// themes and image attachments, and what one display shows. Pure types and
// constants (the edition sources under shared-assets import them).

export interface GridConfig {
  minCols: number;
  maxCols: number;
  minRows: number;
  maxRows: number;
}

export interface WidgetConfig {
  /** Unique within the configuration. */
  _id: string;
  /** Widget type id. */
  type: string;
  x: number;
  y: number;
  cols: number;
  rows: number;
  /** Stacking layer 1 to 3; 1 when absent. */
  layerIndex?: number;
  /** Stored option values; a missing property takes the definition's default. */
  options: Record<string, unknown>;
}

export interface ScreenBackgroundImage {
  /** Attachment names for dark and for light themes. */
  imageDataDarkBg: string;
  imageDataLightBg: string;
}

export interface ScreenConfig {
  /** "default" names the screen shown when no tournament is open. */
  _id: string;
  name: string;
  gridConfig: GridConfig;
  /** Base font size of the grid area, px. */
  fontSize: number;
  widgets: WidgetConfig[];
  backgroundImage?: ScreenBackgroundImage;
}

export type DisplayThemeColorKey =
  | 'primary'
  | 'secondary'
  | 'background'
  | 'header'
  | 'tableBg'
  | 'headerText'
  | 'text'
  | 'disabledText'
  | 'onPrimaryText'
  | 'separator'
  | 'secondarySeparator'
  | 'headline'
  | 'widgetBorder'
  | 'eliminationLine'
  | 'eliminationBox'
  | 'eliminationBoxText';

/** Sixteen colours, each "#" and six (or three) hexadecimal digits. */
export type DisplayThemeColors = Record<DisplayThemeColorKey, string>;

export interface DisplayTheme {
  _id: string;
  name: string;
  /** Image widgets and backgrounds use the dark-background image when true. */
  dark: boolean;
  colors: DisplayThemeColors;
}

export interface DisplayAttachment {
  content_type: string;
  /** The file's bytes in base64 without prefix, or a complete data URL. */
  data: string;
}

export interface ZelDisplayConfig {
  _id: string;
  screens: ScreenConfig[];
  themes: DisplayTheme[];
  _attachments: Record<string, DisplayAttachment>;
  /** Set on the copy stored in the user database. */
  type?: 'display-config';
}

/** Option values keyed by property. */
export type WidgetOptionValues = Record<string, unknown>;

/** `_global`, `_screen` and widget ids, each mapping option properties to values. */
export type WidgetControlValues = Record<string, WidgetOptionValues>;

export interface DisplayState {
  screenId: string;
  themeId: string;
  displayWidgetControlValues: WidgetControlValues;
}

export interface DisplayGeneralConfig {
  /** The signed-in user's public result page, or "". */
  resultPageUrl: string;
}

export interface DisplayMainConfig {
  displayConfig: ZelDisplayConfig;
  state: DisplayState;
  generalConfig: DisplayGeneralConfig;
}

export const DISPLAY_CONFIG_KEYS = ['_id', 'screens', 'themes', '_attachments'] as const;
export const SCREEN_KEYS = ['_id', 'name', 'widgets', 'fontSize', 'gridConfig'] as const;
export const THEME_KEYS = ['_id', 'name', 'dark', 'colors'] as const;

/** The page-wide CSS variable each theme colour is written to. */
export const THEME_COLOR_VARIABLES: Readonly<Record<DisplayThemeColorKey, string>> = {
  primary: '--color-external-primary',
  secondary: '--color-external-secondary',
  background: '--color-external-background',
  header: '--color-external-header',
  tableBg: '--color-external-table-bg',
  headerText: '--color-external-header-text',
  text: '--color-external-text',
  disabledText: '--color-external-disabled-text',
  onPrimaryText: '--color-external-on-primary-text',
  separator: '--color-external-separator',
  secondarySeparator: '--color-external-secondary-separator',
  headline: '--color-external-headline',
  widgetBorder: '--color-external-widget-border',
  eliminationLine: '--color-external-elimination-line',
  eliminationBox: '--color-external-elimination-box',
  eliminationBoxText: '--color-external-elimination-box-text',
};

/** The primary colour is written a second time under this variable. */
export const ACTIVE_MATCH_COLOR_VARIABLE = '--color-external-active-match';

export const DEFAULT_DARK_THEME_COLORS: DisplayThemeColors = {
  primary: '#8EBD5E',
  secondary: '#e16f3d',
  background: '#1b1b1b',
  header: '#2d2d2d',
  tableBg: '#1e1e1e',
  headerText: '#a5a5a5',
  text: '#ffffff',
  disabledText: '#6F6F6F',
  onPrimaryText: '#ffffff',
  separator: '#787878',
  secondarySeparator: '#000000',
  headline: '#ffffff',
  widgetBorder: '#000000',
  eliminationLine: '#e0e0e0',
  eliminationBox: '#222326',
  eliminationBoxText: '#fafafa',
};

export const DEFAULT_DARK_THEME: DisplayTheme = {
  _id: 'dark',
  name: 'dark',
  dark: true,
  colors: DEFAULT_DARK_THEME_COLORS,
};

/** 24 columns by 14 rows, the grid of every built-in and shipped screen. */
export const STANDARD_GRID: GridConfig = { minCols: 24, maxCols: 24, minRows: 14, maxRows: 14 };

export const PRODUCT_LOGO_DARK_BG = 'morvalen-logo-dark-bg.svg';
export const PRODUCT_LOGO_LIGHT_BG = 'morvalen-logo-light-bg.svg';

export const DEFAULT_SCREEN: ScreenConfig = {
  _id: 'default',
  name: 'default',
  gridConfig: STANDARD_GRID,
  fontSize: 20,
  widgets: [
    {
      _id: 'tAsJaePFz5',
      type: 'image',
      x: 8,
      y: 5,
      cols: 8,
      rows: 4,
      options: { imageDataDarkBg: PRODUCT_LOGO_DARK_BG, imageDataLightBg: PRODUCT_LOGO_LIGHT_BG },
    },
  ],
};
