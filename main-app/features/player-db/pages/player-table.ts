// The player table's columns, search texts and sort order.
import {
  createSearchIndex,
  type SearchIndex,
  LocalDBPlayer,
  type DBPlayer,
  type LocalDatabaseSettings,
} from '../../../players';

export type PlayerTableColumn = 'player' | 'rating' | 'member' | 'club' | 'comment' | 'tags';
export type SortDirection = 'asc' | 'desc';

/** The columns the settings allow, in table order; the player column always. */
export function availableTableColumns(settings: LocalDatabaseSettings | undefined): PlayerTableColumn[] {
  const columns: PlayerTableColumn[] = ['player'];
  if (settings?.usePlayerRating) columns.push('rating');
  if (settings?.useMemberStatus) columns.push('member');
  if (settings?.useExternalDatabase) columns.push('club');
  columns.push('comment', 'tags');
  return columns;
}

/** The player column, then the stored choice that is available; all available columns when nothing is stored. */
export function activatedTableColumns(settings: LocalDatabaseSettings | undefined): PlayerTableColumn[] {
  const available = availableTableColumns(settings);
  const stored = settings?.tableColumns;
  if (!stored || stored.length === 0) return available;
  return available.filter((c) => c === 'player' || stored.includes(c));
}

/**
 * The text a player is found by: each name followed by a blank, then the tag
 * names joined by blanks (a single tag too).
 */
export function playerSearchText(player: LocalDBPlayer): string {
  let text = '';
  for (const name of [player.firstName, player.lastName, player.nickName, player.chineseName]) {
    if (name) text += `${name} `;
  }
  const tags = (player.tags ?? []).map((t) => t.name).filter(Boolean);
  return text + tags.join(' ');
}

/** The shown club names of a player's linked federation records, joined by ", ". */
export function clubNames(
  player: Pick<LocalDBPlayer, 'refs'>,
  lookup: (source: string, id: string) => DBPlayer | LocalDBPlayer | undefined,
): string {
  const clubs: string[] = [];
  for (const ref of player.refs ?? []) {
    const record = lookup(ref.source, ref._id) as DBPlayer | undefined;
    for (const membership of record?.clubMemberships ?? []) if (membership.club) clubs.push(membership.club);
  }
  return clubs.join(', ');
}

/** The value a column sorts by. */
export function sortValue(
  player: LocalDBPlayer,
  column: PlayerTableColumn,
  clubs: (player: LocalDBPlayer) => string,
): string | number | boolean {
  switch (column) {
    case 'rating':
      return player.rating ?? 0;
    case 'member':
      return player.member ?? false;
    case 'club':
      return clubs(player);
    case 'comment':
      return player.comment ?? '';
    case 'tags':
      return player.tags?.[0]?.name ?? '';
    default:
      return LocalDBPlayer.getDisplayName(player);
  }
}

const asNumber = (value: string | number | boolean): number | undefined => {
  if (typeof value === 'number') return value;
  if (typeof value === 'boolean') return value ? 1 : 0;
  if (value.trim() === '') return undefined;
  const n = Number(value);
  return Number.isFinite(n) ? n : undefined;
};

/** Values that read as numbers compare as numbers, others as text. */
export function compareSortValues(a: string | number | boolean, b: string | number | boolean): number {
  const x = asNumber(a);
  const y = asNumber(b);
  if (x !== undefined && y !== undefined) return x - y;
  return String(a).localeCompare(String(b), undefined, { sensitivity: 'base' });
}

export interface PlayerTableSource {
  index: SearchIndex<LocalDBPlayer>;
  players: LocalDBPlayer[];
  count: number;
  members: number;
}

/** The index over a player list and its counts. */
export function playerTableSource(players: readonly LocalDBPlayer[]): PlayerTableSource {
  return {
    index: createSearchIndex(players.map((p) => ({ id: p._id, text: playerSearchText(p), value: p }))),
    players: [...players],
    count: players.length,
    members: players.filter((p) => p.member).length,
  };
}

/** The rows shown: the players matching the lower-cased query (all for an empty one), sorted. */
export function playerTableRows(
  source: PlayerTableSource,
  query: string,
  column: PlayerTableColumn,
  direction: SortDirection,
  clubs: (player: LocalDBPlayer) => string,
): LocalDBPlayer[] {
  const q = query.trim().toLowerCase();
  const found = q ? source.index.search(q) : [...source.players];
  const sign = direction === 'asc' ? 1 : -1;
  return found
    .map((player, position) => ({ player, position, value: sortValue(player, column, clubs) }))
    .sort((a, b) => sign * compareSortValues(a.value, b.value) || a.position - b.position)
    .map((row) => row.player);
}
