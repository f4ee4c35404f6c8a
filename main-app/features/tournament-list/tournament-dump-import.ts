// Reading a tournament file chosen for import: a tournament dump as it is, or a file of the
// previous product generation rebuilt into transactions by the engine.
import {
  LegacyExportConverter,
  TournamentImporter,
  isLegacyTournamentExport,
  type LegacyTournamentExport,
} from '@zel/engine';

import type { StoredTransaction, TournamentDump } from '../../storage';
import { FREE_TEXT_MAX_LENGTH, NAME_MAX_LENGTH } from '../../ui-kit';

export const NO_TRANSACTIONS_IN_DUMP = 'Could not find any transactions in the dump';
export const UNKNOWN_FILE_FORMAT = 'Unknown file format: neither a zel dump nor a Morvalen v2 export';
export const PUBLIC_EXPORT_NOT_IMPORTABLE =
  'A public tournament export cannot be imported: import the database dump of the tournament';
export const TROVI_NOT_IMPORTABLE = '.trovi files cannot be imported. Export the tournament as JSON in Morvalen v2.';
export const XML_NOT_IMPLEMENTED = 'Not implemented';
/** Start of the error for a name or free text in a file longer than its field takes. */
export const TEXT_TOO_LONG_IN_DUMP = 'Text too long in the dump';

/** Free texts of the forms (descriptions, information, comments); every `name`/`...Name` is a name. */
const FREE_TEXT_FIELDS = new Set(['description', 'preRegistrationInfo', 'comment', 'notes']);

/** The limit of a field by its key: names 200, free texts 5,000; other fields are not limited here. */
function textLimit(key: string): number | null {
  if (FREE_TEXT_FIELDS.has(key)) return FREE_TEXT_MAX_LENGTH;
  if (key === 'name' || key.endsWith('Name')) return NAME_MAX_LENGTH;
  return null;
}

/**
 * Refuses a dump holding a name or free text longer than the field that edits it takes, so
 * that nothing stored is longer than a user could type. Walks the records without recursion
 * (a deeply nested file cannot overflow the stack).
 */
export function checkTextLengths(dump: unknown): void {
  const pending: Array<{ value: unknown; path: string }> = [{ value: dump, path: '' }];
  while (pending.length > 0) {
    const { value, path } = pending.pop()!;
    if (typeof value !== 'object' || value === null) continue;
    for (const [key, child] of Object.entries(value)) {
      const childPath = path ? `${path}.${key}` : key;
      if (typeof child === 'string') {
        const limit = Array.isArray(value) ? null : textLimit(key);
        if (limit !== null && child.length > limit)
          throw new Error(`${TEXT_TOO_LONG_IN_DUMP}: ${childPath} has ${child.length} characters, at most ${limit}`);
      } else if (typeof child === 'object' && child !== null) {
        pending.push({ value: child, path: childPath });
      }
    }
  }
}

/** How a chosen file is handled, by the end of its name. */
export type ImportFileKind = 'json' | 'trovi' | 'xml' | 'ignored';

export function importFileKind(fileName: string): ImportFileKind {
  if (fileName.endsWith('.json')) return 'json';
  if (fileName.endsWith('.trovi')) return 'trovi';
  if (fileName.endsWith('.xml')) return 'xml';
  return 'ignored';
}

/**
 * The dump a file's text stands for. A `transactions` list makes it a dump (used unchanged);
 * `qualifying` and `eliminations` lists make it a previous-generation export, converted as a
 * finished tournament and rebuilt into its transactions; anything else is refused.
 */
export function parseDump(text: string): TournamentDump {
  const data: unknown = JSON.parse(text);
  const record =
    typeof data === 'object' && data !== null && !Array.isArray(data) ? (data as Record<string, unknown>) : null;
  if (record && Array.isArray(record['transactions'])) {
    if (record['transactions'].length === 0) throw new Error(NO_TRANSACTIONS_IN_DUMP);
    checkTextLengths(record);
    return record as unknown as TournamentDump;
  }
  if (record && isLegacyTournamentExport(record)) {
    checkTextLengths(record);
    return convertLegacyExport(record);
  }
  if (record && isPublicExport(record)) throw new Error(PUBLIC_EXPORT_NOT_IMPORTABLE);
  throw new Error(UNKNOWN_FILE_FORMAT);
}

/** The list's "Export (JSON)" file: a nested picture with a version, disciplines and entries. */
function isPublicExport(record: Record<string, unknown>): boolean {
  return typeof record['version'] === 'number' && Array.isArray(record['disciplines']);
}

function convertLegacyExport(legacy: LegacyTournamentExport): TournamentDump {
  const converted = new LegacyExportConverter().convert(legacy, { state: 'finished' });
  const imported = new TournamentImporter().import(converted);
  try {
    return {
      name: String(converted['name'] ?? ''),
      transactions: imported.transactions as StoredTransaction[],
    };
  } finally {
    imported.persistence.destroy();
    imported.persistence.store.destroy();
  }
}
