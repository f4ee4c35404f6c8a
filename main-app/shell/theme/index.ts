// Theme: dark mode, the root's theme class and the edition's colour variables.
export { ThemeService, DARK_CLASS, type ThemeChoice } from './theme.service';
export {
  PALETTE_SHADES,
  buildPalette,
  contrastText,
  parseHexColor,
  rgbText,
  type PaletteEntry,
  type PaletteShade,
} from './palette';
