import { Injectable, inject } from '@angular/core';

import { AppLogger } from '@zel/engine';

import { TournamentDbService } from '../../../storage';
import { TROVI_NOT_IMPORTABLE, XML_NOT_IMPLEMENTED, importFileKind, parseDump } from '../tournament-dump-import';

/**
 * Imports a chosen tournament file: a dump or a previous-generation export is stored as the
 * tournament (replacing one of the same id); the summary processor then lists it.
 */
@Injectable({ providedIn: 'root' })
export class TournamentFileImporter {
  private readonly logger = AppLogger.get('ImportTournamentDialogComponent');
  private readonly db = inject(TournamentDbService);

  /**
   * True once the tournament is stored (the dialog closes). Failures are logged and give
   * false (the dialog stays open); an XML file fails loudly, as it is not supported yet.
   */
  async importFile(file: { name: string; text(): Promise<string> }): Promise<boolean> {
    switch (importFileKind(file.name)) {
      case 'trovi':
        this.logger.error(TROVI_NOT_IMPORTABLE);
        return false;
      case 'xml':
        throw new Error(XML_NOT_IMPLEMENTED);
      case 'ignored':
        return false;
      case 'json':
        break;
    }
    try {
      const dump = parseDump(await file.text());
      await this.db.importTournamentFromDump(dump, true);
      return true;
    } catch (error) {
      this.logger.error('Error importing tournament', error);
      return false;
    }
  }
}
