// Layout of a poule's bracket: two first-round matches, the winners' and losers' matches and the
// barrage, with their headers, badges and connector lines.
import { CONNECTOR_RADIUS, hasCompleteEntries, pairConnector, pathNumber, singleConnector } from '../../display';

export interface PouleBracketOptions {
  boxWidth: number;
  boxHeight: number;
  rowGap: number;
  columnGap: number;
  sectionGap: number;
  paddingTopBottom: number;
  paddingLeftRight: number;
  headerGap: number;
  headerHeight: number;
  clickEnabled: boolean;
}

export const defaultPouleBracketOptions: Readonly<PouleBracketOptions> = Object.freeze({
  boxWidth: 248,
  boxHeight: 94,
  rowGap: 16,
  columnGap: 81,
  sectionGap: 40,
  paddingTopBottom: 10,
  paddingLeftRight: 96,
  headerGap: 12,
  headerHeight: 32,
  clickEnabled: true,
});

export interface PouleMatchLike {
  _id: string;
  state: string;
  entries: readonly unknown[];
}

export interface PouleBracketBox<M extends PouleMatchLike = PouleMatchLike> {
  match: M;
  x: number;
  y: number;
  clickable: boolean;
  numberBadge?: string;
  sourceBadges?: [string, string];
}

export interface PouleBracketHeader {
  key: string;
  /** Translation key of the header's text. */
  label: string;
  params?: Record<string, number>;
  x: number;
  y: number;
}

export interface PouleBracketLayout<M extends PouleMatchLike = PouleMatchLike> {
  boxes: PouleBracketBox<M>[];
  headers: PouleBracketHeader[];
  linePaths: string[];
  width: number;
  height: number;
}

export function emptyPouleBracketLayout<M extends PouleMatchLike>(): PouleBracketLayout<M> {
  return { boxes: [], headers: [], linePaths: [], width: 0, height: 0 };
}

/** Left of the boxes: out from `from`, down (rounded) at `x`, and back in to `to`. */
function leftHandPath(from: { x: number; y: number }, x: number, to: { x: number; y: number }): string {
  const r = CONNECTOR_RADIUS;
  const n = pathNumber;
  return (
    `M ${n(from.x)} ${n(from.y)} H ${n(x + r)} A ${r} ${r} 0 0 0 ${n(x)} ${n(from.y + r)} ` +
    `V ${n(to.y - r)} A ${r} ${r} 0 0 0 ${n(x + r)} ${n(to.y)} H ${n(to.x)}`
  );
}

function isBye(match: PouleMatchLike): boolean {
  return match.state === 'bye' || match.entries.length < 2;
}

/** The bracket of a poule; empty unless there are three rounds of at least 2, 2 and 1 matches. */
export function layoutPouleBracket<M extends PouleMatchLike>(
  rounds: readonly (readonly M[])[],
  options: Partial<PouleBracketOptions> = defaultPouleBracketOptions,
): PouleBracketLayout<M> {
  const o = { ...defaultPouleBracketOptions, ...options };
  if (rounds.length < 3 || rounds[0].length < 2 || rounds[1].length < 2 || rounds[2].length < 1) {
    return emptyPouleBracketLayout();
  }
  const three = rounds[1][1].entries.length < 2;
  const x1 = o.paddingLeftRight;
  const x2 = x1 + o.boxWidth + o.columnGap;
  const y0 = o.paddingTopBottom;
  const y1 = y0 + o.headerHeight + o.headerGap;
  const y2 = y1 + o.boxHeight + o.rowGap;
  const yW = y1 + (o.boxHeight + o.rowGap) / 2;
  const yS = y2 + o.boxHeight + o.sectionGap;
  const yB = yS + o.headerHeight + o.headerGap;

  const box = (match: M, x: number, y: number): PouleBracketBox<M> => ({
    match,
    x,
    y,
    clickable: o.clickEnabled && hasCompleteEntries(match),
  });
  const first = box(rounds[0][0], x1, y1);
  const second = box(rounds[0][1], x1, y2);
  const winners = box(rounds[1][0], x2, yW);
  const losers = three ? null : box(rounds[1][1], x1, yB);
  const barrage = box(rounds[2][0], x2, yB);

  const ordered = [first, second, winners, ...(losers ? [losers] : []), barrage];
  ordered.slice(0, three ? 3 : 2).forEach((b, i) => (b.numberBadge = String(i + 1)));
  if (three) {
    barrage.sourceBadges = ['L3', isBye(rounds[0][0]) ? 'L2' : 'L1'];
  } else {
    winners.sourceBadges = ['W1', 'W2'];
    losers!.sourceBadges = ['L1', 'L2'];
    barrage.sourceBadges = ['WL', 'LW'];
  }

  const headers: PouleBracketHeader[] = [
    { key: 'round1', label: 'POULE_ROUND', params: { index: 1 }, x: x1, y: y0 },
    three
      ? { key: 'round2', label: 'POULE_ROUND', params: { index: 2 }, x: x2, y: y0 }
      : { key: 'winners', label: 'POULE_ROUND_WINNERS', x: x2, y: y0 },
    { key: 'barrage', label: 'POULE_BARRAGE', x: x2, y: yS },
  ];
  if (!three) headers.push({ key: 'losers', label: 'POULE_ROUND_LOSERS', x: x1, y: yS });

  const middle = o.boxHeight / 2;
  const right = (b: PouleBracketBox<M>) => ({ x: b.x + o.boxWidth, y: b.y + middle });
  const left = (b: PouleBracketBox<M>) => ({ x: b.x, y: b.y + middle });
  const linePaths = pairConnector(right(first), right(second), left(winners));
  if (losers) {
    linePaths.push(
      leftHandPath(left(first), (2 / 3) * o.paddingLeftRight, left(second)),
      leftHandPath({ x: (2 / 3) * o.paddingLeftRight, y: yW + middle }, (1 / 3) * o.paddingLeftRight, left(losers)),
      singleConnector(right(losers), left(barrage)),
    );
  }

  return {
    boxes: ordered,
    headers,
    linePaths,
    width: 2 * o.paddingLeftRight + 2 * o.boxWidth + o.columnGap,
    height: yB + o.boxHeight + o.paddingTopBottom,
  };
}
