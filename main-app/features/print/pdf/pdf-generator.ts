// The PDF generator: loaded on first use with the Roboto files embedded in the build.
import type { PdfDocument } from './pdf-model';

/** The part of the generator the application uses. */
export interface PdfMake {
  createPdf(doc: PdfDocument): { getBuffer(): Promise<Uint8Array> };
  addVirtualFileSystem(vfs: Record<string, string>): void;
  fonts: Record<string, Record<string, string>>;
}

export const ROBOTO_FONTS = {
  Roboto: {
    normal: 'Roboto-Regular.ttf',
    bold: 'Roboto-Medium.ttf',
    italics: 'Roboto-Italic.ttf',
    bolditalics: 'Roboto-MediumItalic.ttf',
  },
};

let loading: Promise<PdfMake> | undefined;

function moduleValue<T>(module: unknown): T {
  const m = module as { default?: T };
  return (m.default ?? module) as T;
}

/** The generator with the embedded fonts registered; loaded once (a failed load is tried again next time). */
export function loadPdfMake(): Promise<PdfMake> {
  loading ??= (async () => {
    const [generator, fonts] = await Promise.all([import('pdfmake/build/pdfmake'), import('pdfmake/build/vfs_fonts')]);
    const pdfMake = moduleValue<PdfMake>(generator);
    pdfMake.addVirtualFileSystem(moduleValue<Record<string, string>>(fonts));
    pdfMake.fonts = ROBOTO_FONTS;
    return pdfMake;
  })().catch((error: unknown) => {
    loading = undefined;
    throw error;
  });
  return loading;
}

let warming: Promise<void> | undefined;

/** Rows of the warm-up document: enough for a page break, a quarter of a large ranking. */
const WARM_UP_ROWS = 64;

/**
 * A small document of the shape of the printed lists: a centred table of unbreakable rows in the
 * regular and the bold font over two pages, with a footer. Rendering it once lets the engine
 * compile the layout and pagination code a real document runs through, not only decode the fonts.
 */
function warmUpDocument(): PdfDocument {
  const body = Array.from({ length: WARM_UP_ROWS }, (_, i) => [
    { text: String(i + 1), bold: true, alignment: 'center', margin: [0, 12, 0, 4] },
    { text: `Morvalen ${i} 0123456789`, alignment: 'left', margin: [12, 12, 12, 4] },
  ]);
  return {
    pageSize: 'A4',
    footer: (page: number, pages: number) => ({ text: `${page} / ${pages}`, alignment: 'center', fontSize: 8 }),
    content: [
      { text: 'Morvalen', fontSize: 20, bold: true, alignment: 'center', margin: [0, 0, 0, 20] },
      {
        columns: [
          { width: '*', text: '' },
          { width: 'auto', table: { dontBreakRows: true, widths: [20, 'auto'], body } },
          { width: '*', text: '' },
        ],
      },
    ],
  };
}

/**
 * Loads the generator and renders a small document of the printed lists' shape once, so that the
 * first real document finds the fonts decoded and the renderer's code compiled. A failure is
 * passed on (and the next call tries again); rendering does not depend on it.
 */
export function preloadPdfMake(): Promise<void> {
  warming ??= loadPdfMake()
    .then((pdfMake) => pdfMake.createPdf(warmUpDocument()).getBuffer())
    .then(() => undefined)
    .catch((error: unknown) => {
      warming = undefined;
      throw error;
    });
  return warming;
}

/** The document rendered as PDF bytes. */
export async function renderPdf(doc: PdfDocument): Promise<Uint8Array> {
  const pdfMake = await loadPdfMake();
  return pdfMake.createPdf(doc).getBuffer();
}
