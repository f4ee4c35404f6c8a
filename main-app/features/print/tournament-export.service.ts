// The three ways a stored tournament leaves the program: its public export,
// the dump of its stored log, and SportXML result documents.
import { Injectable, inject } from '@angular/core';
import { TranslateService } from '@ngx-translate/core';

import { AppLogger, PublicTournamentExport, type PublicTournamentExportData, type TournamentId } from '@zel/engine';
import { TournamentDbService, TournamentLoaderService, type TournamentDump } from '../../storage';
import { createSportXMLPlayerMap, SportXMLPlayerSource } from './sportxml/player-map';
import { GROUP_NAME_KEY, SportXMLExporter, TRANSLATED_GROUP_NAMES } from './sportxml/sportxml-exporter';
import type { SportXMLPlayerMap } from './sportxml/sportxml-model';
import { attribute } from './sportxml/sportxml-model';
import { SportXMLWriter } from './sportxml/sportxml-writer';
import { fileNamePart } from './sportxml/file-name-part';

export const DUMP_FALLBACK_NAME = 'tournament-dump';

export interface ExportedFile {
  filename: string;
  data: string;
}

/** "name.xml", and "name_2.xml", "name_3.xml" ... for later documents of the same name. */
export function uniqueFileNames(names: string[], extension: string): string[] {
  const seen = new Map<string, number>();
  const used = new Set<string>();
  return names.map((name) => {
    let n = seen.get(name) ?? 0;
    let candidate: string;
    do {
      n += 1;
      candidate = n === 1 ? `${name}${extension}` : `${name}_${n}${extension}`;
    } while (used.has(candidate));
    seen.set(name, n);
    used.add(candidate);
    return candidate;
  });
}

@Injectable({ providedIn: 'root' })
export class TournamentExportService {
  private readonly logger = AppLogger.get('TournamentExportService');
  private readonly db = inject(TournamentDbService);
  private readonly loader = inject(TournamentLoaderService);
  private readonly players = inject(SportXMLPlayerSource);
  private readonly translate = inject(TranslateService, { optional: true });

  /** The public export of the stored tournament. */
  async exportTournament(tournamentId: TournamentId): Promise<PublicTournamentExportData> {
    this.logger.info('exportTournament', tournamentId);
    const loaded = await this.loader.loadTournament(tournamentId);
    try {
      return new PublicTournamentExport(loaded.store).createExport(tournamentId);
    } finally {
      loaded.destroy();
    }
  }

  /** The stored log as it is, with its summary; the tournament is not loaded or checked. */
  async exportDatabaseDump(tournamentId: TournamentId): Promise<TournamentDump> {
    const [transactions, meta] = await Promise.all([
      this.db.getTransactions(tournamentId),
      this.db.getTournamentMeta(tournamentId),
    ]);
    const dump: TournamentDump = { name: meta?.name ?? DUMP_FALLBACK_NAME, transactions };
    if (meta) dump.meta = meta;
    return dump;
  }

  /** One SportXML document per group, named by its discipline name. */
  async exportTournamentAsSportXML(tournamentId: TournamentId): Promise<ExportedFile[]> {
    this.logger.info('exportTournamentAsSportXML', tournamentId);
    const [playerMap, loaded] = await Promise.all([
      this.createSportXMLPlayerMap(),
      this.loader.loadTournament(tournamentId),
    ]);
    try {
      const documents = new SportXMLExporter(loaded.reader, playerMap, this.translations()).convertAll(tournamentId);
      const names = documents.map((doc) => fileNamePart(attribute(doc.children[0], 'name') ?? ''));
      const filenames = uniqueFileNames(names, '.xml');
      const texts = await Promise.all(documents.map((doc) => new SportXMLWriter(doc).export()));
      return texts.map((data, i) => ({ filename: filenames[i], data }));
    } finally {
      loaded.destroy();
    }
  }

  createSportXMLPlayerMap(): Promise<SportXMLPlayerMap> {
    return createSportXMLPlayerMap(this.players);
  }

  private translations(): Record<string, string> {
    const out: Record<string, string> = {};
    for (const key of [...TRANSLATED_GROUP_NAMES, GROUP_NAME_KEY]) {
      const value = this.translate?.instant(key, key === GROUP_NAME_KEY ? { index: '{index}' } : undefined);
      if (typeof value === 'string' && value !== key) out[key] = value;
    }
    return out;
  }
}
