// Lists whose records stay the same objects while their content stays the same: a list read
// anew after every change hands its rows the objects they already had.

/**
 * `next` with every record that `same` finds equal to the previous record of the same id replaced
 * by the previous object; the previous list itself when nothing changed. A row drawn from a kept
 * record then keeps its inputs and is not checked again.
 */
export function keepUnchanged<T extends { readonly _id: string }>(
  previous: readonly T[] | undefined,
  next: readonly T[],
  same: (before: T, after: T) => boolean,
): readonly T[] {
  if (!previous || previous.length === 0) return next;
  const before = new Map(previous.map((record) => [record._id, record]));
  let changed = next.length !== previous.length;
  const kept = next.map((record, i) => {
    const old = before.get(record._id);
    const keep = old !== undefined && (old === record || same(old, record));
    if (!keep || old !== previous[i]) changed = true;
    return keep ? old : record;
  });
  return changed ? kept : previous;
}

/** Whether two values hold the same JSON data (plain records, arrays and scalars). */
export function sameData(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    return a.length === other.length && a.every((value, i) => sameData(value, other[i]));
  }
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  return (
    keys.length === Object.keys(right).length && keys.every((key) => key in right && sameData(left[key], right[key]))
  );
}
