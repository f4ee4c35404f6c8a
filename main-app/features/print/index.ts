// Exports: tournament dumps, public exports and SportXML result documents.
export {
  TournamentExportService,
  DUMP_FALLBACK_NAME,
  uniqueFileNames,
  type ExportedFile,
} from './tournament-export.service';
export {
  SportXMLExporter,
  getSystem,
  NO_PARTNER_ENTRY_ID,
  type SportXMLTranslations,
} from './sportxml/sportxml-exporter';
export { SportXMLWriter, xmlSafeText } from './sportxml/sportxml-writer';
export {
  SportXMLPlayerSource,
  createSportXMLPlayerMap,
  SPORTXML_FEDERATION_DATABASE,
  type SportXMLLocalPlayer,
  type SportXMLFederationPlayer,
} from './sportxml/player-map';
export type { SportXMLElement, SportXMLPlayerMeta, SportXMLPlayerMap } from './sportxml/sportxml-model';
export { slugify, fileNamePart } from './sportxml/slugify';
export {
  openTournamentDbDialog,
  openTournamentListDebugDialog,
  AppDebugService,
  DebugPlayerDatabase,
  DebugSummaryProcessor,
  buildMatrix,
  randomMatchResult,
  type PairingMatrix,
  type RandomSource,
} from './debug';
