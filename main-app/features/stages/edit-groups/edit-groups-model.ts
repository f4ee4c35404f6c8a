// The rules of the group page: naming new poules, seed numbers and moving entries between lists.
import { moveItemInArray, transferArrayItem } from '@angular/cdk/drag-drop';

/** The first letter A, B, ... not yet used as a group name. */
export function nextGroupLetter(usedNames: ReadonlyArray<string | null | undefined>): string {
  const used = new Set(usedNames);
  for (let i = 0; i < 26; i++) {
    const letter = String.fromCharCode(65 + i);
    if (!used.has(letter)) return letter;
  }
  return String.fromCharCode(65 + usedNames.length);
}

/** Each entry id to its 1-based position among the discipline's active entries. */
export function seedNumbers(activeEntryIds: readonly string[]): Record<string, number> {
  return Object.fromEntries(activeEntryIds.map((id, i) => [id, i + 1]));
}

/** What a drop list holds: the entries without a group ("substitutes") or a group's entries. */
export interface DropListData {
  source: string;
  list: string[];
}

export interface ListMove {
  previous: DropListData;
  current: DropListData;
  previousIndex: number;
  currentIndex: number;
}

/**
 * The lists to save after a drop, in order: within one list only that list; between lists the
 * source list first, then the target.
 */
export function listsToSave(move: ListMove): DropListData[] {
  if (move.previous === move.current || move.previous.source === move.current.source) {
    const list = [...move.current.list];
    moveItemInArray(list, move.previousIndex, move.currentIndex);
    return [{ source: move.current.source, list }];
  }
  const from = [...move.previous.list];
  const to = [...move.current.list];
  transferArrayItem(from, to, move.previousIndex, move.currentIndex);
  return [
    { source: move.previous.source, list: from },
    { source: move.current.source, list: to },
  ];
}
