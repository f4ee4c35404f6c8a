// Display configuration model: records, built-in fallbacks, the shipped configuration and the per-window stores.
export * from './model';
export { DEFAULT_ATTACHMENTS } from './default-attachments';
export { DisplayConfigService } from './display-config.service';
export { ScreenConfigService, SCREENS_STORAGE_KEY } from './screen-config.service';
export { ThemeConfigService, THEMES_STORAGE_KEY, applyDisplayThemeColors } from './theme-config.service';
export { MediaLibraryService } from './media-library.service';
export { newDisplayId } from './display-id';
