// The lines of an import as players: from a mapped table or from pasted text.
import { splitFullName, type SearchPlayer } from '../../../players';
import type { ColumnMapping, ImportTable, PlayerField } from './csv-table';

export type IssueKind =
  | 'duplicate-in-input'
  | 'already-in-discipline'
  | 'team-line-not-allowed'
  | 'single-line-in-team-input'
  | 'team-size-mismatch'
  | 'unresolved-link'
  | 'player-duplicate-in-input'
  | 'player-already-in-discipline'
  | 'empty-name';

export type PlayerLink =
  | { kind: 'linked'; player: SearchPlayer; via: 'id' | 'name' | 'manual' }
  | { kind: 'id-not-found'; id: string }
  | { kind: 'unlinked' };

export interface ImportPlayer {
  /** The name as shown. */
  raw: string;
  explicitId?: string;
  firstName: string;
  lastName: string;
  club?: string;
  link?: PlayerLink;
}

export interface ImportRow {
  key: string;
  /** The line's text. */
  raw: string;
  players: ImportPlayer[];
  issues: IssueKind[];
  blocking: boolean;
  include: boolean;
  /** The players as the entries will be made of them (set by validation). */
  searchPlayers?: SearchPlayer[];
}

const collapse = (text: string) => text.replace(/\s+/g, ' ').trim();

export type MappedFields = Partial<Record<PlayerField, string>>;

/** The player of one line's mapped cells; null when it has no name. */
export function importPlayerFromFields(fields: MappedFields): ImportPlayer | null {
  let firstName = fields.firstName ?? '';
  let lastName = fields.lastName ?? '';
  const fullName = fields.fullName ?? '';
  if (fullName && !fields.firstName && !fields.lastName) ({ firstName, lastName } = splitFullName(fullName));
  const raw = collapse(
    fullName.includes(',') ? `${firstName} ${lastName}` : fullName ? fullName : `${firstName} ${lastName}`,
  );
  if (!raw) return null;
  const player: ImportPlayer = { raw, firstName, lastName };
  if (fields.id) player.explicitId = fields.id;
  if (fields.club) player.club = fields.club;
  return player;
}

const newRow = (index: number, raw: string, players: ImportPlayer[]): ImportRow => ({
  key: `row-${index}`,
  raw,
  players,
  issues: [],
  blocking: false,
  include: true,
});

export function rowsFromCsvTable(
  table: Pick<ImportTable, 'rows'>,
  mapping: ColumnMapping,
  hasHeader: boolean,
): ImportRow[] {
  const result: ImportRow[] = [];
  for (const cells of hasHeader ? table.rows.slice(1) : table.rows) {
    const byIndex = new Map<number, MappedFields>();
    mapping.forEach((assignment, column) => {
      if (assignment.field === 'ignore') return;
      const value = (cells[column] ?? '').trim();
      if (!value) return;
      const fields = byIndex.get(assignment.playerIndex) ?? {};
      fields[assignment.field] ??= value;
      byIndex.set(assignment.playerIndex, fields);
    });
    const players = [...byIndex.entries()]
      .sort(([a], [b]) => a - b)
      .map(([, fields]) => importPlayerFromFields(fields))
      .filter((p): p is ImportPlayer => p !== null);
    if (players.length === 0) continue;
    result.push(newRow(result.length, players.map((p) => p.raw).join(' / '), players));
  }
  return result;
}

/** A typed player: an optional "#id" first, then the name. */
function playerFromText(part: string): ImportPlayer | null {
  let rest = part;
  let explicitId: string | undefined;
  if (rest.startsWith('#')) {
    const match = /^#(\S*)/.exec(rest)!;
    explicitId = match[1] || undefined;
    rest = rest.slice(match[0].length);
  }
  rest = rest.trim();
  if (!rest && !explicitId) return null;
  const { firstName, lastName } = splitFullName(rest);
  const player: ImportPlayer = {
    raw: rest.includes(',') ? `${firstName} ${lastName}`.trim() : rest,
    firstName,
    lastName,
  };
  if (explicitId) player.explicitId = explicitId;
  return player;
}

export function parseTextInput(text: string): ImportRow[] {
  const seen = new Set<string>();
  const result: ImportRow[] = [];
  for (const piece of text.split(/;|\r\n|\r|\n/)) {
    const line = piece.trim();
    if (!line || seen.has(line)) continue;
    seen.add(line);
    const players = line
      .split('/')
      .map((part) => part.trim())
      .filter((part) => part !== '')
      .map(playerFromText)
      .filter((p): p is ImportPlayer => p !== null);
    if (players.length > 0) result.push(newRow(result.length, line, players));
  }
  return result;
}
