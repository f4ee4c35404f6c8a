import type { Entry, EntryRelation, StandingsEntry, TournamentId, TournamentReader } from '@zel/engine';

import { PlayerNameSearchItem, createSearchSource, type SearchItem, type SearchSource } from '../../../players';

export const TOURNAMENT_ENTRIES_SOURCE_ID = 'tournament-entries';

function itemOf(reader: TournamentReader, entry: Entry): SearchItem | undefined {
  switch (entry.type) {
    case 'player':
      return PlayerNameSearchItem.fromPlayer(entry, false);
    case 'player_name':
      return PlayerNameSearchItem.fromPlayerName(entry, false);
    case 'team_name':
      return PlayerNameSearchItem.fromTeamName(entry, false);
    case 'team':
      return PlayerNameSearchItem.fromIdAndName(entry._id, reader.entryDisplayName(entry), 'team', false);
    default:
      return undefined;
  }
}

/** The checked-in entries of the tournament as one search source; other entry kinds are left out. */
export function tournamentEntriesSearchSource(reader: TournamentReader, tournamentId: TournamentId): SearchSource {
  const ids = [...new Set(reader.assignments(tournamentId).map((relation: EntryRelation) => relation.entryId))];
  const items = reader
    .entriesByIds(ids)
    .map((entry) => itemOf(reader, entry))
    .filter((item): item is SearchItem => item !== undefined);
  return createSearchSource({ id: TOURNAMENT_ENTRIES_SOURCE_ID, items });
}

export type StandingsLineRenderer = 'int' | 'float' | 'corrected';

/** The columns of the standings line after the place and the name. */
export function standingsLineColumns(mode: string | undefined): Array<{ id: string; renderer: StandingsLineRenderer }> {
  return [
    { id: mode === 'monster_dyp' ? 'correctedPointsPerMatch' : 'points', renderer: 'corrected' },
    ...['bh1', 'averageBh1', 'bh2', 'averageBh2'].map((id) => ({ id, renderer: 'float' as const })),
    ...['matches', 'matchesDraw', 'matchesLost', 'matchesWon'].map((id) => ({ id, renderer: 'int' as const })),
  ];
}

function formatValue(value: unknown, renderer: StandingsLineRenderer): string {
  const n = typeof value === 'number' ? value : Number(value ?? 0);
  return renderer === 'int' ? String(Math.round(n)) : n.toFixed(2);
}

/** The place ("-" without a result above 0) and the column values of one standings row. */
export function standingsLine(row: StandingsEntry, mode: string | undefined): { place: string; values: string[] } {
  const record = row as unknown as Record<string, unknown>;
  return {
    place: row.result > 0 ? String(row.result) : '-',
    values: standingsLineColumns(mode).map((column) => formatValue(record[column.id], column.renderer)),
  };
}
