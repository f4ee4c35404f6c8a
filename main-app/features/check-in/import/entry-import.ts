// What the import dialog works on and hands back: the target list, the discipline's shape and
// the ids already in it; and the one manager call that stores the result.
import type { Discipline, DisciplineId, Entry, TournamentManager, TournamentReader } from '@zel/engine';

import type { ImportUnit } from './import-validation';

export type ImportTarget = 'check-in' | 'pre-registration';

export interface EntryImportResult {
  target: ImportTarget;
  disciplineId: DisciplineId;
  units: ImportUnit[];
}

export interface ImportEntriesDialogData {
  target: ImportTarget;
}

/** Players per team of the discipline's first stage (2 when it sets none). */
export function disciplinePlayersPerTeam(reader: TournamentReader, disciplineId: DisciplineId): number {
  const stages = [...reader.stagesByDiscipline(disciplineId)].sort((a, b) => a.order - b.order);
  const value = stages[0]?.options?.numPlayersPerTeam;
  return typeof value === 'number' && value > 0 ? value : 2;
}

/** Players per team offered by the mapping: the chosen discipline's, else the largest of all and 2. */
export function mappingPlayersPerTeam(
  reader: TournamentReader,
  disciplines: readonly Discipline[],
  disciplineId: DisciplineId | null,
): number {
  if (disciplineId) return disciplinePlayersPerTeam(reader, disciplineId);
  return Math.max(2, ...disciplines.map((d) => disciplinePlayersPerTeam(reader, d._id)));
}

/** Entry and player ids already in the target list of the discipline. */
export function presentIds(reader: TournamentReader, target: ImportTarget, disciplineId: DisciplineId): Set<string> {
  const ids = new Set<string>();
  if (target === 'pre-registration') {
    for (const registration of reader.preRegistrationsByDiscipline(disciplineId)) {
      ids.add(registration.entryId);
      for (const id of registration.playerIds ?? []) ids.add(id);
    }
  } else {
    for (const entry of reader.entriesByDiscipline(disciplineId)) {
      ids.add(entry._id);
      if (entry.type === 'team') for (const id of entry.players ?? []) if (id) ids.add(id);
    }
  }
  return ids;
}

/** Stores the dialog's result with one manager call. */
export async function applyEntryImport(
  manager: Pick<TournamentManager, 'addPreRegistration' | 'addEntriesToDiscipline'>,
  result: EntryImportResult,
): Promise<void> {
  const entries: Entry[] = result.units.flat();
  if (entries.length === 0) return;
  if (result.target === 'pre-registration') await manager.addPreRegistration(entries, result.disciplineId);
  else await manager.addEntriesToDiscipline(entries, result.disciplineId);
}
