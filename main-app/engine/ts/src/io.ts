// Tournament exports and imports: the hashed public export (version 21) with the
// played-match rows of the displays, the converter of the previous generation's
// files, and the importer that rebuilds a tournament as one transaction.
import { engineCommands } from './bridge';
import {
  PersistenceService,
  TournamentRepos,
  type EngineRecord,
  type Transaction,
  type TournamentSnapshot,
} from './core';
import type { TournamentId } from './ids';

const publicExportCommands = engineCommands('publicExport', ['createExport', 'playedMatchRows']);
const legacyExportConverterCommands = engineCommands('legacyExportConverter', ['convert']);
const tournamentImporterCommands = engineCommands('tournamentImporter', ['import']);

/** A nested export record; every one carries `hash`, the digest of its other fields. */
export interface HashedRecord extends EngineRecord {
  hash: string;
}

export interface PublicExportEntry extends HashedRecord {
  _id: string;
  type: string;
  name: string[];
  paused: boolean;
  removed: boolean;
  markedForRemoval: boolean;
  guest: boolean;
  players?: string[];
}

export interface PublicExportCourt extends HashedRecord {
  _id: string;
  name?: string;
  number?: number;
  active: boolean;
  currentStageId?: string;
  currentGroupId?: string;
  currentMatchId?: string;
}

export interface PublicExportMatch extends HashedRecord {
  _id: string;
  state?: string;
  startTime?: string;
}

export interface PublicExportRound extends HashedRecord {
  _id: string;
  index: number;
  name: string;
  matches: PublicExportMatch[];
}

export interface PublicExportGroup extends HashedRecord {
  _id: string;
  name?: string;
  order?: number;
  state?: string;
  tournamentMode: string;
  options: HashedRecord;
  standingsConfig: HashedRecord;
  rounds: PublicExportRound[];
  standings: HashedRecord[];
}

export interface PublicExportStage extends HashedRecord {
  _id: string;
  name?: string;
  state?: string;
  options: HashedRecord;
  tournamentMode?: string;
  groups: PublicExportGroup[];
}

export interface PublicExportDiscipline extends HashedRecord {
  _id: string;
  name?: string;
  shortName?: string;
  entryType?: string;
  finished: boolean;
  stages: PublicExportStage[];
  entryIds: string[];
}

/** The public export of one tournament (also the shape the importer reads). */
export interface PublicTournamentExportData extends EngineRecord {
  _id: TournamentId;
  name?: string;
  options: HashedRecord;
  disciplines: PublicExportDiscipline[];
  version: number;
  courts: PublicExportCourt[];
  entries: PublicExportEntry[];
  reannouncements: HashedRecord[];
}

export interface PlayedMatchRow {
  disciplineId: string;
  disciplineName?: string;
  disciplineShortName?: string;
  stageId: string;
  stageName?: string;
  groupId: string;
  groupName: string;
  groupOrder?: number;
  roundId: string;
  roundName: string;
  match: PublicExportMatch;
  leftEntry?: PublicExportEntry | PublicExportEntry[];
  rightEntry?: PublicExportEntry | PublicExportEntry[];
  leftHasReannouncement: boolean;
  rightHasReannouncement: boolean;
  courts: PublicExportCourt[];
  startTime?: string;
}

/** The export of a tournament store; computed on a copy, the store is not touched. */
export class PublicTournamentExport {
  constructor(private readonly store: TournamentRepos) {}

  createExport(tournamentId: TournamentId): PublicTournamentExportData {
    return publicExportCommands.createExport<PublicTournamentExportData>({
      store: this.store.handle,
      tournamentId,
    });
  }

  /** The export of a snapshot (no store needed). */
  static fromSnapshot(snapshot: TournamentSnapshot, tournamentId?: TournamentId): PublicTournamentExportData {
    return publicExportCommands.createExport<PublicTournamentExportData>({ snapshot, tournamentId });
  }
}

/** Match id -> row, for every played match of every running group of every running stage. */
export function playedMatchRows(publicExport: PublicTournamentExportData): Record<string, PlayedMatchRow> {
  return publicExportCommands.playedMatchRows<Record<string, PlayedMatchRow>>({ export: publicExport });
}

/** A file of the previous product generation: recognised by `qualifying` and `eliminations`. */
export interface LegacyTournamentExport extends EngineRecord {
  _id: string;
  qualifying: EngineRecord[];
  eliminations: EngineRecord[];
}

export function isLegacyTournamentExport(value: unknown): value is LegacyTournamentExport {
  const v = value as { qualifying?: unknown; eliminations?: unknown } | null;
  return typeof v === 'object' && v !== null && Array.isArray(v.qualifying) && Array.isArray(v.eliminations);
}

export class LegacyExportConverter {
  /** The export shape, the override's fields laid over its top level. */
  convert(legacyExport: LegacyTournamentExport, override: Partial<PublicTournamentExportData> = {}) {
    return legacyExportConverterCommands.convert<PublicTournamentExportData>({ legacyExport, override });
  }
}

export interface ImportedTournament {
  tournamentId: TournamentId;
  persistence: PersistenceService;
  transactions: Transaction[];
}

export class TournamentImporter {
  /**
   * Rebuilds the tournament in a new engine instance; its whole content is the one
   * IMPORT_TOURNAMENT transaction handed out. The caller owns (and destroys) the instance.
   */
  import(exportShape: PublicTournamentExportData, { streamsEnabled = false } = {}): ImportedTournament {
    const answer = tournamentImporterCommands.import<{
      tournamentId: TournamentId;
      store: number;
      transactions: Transaction[];
    }>({ export: exportShape, streamsEnabled });
    const store = new TournamentRepos(answer.tournamentId, streamsEnabled, answer.store);
    const last = answer.transactions[answer.transactions.length - 1];
    const persistence = new PersistenceService(store, {
      transactionNumber: last.number,
      transactionTimestamp: last.timestamp,
      internalId: last.internalId,
    });
    return { tournamentId: answer.tournamentId, persistence, transactions: answer.transactions };
  }
}
