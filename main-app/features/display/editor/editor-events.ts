// What the screen editor reports to the editor around it.
import type { DisplayTheme, ScreenConfig } from '../../../shell';

/** "save" in the editor bar: both working copies and what is selected. */
export interface ScreenSavedEvent {
  source: 'screen';
  screens: ScreenConfig[];
  currentScreenId: string;
  themes: DisplayTheme[];
  currentThemeId: string;
}

/** New colours from the theme dialog, saved at once. */
export interface ThemeSavedEvent {
  source: 'theme';
  themes: DisplayTheme[];
  currentThemeId: string;
  /** Empty while no screen list has arrived. */
  screens: ScreenConfig[];
  currentScreenId: string;
}

export type EditorSaveEvent = ScreenSavedEvent | ThemeSavedEvent;

/** Preview sizes of the editor, px. */
export interface PreviewResolution {
  label: string;
  width: number;
  height: number;
}

export const PREVIEW_RESOLUTIONS: readonly PreviewResolution[] = [
  { label: '4K', width: 3840, height: 2160 },
  { label: '1080p', width: 1920, height: 1080 },
  { label: '720p', width: 1280, height: 720 },
];

export const DEFAULT_RESOLUTION = PREVIEW_RESOLUTIONS[1];
