import { Injectable, inject } from '@angular/core';

import { AppLogger } from '@zel/engine';

import { TournamentExportService } from '../print';
import { DateFormatService, LogStorageService, saveFile } from '../../shell';
import type { StoredTournamentMeta } from '../../storage';
import { SnackBarService } from '../../ui-kit';
import { dumpFileName, publicExportFileName, sportXmlZipName } from './export-file-names';
import { dumpAllIndexedDatabases, dumpEntryName } from './indexed-db-dump';
import type { TournamentExportFormat } from './table/list-item-actions.component';

const TEXT_FILE = 'text/plain;charset=utf-8';

/** The downloads of the tournament list: one tournament in a chosen format, the logs, every database. */
@Injectable({ providedIn: 'root' })
export class TournamentListExports {
  private readonly logger = AppLogger.get('TournamentListComponent');
  private readonly exporter = inject(TournamentExportService);
  private readonly logs = inject(LogStorageService);
  private readonly dates = inject(DateFormatService);
  private readonly snackBar = inject(SnackBarService);
  /** Where the files go (replaced in tests). */
  saveFile: (blob: Blob, fileName: string) => Promise<void> = saveFile;

  exportTournamentAsFormat({ format, meta }: { format: TournamentExportFormat | string; meta: StoredTournamentMeta }) {
    this.logger.info('exportTournamentAsFormat', format, meta._id);
    switch (format) {
      case 'Export':
        return this.exportTournament(meta);
      case 'SportXML':
        return this.exportTournamentToSportXml(meta);
      case 'Dump':
        return this.exportTournamentDump(meta);
      default:
        throw new Error('Unknown export format: ' + format);
    }
  }

  /** The public export, indented by two spaces. */
  async exportTournament(meta: StoredTournamentMeta): Promise<void> {
    this.logger.info('exportTournament', meta._id);
    const data = await this.exporter.exportTournament(meta._id);
    const name = String((data as { name?: string }).name ?? meta.name ?? '');
    await this.saveFile(new Blob([JSON.stringify(data, null, 2)], { type: TEXT_FILE }), publicExportFileName(name));
  }

  /** The tournament's stored transactions, indented by two spaces. */
  async exportTournamentDump(meta: StoredTournamentMeta): Promise<void> {
    this.logger.info('exportTournamentDump', meta._id);
    const dump = await this.exporter.exportDatabaseDump(meta._id);
    await this.saveFile(new Blob([JSON.stringify(dump, null, 2)], { type: TEXT_FILE }), dumpFileName(dump.name ?? ''));
  }

  /** The SportXML documents in one zip, stored uncompressed. */
  async exportTournamentToSportXml(meta: StoredTournamentMeta): Promise<void> {
    this.logger.info('exportTournamentToSportXml', meta._id);
    const files = await this.exporter.exportTournamentAsSportXML(meta._id);
    const { zipSync, strToU8 } = await import('fflate');
    const entries: Record<string, Uint8Array> = {};
    for (const file of files) entries[file.filename] = strToU8(file.data);
    const zip = zipSync(entries, { level: 0 });
    await this.saveFile(new Blob([zip as BlobPart], { type: 'application/zip' }), sportXmlZipName(meta));
  }

  async exportLogs(): Promise<void> {
    this.logger.info('exportLogs');
    this.snackBar.toast('TOURNAMENT_LIST-SNACKBAR-EXPORTING_LOGS');
    const text = await this.logs.exportLogsAsText();
    const { zipSync, strToU8 } = await import('fflate');
    const zip = zipSync({ 'logs.txt': strToU8(text) }, { level: 6 });
    const fileName = this.dates.formatDate('yyyy-MM-dd') + '-morvalen-logs.zip';
    await this.saveFile(new Blob([zip as BlobPart], { type: 'application/zip' }), fileName);
  }

  async exportDatabaseDump(): Promise<void> {
    this.logger.info('exportDatabaseDump');
    this.snackBar.toast('TOURNAMENT_LIST-SNACKBAR-EXPORTING_DATABASE');
    const dumps = await dumpAllIndexedDatabases();
    const { zipSync, strToU8 } = await import('fflate');
    const entries: Record<string, Uint8Array> = {};
    for (const { database, content } of dumps)
      for (const [store, records] of Object.entries(content))
        entries[dumpEntryName(database, store)] = strToU8(JSON.stringify(records));
    const zip = zipSync(entries, { level: 6 });
    const fileName = this.dates.formatDate('yyyy-MM-dd') + '-morvalen-dump.zip';
    await this.saveFile(new Blob([zip as BlobPart], { type: 'application/zip' }), fileName);
  }
}
