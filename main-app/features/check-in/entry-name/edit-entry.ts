// What the edit-entry dialog checks and saves, apart from its drawing.
import type { DisciplineId, Entry, EntryId, TournamentManager, TournamentReader } from '@zel/engine';
import { NO_PARTNER_ENTRY_ID, teamId } from '@zel/engine';
import { SearchPlayer, searchPlayerToEntry } from '../../../players';

export interface EditEntryDialogData {
  entryId: EntryId;
  disciplineIds: DisciplineId[];
  preRegistration: boolean;
}

/** The players an entry starts with: a team's members (a missing one as a deleted placeholder), else the entry. */
export function startingPlayers(reader: TournamentReader, entryId: EntryId): SearchPlayer[] {
  const entry = reader.entryOrNullById(entryId);
  if (!entry) return [];
  if (entry.type !== 'team') return [SearchPlayer.fromEntry(entry)];
  return (entry.players ?? []).map((memberId) => {
    const member = memberId ? reader.entryOrNullById(memberId) : null;
    return member ? SearchPlayer.fromEntry(member) : SearchPlayer.fromNull();
  });
}

const isNoPartner = (player: SearchPlayer) =>
  player.type === 'pre-registration-no-partner' || player._id === NO_PARTNER_ENTRY_ID;

export const trimmedName = (player: SearchPlayer) => `${player.firstName ?? ''} ${player.lastName ?? ''}`.trim();

/** The error key of every row, or none; the first failing rule of a row wins. */
export function validateEditRows(
  rows: SearchPlayer[],
  starting: SearchPlayer[],
  disciplineIds: DisciplineId[],
  playersOfDisciplines: ReadonlySet<EntryId>,
): Array<string | undefined> {
  if (disciplineIds.length === 0) return rows.map(() => 'CHECK_IN-ERROR-NO_DISCIPLINE_SELECTED');
  const startingIds = new Set(starting.map((player) => player._id));
  return rows.map((player, index) => {
    if (!isNoPartner(player) && trimmedName(player) === '') return 'CHECK_IN-ERROR-EMPTY_NAME';
    if (rows.some((other, otherIndex) => otherIndex !== index && other._id === player._id))
      return 'CHECK_IN-ERROR-SAME_PLAYER_AS_PARTNER';
    if (!startingIds.has(player._id) && playersOfDisciplines.has(player._id))
      return 'CHECK_IN-ERROR-PLAYER_ALREADY_IN_DISCIPLINE';
    return undefined;
  });
}

function disciplineEntryType(reader: TournamentReader, disciplineId: DisciplineId): string {
  const discipline = reader.disciplineOrNullById(disciplineId);
  if (!discipline) throw new Error(`Discipline (${disciplineId}) not found`);
  return discipline.entryType;
}

function teamOf(members: Entry[]): Entry {
  const ids = members.map((member) => member._id);
  return { _id: teamId(ids), type: 'team', players: ids };
}

/**
 * Stores the edited players of a pre-registration, discipline by discipline. The pre-registration's
 * meta (its bucket assignments) stays with the replacement.
 */
export async function savePreRegistrationEdit(
  reader: TournamentReader,
  manager: TournamentManager,
  data: EditEntryDialogData,
  rows: SearchPlayer[],
): Promise<void> {
  for (const disciplineId of data.disciplineIds) {
    const entryType = disciplineEntryType(reader, disciplineId);
    const entries = rows.map((player) => searchPlayerToEntry(player, entryType));
    if (entries.length > 1) entries.push(teamOf(entries));
    const meta = reader.preRegistrationByEntryIdAndDiscipline(data.entryId, disciplineId)?.entryMeta;
    await manager.replacePreRegistration(data.entryId, entries, disciplineId, meta);
  }
}

/** Replaces the changed players of a checked-in entry, members first, then the team entry. */
export async function saveCheckInEdit(
  reader: TournamentReader,
  manager: TournamentManager,
  data: EditEntryDialogData,
  starting: SearchPlayer[],
  rows: SearchPlayer[],
): Promise<void> {
  for (const disciplineId of data.disciplineIds) {
    const entryType = disciplineEntryType(reader, disciplineId);
    const chosen = rows.map((player) => searchPlayerToEntry(player, entryType));
    const replacements: Array<{ oldId: EntryId; entry: Entry }> = [];
    rows.forEach((player, index) => {
      const startingId = starting[index]?._id;
      if (startingId !== undefined && player._id !== startingId)
        replacements.push({ oldId: startingId, entry: chosen[index] });
    });
    if (rows.length > 1 && replacements.length > 0) replacements.push({ oldId: data.entryId, entry: teamOf(chosen) });
    for (const { oldId, entry } of replacements) {
      // Replacing a member already rebuilds the teams holding it: the old team is then gone.
      if (oldId === data.entryId && rows.length > 1 && !reader.entryIdsByDiscipline(disciplineId).includes(oldId))
        continue;
      await manager.replaceEntryInDiscipline(disciplineId, oldId, entry);
    }
  }
}
