// The rows of the remove-entry dialog and how its choices are stored.
import type {
  Discipline,
  DisciplineId,
  EntryId,
  EntryRelation,
  TournamentManager,
  TournamentReader,
} from '@zel/engine';

import type { NamedEntry } from '../../../players';

export interface RemoveEntryRow {
  relation: EntryRelation;
  discipline: Discipline | null;
  /** Already deactivated: shown ticked and locked. */
  locked: boolean;
}

/** The relations of the entry and its members, per discipline only those of the latest stage holding any. */
export function removeEntryRows(reader: TournamentReader, entry: NamedEntry): RemoveEntryRow[] {
  const ids = [entry.data._id, ...(entry.data.type === 'team' ? (entry.data.players ?? []) : [])].filter(
    (id): id is EntryId => !!id,
  );
  const relations = reader.assignmentsByEntryIds(reader.tournamentId(), ids);
  const stageOrder = (relation: EntryRelation) => reader.stageOrNullById(relation.stageId)?.order ?? 0;
  const latest = new Map<DisciplineId, number>();
  for (const relation of relations)
    latest.set(relation.disciplineId, Math.max(latest.get(relation.disciplineId) ?? -Infinity, stageOrder(relation)));
  return relations
    .filter((relation) => stageOrder(relation) === latest.get(relation.disciplineId))
    .map((relation) => ({
      relation,
      discipline: reader.disciplineOrNullById(relation.disciplineId),
      locked: !!relation.deactivated,
    }));
}

/** Deactivates the ticked relations that are not yet deactivated, one call per entry. */
export async function saveRemoveEntry(
  manager: TournamentManager,
  ticked: Array<{ row: RemoveEntryRow; checked: boolean }>,
): Promise<void> {
  const byEntry = new Map<EntryId, DisciplineId[]>();
  for (const { row, checked } of ticked) {
    if (!checked || row.locked) continue;
    const list = byEntry.get(row.relation.entryId) ?? [];
    list.push(row.relation.disciplineId);
    byEntry.set(row.relation.entryId, list);
  }
  for (const [entryId, disciplineIds] of byEntry) await manager.deactivateEntry(entryId, disciplineIds);
}
