import { DOCUMENT } from '@angular/common';
import { Injectable, inject } from '@angular/core';

import { applyDisplayThemeColors, type DisplayThemeColors } from '../../../shell';

/** Writes a theme's colours to the page-wide CSS variables the widgets are drawn with. */
@Injectable({ providedIn: 'root' })
export class DisplayThemeService {
  private readonly document = inject(DOCUMENT);

  applyTheme(colors: Partial<DisplayThemeColors>): void {
    applyDisplayThemeColors(colors, this.document.documentElement);
  }
}
