import type { Entry, EntryId, EntryRelation, Stage, StageId, TournamentId } from '@zel/engine';

/** The recipient value of a message to every participant. */
export const ALL_RECIPIENTS = '<all>';
export const MESSAGE_TITLE_LENGTH = { min: 3, max: 50 };
export const MESSAGE_TEXT_LENGTH = { min: 10, max: 200 };

export interface MessageToAll {
  slug: string;
  tournamentId: string;
  stageId: string;
  title: string;
  message: string;
}

export interface MessageToEntry extends MessageToAll {
  entryIds: string[];
}

/** What the messages page reads of the tournament. */
export interface MessageTournament {
  runningStagesByTournament(tournamentId: TournamentId): Stage[];
  entryOrNullById(id?: EntryId | null): Entry | null;
  assignmentsByPlayerId(tournamentId: TournamentId, playerId: EntryId): EntryRelation[];
  directAssignmentsByEntryId(tournamentId: TournamentId, entryId: EntryId): EntryRelation[];
}

/** The stage of a message to everyone: the first running stage, or "" when none runs. */
export function stageForAll(reader: MessageTournament, tournamentId: TournamentId): string {
  return reader.runningStagesByTournament(tournamentId)[0]?._id ?? '';
}

/** The player ids a message to an entry goes to: a team's non-empty members, else the entry itself. */
export function recipientIds(reader: MessageTournament, entryId: EntryId): string[] {
  const entry = reader.entryOrNullById(entryId);
  if (entry?.type === 'team') return (entry.players ?? []).filter((id): id is EntryId => !!id);
  return [entryId];
}

/**
 * The stage of a message to an entry: of the last entry relation of the recipient as a player, else
 * of its last direct relation; null when it has none.
 */
export function stageForEntry(reader: MessageTournament, tournamentId: TournamentId, entryId: EntryId): StageId | null {
  const asPlayer = reader.assignmentsByPlayerId(tournamentId, entryId).at(-1);
  if (asPlayer) return asPlayer.stageId;
  return reader.directAssignmentsByEntryId(tournamentId, entryId).at(-1)?.stageId ?? null;
}
