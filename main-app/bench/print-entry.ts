// What the printing benchmark runs in Node: the final ranking's builder and the real generator.
export { buildFinalRankingDoc } from '../features/print/pdf/standings';
export { loadPdfMake, preloadPdfMake, renderPdf } from '../features/print/pdf/pdf-generator';
