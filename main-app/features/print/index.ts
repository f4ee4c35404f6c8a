// Exports and printing: tournament dumps, public exports, SportXML result documents and PDF documents.
export {
  TournamentExportService,
  DUMP_FALLBACK_NAME,
  uniqueFileNames,
  type ExportedFile,
} from './tournament-export.service';
export { SportXMLExporter, getSystem, type SportXMLTranslations } from './sportxml/sportxml-exporter';
export { SportXMLWriter, xmlSafeText } from './sportxml/sportxml-writer';
export {
  SportXMLPlayerSource,
  createSportXMLPlayerMap,
  SPORTXML_FEDERATION_DATABASE,
  type SportXMLLocalPlayer,
  type SportXMLFederationPlayer,
} from './sportxml/player-map';
export type { SportXMLElement, SportXMLPlayerMeta, SportXMLPlayerMap } from './sportxml/sportxml-model';
export { fileNamePart } from './sportxml/file-name-part';
export { PdfGeneratorService } from './pdf/pdf-generator.service';
export { loadPdfMake, renderPdf } from './pdf/pdf-generator';
export { TournamentPrintService } from './pdf/tournament-print.service';
export { PrintLogoLoader } from './pdf/print-logo-loader';
export { PrintEntryNames, type PrintNamedEntry } from './pdf/print-entry-names';
export { buildScoreSheetsDoc } from './pdf/score-sheets';
export { buildMatchListDoc } from './pdf/match-list';
export { buildStandingsDoc, buildFinalRankingDoc } from './pdf/standings';
export { PrintDialogComponent, type PrintDialogData } from './pdf/print-dialog.component';
export { PrintDialogOpener } from './pdf/print-dialog-opener';
export type { PdfDocument, PdfLogo, PrintChrome, PrintMatch, PrintRound } from './pdf/pdf-model';
export {
  openTournamentDbDialog,
  openTournamentListDebugDialog,
  openPlayerDbDebugDialog,
  AppDebugService,
  DebugPlayerDatabase,
  DebugSummaryProcessor,
  buildMatrix,
  randomMatchResult,
  type PairingMatrix,
  type RandomSource,
} from './debug';
