import { Injectable, inject } from '@angular/core';

import { AppLogger } from '@zel/engine';

import { TournamentDbService } from '../../../storage';
import {
  NO_TRANSACTIONS_IN_DUMP,
  PUBLIC_EXPORT_NOT_IMPORTABLE,
  TEXT_TOO_LONG_IN_DUMP,
  TROVI_NOT_IMPORTABLE,
  UNKNOWN_FILE_FORMAT,
  XML_NOT_IMPLEMENTED,
  importFileKind,
  parseDump,
} from '../tournament-dump-import';

/** Stored, or refused with the translation key of the reason the dialog shows. */
export type ImportOutcome = { imported: true } | { imported: false; reason: string };

const REASON = 'TOURNAMENT_LIST-IMPORT_ERROR-';

/** The reason shown for a file whose reading or storing failed. */
export function refusalReason(error: unknown): string {
  if (error instanceof SyntaxError) return REASON + 'NOT_JSON';
  const message = error instanceof Error ? error.message : String(error);
  if (message === PUBLIC_EXPORT_NOT_IMPORTABLE) return REASON + 'PUBLIC_EXPORT';
  if (message === UNKNOWN_FILE_FORMAT) return REASON + 'UNKNOWN_FORMAT';
  if (message === NO_TRANSACTIONS_IN_DUMP) return REASON + 'NO_TRANSACTIONS';
  if (message.startsWith('Invalid transaction in the dump')) return REASON + 'INVALID_DUMP';
  if (message.startsWith(TEXT_TOO_LONG_IN_DUMP)) return REASON + 'TOO_LONG';
  return REASON + 'FAILED';
}

/**
 * Imports a chosen tournament file: a dump or a previous-generation export is stored as the
 * tournament (replacing one of the same id); the summary processor then lists it.
 */
@Injectable({ providedIn: 'root' })
export class TournamentFileImporter {
  private readonly logger = AppLogger.get('ImportTournamentDialogComponent');
  private readonly db = inject(TournamentDbService);

  /**
   * Imported once the tournament is stored (the dialog closes). Failures are logged and give
   * the reason (the dialog stays open and shows it); an XML file fails loudly, as it is not
   * supported yet.
   */
  async importFile(file: { name: string; text(): Promise<string> }): Promise<ImportOutcome> {
    switch (importFileKind(file.name)) {
      case 'trovi':
        this.logger.error(TROVI_NOT_IMPORTABLE);
        return { imported: false, reason: REASON + 'TROVI' };
      case 'xml':
        throw new Error(XML_NOT_IMPLEMENTED);
      case 'ignored':
        return { imported: false, reason: REASON + 'FILE_TYPE' };
      case 'json':
        break;
    }
    try {
      const dump = parseDump(await file.text());
      await this.db.importTournamentFromDump(dump, true);
      return { imported: true };
    } catch (error) {
      this.logger.error('Error importing tournament', error);
      return { imported: false, reason: refusalReason(error) };
    }
  }
}
