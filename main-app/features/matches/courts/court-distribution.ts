/**
 * Spreads the active courts evenly over the checkbox columns: with fewer courts than columns
 * each court takes a consecutive run of columns, otherwise each column a consecutive run of
 * courts. Answers (active court index, column index) pairs; nothing without courts or columns.
 */
export function courtDistribution(activeCourts: number, columns: number): Array<[number, number]> {
  const blocks = Math.min(activeCourts, columns);
  const items = Math.max(activeCourts, columns);
  if (blocks <= 0) return [];
  const perBlock = Math.floor(items / blocks + 0.5);
  let rest = items - perBlock * blocks;
  const pairs: Array<[number, number]> = [];
  let item = 0;
  for (let block = 0; block < blocks; block++) {
    let take = perBlock;
    if (rest > 0) {
      take = perBlock + 1;
      rest--;
    } else if (rest < 0) {
      take = perBlock - 1;
      rest++;
    }
    for (let i = 0; i < take; i++, item++) {
      pairs.push(activeCourts <= columns ? [block, item] : [item, block]);
    }
  }
  return pairs;
}
