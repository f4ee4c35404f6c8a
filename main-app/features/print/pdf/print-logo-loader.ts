// The configuration's large logo, in the form the documents embed.
import { Injectable, inject } from '@angular/core';

import { AppLogger } from '@zel/engine';
import { AppConfigService } from '../../../shell';
import type { PdfLogo } from './pdf-model';

export const LOGO_WIDTH = 100;

function base64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

/** A full web address unchanged, any other path made absolute to the application's root. */
export function absoluteImageUrl(path: string, root: string): string {
  if (/^[a-z][a-z0-9+.-]*:/i.test(path)) return path;
  return new URL(path.replace(/^\.?\/*/, '/'), root).href;
}

@Injectable({ providedIn: 'root' })
export class PrintLogoLoader {
  private readonly logger = AppLogger.get('PrintLogoLoader');
  private readonly config = inject(AppConfigService, { optional: true });

  /** The light large logo as SVG text or a data URL; none when it cannot be read. */
  async loadLogoLargeForPdf(): Promise<PdfLogo | undefined> {
    try {
      if (!this.config) return undefined;
      const path = this.config.getImageUrl('logoLarge', false);
      const response = await fetch(absoluteImageUrl(path, window.location.origin));
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      const data = await response.blob();
      if (path.includes('.svg') || data.type.includes('svg')) return { width: LOGO_WIDTH, svg: await data.text() };
      const bytes = new Uint8Array(await data.arrayBuffer());
      return { width: LOGO_WIDTH, image: `data:${data.type || 'image/png'};base64,${base64(bytes)}` };
    } catch (error) {
      this.logger.warn('No logo for the printed documents', error);
      return undefined;
    }
  }
}
