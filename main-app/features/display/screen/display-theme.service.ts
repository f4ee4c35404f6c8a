import { Injectable } from '@angular/core';

import { applyDisplayThemeColors, type DisplayThemeColors } from '../../../shell';

/** Writes a theme's colours to the page-wide CSS variables the widgets are drawn with. */
@Injectable({ providedIn: 'root' })
export class DisplayThemeService {
  applyTheme(colors: Partial<DisplayThemeColors>): void {
    applyDisplayThemeColors(colors, document.documentElement);
  }
}
