// The page of the printing benchmark's Chromium stage: the final ranking of 256 entries built and
// rendered by the generator the application loads, as a chunk fetched on first use. The page
// starts the generator's load when asked to (as the print dialog does once it is drawn) and
// times Generate to the PDF's bytes.
import { buildFinalRankingDoc, preloadPdfMake, renderPdf } from './print-entry';

declare global {
  interface Window {
    printBench: { preload(): void; generate(entries: number): Promise<{ ms: number; bytes: number }> };
  }
}

const doc = (entries: number) => {
  // Places as an elimination gives them: 1, 2, 3, 3, 5 ×4, 9 ×8, ...
  const rows = Array.from({ length: entries }, (_, i) => {
    const result = i < 2 ? i + 1 : 2 ** Math.floor(Math.log2(i)) + 1;
    return { result, order: i, name: `Player ${i + 1} Longname / Partner ${i + 1} Surname` };
  });
  return buildFinalRankingDoc({
    tournament: { name: 'Benchmark Open 2026' },
    stagePrintName: 'O - Elimination',
    trees: [{ name: 'Group 1', rows }],
    chrome: { footerDateText: '16 December 2026' },
  });
};

window.printBench = {
  // as the print dialog's preload does
  preload: () => void preloadPdfMake(),
  async generate(entries) {
    const started = performance.now();
    const bytes = await renderPdf(doc(entries));
    return { ms: performance.now() - started, bytes: bytes.length };
  },
};
