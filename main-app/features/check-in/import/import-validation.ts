// Checking the import's lines against the discipline and each other, and the entries they make.
import { teamId, type Entry, type EntryType } from '@zel/engine';

import { SearchPlayer, searchPlayerToEntry } from '../../../players';
import type { ImportRow, IssueKind, PlayerLink } from './import-rows';
import { nameNormalForm, resolvePlayerLink, type PlayerDbIndex } from './player-link';

export const BLOCKING_ISSUES: ReadonlySet<IssueKind> = new Set<IssueKind>([
  'team-line-not-allowed',
  'single-line-in-team-input',
  'team-size-mismatch',
  'unresolved-link',
  'player-duplicate-in-input',
  'player-already-in-discipline',
  'empty-name',
]);

/** The issue kinds in the order the review shows them. */
export const ISSUE_KINDS: readonly IssueKind[] = [
  'duplicate-in-input',
  'already-in-discipline',
  'team-line-not-allowed',
  'single-line-in-team-input',
  'team-size-mismatch',
  'unresolved-link',
  'player-duplicate-in-input',
  'player-already-in-discipline',
  'empty-name',
];

/** Manual links of the review, by row key and player index. */
export type ManualLinks = ReadonlyMap<string, PlayerLink>;
export const manualLinkKey = (rowKey: string, playerIndex: number) => `${rowKey}#${playerIndex}`;

/** The rows with every player's link: the manual one, else the computed one. */
export function linkImportRows(
  rows: readonly ImportRow[],
  index: PlayerDbIndex,
  linkingEnabled: boolean,
  manualLinks: ManualLinks = new Map(),
): ImportRow[] {
  return rows.map((row) => ({
    ...row,
    players: row.players.map((player, i) => ({
      ...player,
      link: manualLinks.get(manualLinkKey(row.key, i)) ?? resolvePlayerLink(player, index, linkingEnabled),
    })),
  }));
}

export interface ValidationContext {
  entryType: EntryType | string;
  numPlayersPerTeam: number;
  /** Entry and player ids already in the discipline (or its pre-registrations). */
  presentIds: ReadonlySet<string>;
  /** The user's include choices by row key. */
  includeOverrides?: ReadonlyMap<string, boolean>;
}

const isSingles = (type: string) => type === 'single' || type === 'dyp' || type === 'monster_dyp';

export function validateImportRows(rows: readonly ImportRow[], context: ValidationContext): ImportRow[] {
  const { entryType, numPlayersPerTeam, presentIds } = context;
  const teamNames = entryType === 'team_name';
  const seenLines = new Set<string>();
  const seenPlayers = new Set<string>();
  return rows.map((row) => {
    const issues: IssueKind[] = [];
    const add = (kind: IssueKind) => {
      if (!issues.includes(kind)) issues.push(kind);
    };
    const count = row.players.length;
    if (isSingles(entryType) && count > 1) add('team-line-not-allowed');
    if (entryType === 'byp') {
      if (count === 1) add('single-line-in-team-input');
      else if (count !== numPlayersPerTeam) add('team-size-mismatch');
    }
    if (!teamNames)
      for (const player of row.players) {
        if (player.link?.kind === 'id-not-found') add('unresolved-link');
        if (player.link?.kind !== 'linked' && player.raw.trim() === '') add('empty-name');
      }

    const searchPlayers = teamNames
      ? [SearchPlayer.fromString(row.raw)]
      : row.players.map((p) => (p.link?.kind === 'linked' ? p.link.player : SearchPlayer.fromString(p.raw)));

    const lineKey = searchPlayers
      .map((p) => (p.type === 'player' ? p._id : nameNormalForm(`${p.firstName} ${p.lastName}`)))
      .sort()
      .join('|');
    const duplicate = seenLines.has(lineKey);
    if (duplicate) add('duplicate-in-input');
    seenLines.add(lineKey);

    const ids = searchPlayers.map((p) => p._id);
    const entryId = ids.length > 1 ? teamId(ids) : ids[0];
    if (presentIds.has(entryId)) add('already-in-discipline');
    else if (!teamNames && ids.some((id) => presentIds.has(id))) add('player-already-in-discipline');

    if (!duplicate && !teamNames) {
      if (ids.some((id) => seenPlayers.has(id))) add('player-duplicate-in-input');
      for (const id of ids) seenPlayers.add(id);
    }

    const blocking = issues.some((kind) => BLOCKING_ISSUES.has(kind));
    const override = context.includeOverrides?.get(row.key);
    const include =
      override ?? !(blocking || issues.includes('duplicate-in-input') || issues.includes('already-in-discipline'));
    return { ...row, issues, blocking, include, searchPlayers };
  });
}

/** The entries one line adds: its players (or team name) and, for two or more, their team. */
export type ImportUnit = Entry[];

export function buildImportUnits(rows: readonly ImportRow[], entryType: EntryType | string): ImportUnit[] {
  const units: ImportUnit[] = [];
  for (const row of rows) {
    if (!row.include || row.blocking || !row.searchPlayers) continue;
    const entries = row.searchPlayers.map((p) => searchPlayerToEntry(p, entryType));
    if (entries.length >= 2) {
      const players = entries.map((e) => e._id);
      entries.push({ _id: teamId(players), type: 'team', players });
    }
    units.push(entries);
  }
  return units;
}
