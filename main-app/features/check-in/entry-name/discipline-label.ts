import type { Discipline } from '@zel/engine';

/** "[short name] name" of a discipline, as the entry dialogs show it. */
export function disciplineLabel(discipline: Pick<Discipline, 'name' | 'shortName'> | null | undefined): string {
  return `[${discipline?.shortName ?? ''}] ${discipline?.name ?? ''}`;
}
