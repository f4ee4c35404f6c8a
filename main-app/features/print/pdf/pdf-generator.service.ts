// Renders a document and shows it: a new tab in a browser, the save dialog in the desktop host.
import { Injectable } from '@angular/core';

import { AppLogger } from '@zel/engine';
import { isDesktop, saveFile } from '../../../shell';
import { preloadPdfMake, renderPdf } from './pdf-generator';
import type { PdfDocument } from './pdf-model';

@Injectable({ providedIn: 'root' })
export class PdfGeneratorService {
  private readonly logger = AppLogger.get('PdfGeneratorService');

  /**
   * Starts loading the generator and its fonts and warms them with a one-line document, so that
   * the first document is not kept waiting for them. A failed load is only logged: rendering
   * loads again.
   */
  preload(): void {
    preloadPdfMake().catch((error: unknown) => this.logger.warn('Failed to preload the PDF generator', error));
  }

  /**
   * Renders the document and opens it. In a browser the tab is opened at once, while the
   * click that asked for it still counts as the user's, and filled when the PDF is ready; the
   * desktop web view shows no PDF, so there it is saved under `fileName`. Failures are logged.
   */
  async openPdf(doc: PdfDocument | Promise<PdfDocument>, fileName = 'document.pdf'): Promise<void> {
    const desktop = isDesktop();
    const tab = desktop ? null : window.open('', '_blank');
    try {
      const bytes = await renderPdf(await doc);
      const blob = new Blob([bytes as BlobPart], { type: 'application/pdf' });
      if (desktop || !tab) {
        // No tab (the host, or a browser that refused it): the file is saved instead.
        await saveFile(blob, fileName);
      } else {
        tab.location.href = URL.createObjectURL(blob);
      }
    } catch (error) {
      tab?.close();
      this.logger.error('Failed to generate PDF', error);
    }
  }
}
