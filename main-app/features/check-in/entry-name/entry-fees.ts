// The rows of the entry-fee dialog and how its choices are stored.
import type { Discipline, DisciplineId, Entry, EntryId, TournamentManager, TournamentReader } from '@zel/engine';
import { NO_PARTNER_ENTRY_ID } from '@zel/engine';

export interface ViewEntryFeePaymentsDialogData {
  entryIds: EntryId[];
}

export interface EntryFeeRow {
  state: 'check-in' | 'pre-registration';
  discipline: Discipline;
  players: Entry[];
}

/** The key of one paid checkbox: player id followed by discipline id. */
export const feeKey = (playerId: EntryId, disciplineId: DisciplineId) => `${playerId}${disciplineId}`;

const SINGLE_TYPES = new Set(['player', 'player_name', 'team_name']);

function singlePlayer(reader: TournamentReader, id: EntryId): Entry {
  const entry = reader.entryOrNullById(id);
  if (!entry || !SINGLE_TYPES.has(entry.type)) throw new Error('Entry is not a player');
  return entry;
}

/** The players the dialog is about: a team's present members, any other entry itself. */
export function feePlayers(reader: TournamentReader, entryIds: EntryId[]): Entry[] {
  const players: Entry[] = [];
  for (const id of entryIds) {
    const entry = reader.entryOrNullById(id);
    if (!entry) continue;
    if (entry.type === 'team')
      for (const memberId of entry.players ?? []) {
        const member = memberId ? reader.entryOrNullById(memberId) : null;
        if (member) players.push(member);
      }
    else players.push(entry);
  }
  return players;
}

function disciplinesInOrder(reader: TournamentReader): Discipline[] {
  return [...reader.disciplinesByTournament(reader.tournamentId())].sort((a, b) => a.order - b.order);
}

/** This player first, then the others (without the no-partner placeholder). */
function playersOf(reader: TournamentReader, first: EntryId | undefined, ids: EntryId[]): Entry[] {
  const others = ids.filter((id) => id !== first && id !== NO_PARTNER_ENTRY_ID);
  return (first ? [first, ...others] : others).map((id) => singlePlayer(reader, id));
}

/** The rows of one player, discipline by discipline. */
export function playerFeeRows(reader: TournamentReader, player: Entry): EntryFeeRow[] {
  const tournamentId = reader.tournamentId();
  const assignments = reader.disciplineAssignmentsByPlayerId(tournamentId, player._id);
  const registrations = reader.openPreRegistrationsByPlayerId(tournamentId, player._id);
  const rows: EntryFeeRow[] = [];
  for (const discipline of disciplinesInOrder(reader)) {
    const assignment = assignments.find((relation) => relation.disciplineId === discipline._id);
    if (assignment)
      rows.push({ state: 'check-in', discipline, players: playersOf(reader, player._id, assignment.playerIds) });
    const registration = registrations.find((entry) => entry.disciplineId === discipline._id);
    if (registration)
      rows.push({
        state: 'pre-registration',
        discipline,
        players: playersOf(reader, player._id, registration.playerIds),
      });
  }
  return rows;
}

/** The rows of all players: per discipline each assignment once, then each open pre-registration once. */
export function allFeeRows(reader: TournamentReader, players: Entry[]): EntryFeeRow[] {
  const tournamentId = reader.tournamentId();
  const assignments = players.flatMap((player) => reader.disciplineAssignmentsByPlayerId(tournamentId, player._id));
  const registrations = players.flatMap((player) => reader.openPreRegistrationsByPlayerId(tournamentId, player._id));
  const rows: EntryFeeRow[] = [];
  for (const discipline of disciplinesInOrder(reader)) {
    const seen = new Set<string>();
    for (const relation of assignments)
      if (relation.disciplineId === discipline._id && !seen.has(relation._id)) {
        seen.add(relation._id);
        rows.push({ state: 'check-in', discipline, players: playersOf(reader, undefined, relation.playerIds) });
      }
    for (const registration of registrations)
      if (registration.disciplineId === discipline._id && !seen.has(registration._id)) {
        seen.add(registration._id);
        rows.push({
          state: 'pre-registration',
          discipline,
          players: playersOf(reader, undefined, registration.playerIds),
        });
      }
  }
  return rows;
}

/** Stores the paid flags, one call per player with all its disciplines. */
export async function saveEntryFees(
  manager: TournamentManager,
  flags: Array<{ playerId: EntryId; disciplineId: DisciplineId; paid: boolean }>,
): Promise<void> {
  const byPlayer = new Map<EntryId, Array<{ disciplineId: DisciplineId; paid: boolean }>>();
  for (const { playerId, disciplineId, paid } of flags) {
    const list = byPlayer.get(playerId) ?? [];
    list.push({ disciplineId, paid });
    byPlayer.set(playerId, list);
  }
  for (const [playerId, list] of byPlayer) await manager.markDisciplinesAsPaid(playerId, list);
}
