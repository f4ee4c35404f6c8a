// The four knock-out tree layouts: where every match box, column label and connector line goes.
// Pure functions of the rounds and the options; the double layout groups its rounds through the
// engine's bracket split.
import { DoubleEliminationBracket, type DrawRounds } from '@zel/engine';

import { isResultEditable } from '../match-checks';
import { type Point, cornerConnector, pairConnector, singleConnector } from './tree-lines';
import { EliminationTreeOptions } from './tree-options';

/** What a layout needs of a match. */
export interface TreeMatchLike {
  _id: string;
  state: string;
  entries: readonly unknown[];
}

export interface TreeBox<M extends TreeMatchLike = TreeMatchLike> {
  match: M;
  x: number;
  y: number;
  clickable: boolean;
  mirrored: boolean;
}

/** A column label: a translation key (texts without one show as they are) and where it goes. */
export interface TreeLabel {
  key: string;
  params?: Record<string, number>;
  x: number;
  y: number;
}

export type TreeLayoutKind = 'single' | 'double' | 'centered' | 'direct';

export interface TreeLayout<M extends TreeMatchLike = TreeMatchLike> {
  kind: TreeLayoutKind;
  boxes: TreeBox<M>[];
  labels: TreeLabel[];
  linePaths: string[];
  width: number;
  height: number;
  /** The x of the winner bracket's first column (double elimination), else 0. */
  baseRoundPosition: number;
}

/** Splits double-elimination rounds into [winner bracket, loser bracket]. */
export type BracketSplitter = <T>(rounds: T[][]) => [T[][], T[][]];

/** The engine's split, carrying each match through as a one-sided match of its index. */
export const engineBracketSplitter: BracketSplitter = <T>(rounds: T[][]) => {
  const all: T[] = [];
  const marked: DrawRounds = rounds.map((round) =>
    round.map((match) => {
      all.push(match);
      return [String(all.length - 1)];
    }),
  );
  const back = (bracket: DrawRounds): T[][] =>
    bracket.map((column) =>
      column
        .map((sides) => {
          const index = sides.length === 1 && typeof sides[0] === 'string' ? Number(sides[0]) : NaN;
          return Number.isInteger(index) ? all[index] : undefined;
        })
        .filter((match): match is T => match !== undefined),
    );
  const [winner, loser] = DoubleEliminationBracket.roundsToBrackets(marked);
  return [back(winner), back(loser)];
};

interface Metrics {
  bw: number;
  bh: number;
  cg: number;
  rg: number;
  pg: number;
  lh: number;
  lg: number;
  ptb: number;
  plr: number;
  TW: number;
  TH: number;
}

function metrics(options: EliminationTreeOptions): Metrics {
  const bw = options.boxWidth ?? 0;
  const bh = options.boxHeight ?? 0;
  const cg = options.columnGap ?? 0;
  const rg = options.rowGap ?? 0;
  return {
    bw,
    bh,
    cg,
    rg,
    pg: options.pairGap ?? 0,
    lh: options.labelHeight ?? 0,
    lg: options.labelGap ?? 0,
    ptb: options.paddingTopBottom ?? 0,
    plr: options.paddingLeftRight ?? 0,
    TW: bw + cg,
    TH: bh + rg,
  };
}

function rightCentre(m: Metrics, p: Point, mirrored = false): Point {
  return { x: mirrored ? p.x : p.x + m.bw, y: p.y + m.bh / 2 };
}

function leftCentre(m: Metrics, p: Point, mirrored = false): Point {
  return { x: mirrored ? p.x + m.bw : p.x, y: p.y + m.bh / 2 };
}

function clickable(options: EliminationTreeOptions, match: TreeMatchLike): boolean {
  return options.clickEnabled && isResultEditable(match.state);
}

/** The label above a point, or at the top edge when labels sit there. */
function columnLabel(m: Metrics, options: EliminationTreeOptions, key: string, at: Point): TreeLabel {
  return { key, x: at.x, y: options.labelTopPosition ? 0 : at.y - m.lh - m.lg };
}

function labelAbove(m: Metrics, key: string, at: Point, params?: Record<string, number>): TreeLabel {
  return params ? { key, params, x: at.x, y: at.y - m.lh - m.lg } : { key, x: at.x, y: at.y - m.lh - m.lg };
}

/** Coordinates to a thousandth of a pixel, so sums of fractions compare as drawn. */
function px(value: number): number {
  const rounded = Math.round(value * 1000) / 1000;
  return Object.is(rounded, -0) ? 0 : rounded;
}

function finish<M extends TreeMatchLike>(layout: TreeLayout<M>): TreeLayout<M> {
  return {
    ...layout,
    boxes: layout.boxes.map((b) => ({ ...b, x: px(b.x), y: px(b.y) })),
    labels: layout.labels.map((l) => ({ ...l, x: px(l.x), y: px(l.y) })),
    width: px(layout.width),
    height: px(layout.height),
    baseRoundPosition: px(layout.baseRoundPosition),
  };
}

function emptyLayout<M extends TreeMatchLike>(kind: TreeLayoutKind): TreeLayout<M> {
  return { kind, boxes: [], labels: [], linePaths: [], width: 0, height: 0, baseRoundPosition: 0 };
}

/** The vertical offset of box i in column c of a single-elimination tree, before the margins. */
function singleTop(m: Metrics, c: number, i: number): number {
  if (c === 0) return i * m.TH + Math.floor(i / 2) * m.pg;
  return 2 ** c * i * m.TH + (2 ** (c - 1) - 0.5) * m.TH + pairGapOffset(m, c, i);
}

/** The pair gaps above box i of column c (c > 0), or above box i of the first column. */
function pairGapOffset(m: Metrics, c: number, i: number): number {
  if (c === 0) return Math.floor(i / 2) * m.pg;
  return m.pg * (2 ** (c - 1) * i + 2 ** (c - 2) - 0.5);
}

interface SingleGeometry<M extends TreeMatchLike> {
  layout: TreeLayout<M>;
  columns: number;
  columnRound: (c: number) => M[];
  position: (c: number, i: number) => Point;
  grandFinal?: Point;
  thirdPlace?: Point;
}

function singleGeometry<M extends TreeMatchLike>(
  rounds: M[][],
  options: EliminationTreeOptions,
  offsetLeft = 0,
  grandFinalRound?: M[],
): SingleGeometry<M> {
  const m = metrics(options);
  const n = rounds.length;
  const L = n <= 1 ? n : n - 1;
  const columnRound = (c: number): M[] => (n > 1 && c === n - 2 ? rounds[n - 1] : rounds[c]) ?? [];
  const position = (c: number, i: number): Point => ({
    x: c * m.TW + offsetLeft + m.plr / 2,
    y: singleTop(m, c, i) + m.lh + m.lg + m.ptb / 2,
  });

  const boxes: TreeBox<M>[] = [];
  for (let c = 0; c < L; c++) {
    columnRound(c).forEach((match, i) =>
      boxes.push({ match, ...position(c, i), clickable: clickable(options, match), mirrored: false }),
    );
  }
  let grandFinal: Point | undefined;
  let thirdPlace: Point | undefined;
  if (grandFinalRound && L >= 1) {
    const corner = position(L - 1, 0);
    grandFinal = { x: corner.x + m.TW, y: corner.y + m.TH / 2 };
    const match = grandFinalRound[0];
    if (match) boxes.push({ match, ...grandFinal, clickable: clickable(options, match), mirrored: false });
  } else if (options.thirdPlaceMatch && n > 1 && rounds[n - 2]?.[0]) {
    const corner = position(L - 1, 0);
    thirdPlace = { x: corner.x, y: corner.y + 1.5 * m.TH };
    const match = rounds[n - 2][0];
    boxes.push({ match, ...thirdPlace, clickable: clickable(options, match), mirrored: false });
  }

  const linePaths: string[] = [];
  if (L >= 2) {
    for (let c = 0; c < L - 1; c++) {
      const count = columnRound(c).length;
      for (let i = 0; i + 1 < count; i += 2) {
        linePaths.push(
          ...pairConnector(
            rightCentre(m, position(c, i)),
            rightCentre(m, position(c, i + 1)),
            leftCentre(m, position(c + 1, Math.floor(i / 2))),
          ),
        );
      }
    }
    if (grandFinal) linePaths.push(singleConnector(rightCentre(m, position(L - 1, 0)), leftCentre(m, grandFinal)));
  }

  const k = rounds[0]?.length ?? 0;
  const rows = k === 2 && thirdPlace ? 3 : k;
  const width = L * m.TW - m.cg + m.plr + (grandFinalRound ? m.TW + m.rg : 0);
  const height = rows * m.TH - m.rg + Math.max(0, Math.ceil(k / 2) - 1) * m.pg + m.lg + m.lh + m.ptb;
  return {
    layout: { kind: 'single', boxes, labels: [], linePaths, width, height, baseRoundPosition: 0 },
    columns: L,
    columnRound,
    position,
    grandFinal,
    thirdPlace,
  };
}

/** Single elimination: one column per round, the final last, the third-place match below it. */
export function layoutSingleElimination<M extends TreeMatchLike>(
  rounds: M[][],
  options: EliminationTreeOptions,
): TreeLayout<M> {
  const m = metrics(options);
  const geometry = singleGeometry(rounds, options);
  const labels: TreeLabel[] = [];
  if (options.showLabels) {
    for (let c = 0; c < geometry.columns; c++) {
      labels.push(columnLabel(m, options, `FINALS-1-${geometry.columnRound(c).length}`, geometry.position(c, 0)));
    }
    if (geometry.thirdPlace) labels.push(labelAbove(m, 'THIRD_PLACE', geometry.thirdPlace));
  }
  return finish({ ...geometry.layout, labels });
}

/** 1, 1, 2, 2, 4, 4, ...: the rows a loser column spans, by its bracket index. */
function loserCount(j: number): number {
  const even = j % 2 === 0;
  return 2 ** ((even ? j : j - 1) / 2);
}

/** Double elimination: the loser bracket mirrored to the left of the winner bracket. */
export function layoutDoubleElimination<M extends TreeMatchLike>(
  rounds: M[][],
  options: EliminationTreeOptions,
  split: BracketSplitter = engineBracketSplitter,
): TreeLayout<M> {
  if (rounds.length === 0) return emptyLayout('double');
  const m = metrics(options);
  const [winnerRounds, loserRounds] = split(rounds);
  const K = loserRounds.length;
  const showLoser = options.showLoserBracket;
  const showWinner = options.showWinnerBracket;
  const inverted = showLoser && !showWinner;

  // Pair gaps per loser column: a column keeps its feeder's offsets, or halves them pairwise.
  const offsets: number[][] = [];
  loserRounds.forEach((column, j) => {
    if (j === 0) {
      offsets.push(column.map((_, d) => d * m.pg));
      return;
    }
    const a = loserRounds[j - 1].length;
    const b = column.length;
    const previous = offsets[j - 1];
    offsets.push(
      column.map((_, d) => {
        if (a === b) return previous[d] ?? 0;
        if (a === 2 * b) return ((previous[2 * d] ?? 0) + (previous[2 * d + 1] ?? 0)) / 2;
        return 0;
      }),
    );
  });
  const pairOffset = (r: number, i: number): number => (r === -1 ? Math.floor(i / 2) * m.pg : (offsets[r]?.[i] ?? 0));

  const loserPosition = (c: number, i: number): Point => {
    const r = K - 1 - c;
    const column = inverted ? K - 1 - c : c;
    return {
      x: column * m.TW + m.plr / 2,
      y:
        i * m.TH +
        loserCount(r) * m.TH +
        (loserCount(r + 2) - 1) * i * m.TH -
        m.TH / 2 +
        Math.ceil(r / 2) * (m.bh / 2) +
        pairOffset(r, i) +
        m.lh +
        m.lg +
        m.ptb / 2,
    };
  };
  const loserColumn = (c: number): M[] => (c < K ? loserRounds[K - 1 - c] : (winnerRounds[0] ?? []));

  const LW = showLoser ? K * m.TW - m.cg + m.plr : 0;
  const winner = singleGeometry(
    winnerRounds,
    options,
    showLoser ? LW + m.cg - m.plr : LW + m.rg,
    K > 0 ? loserRounds[K - 1] : undefined,
  );

  const boxes: TreeBox<M>[] = [];
  const linePaths: string[] = [];
  const labels: TreeLabel[] = [];
  if (showWinner) boxes.push(...winner.layout.boxes);
  if (showLoser) {
    for (let c = 0; c < K; c++) {
      loserColumn(c).forEach((match, i) =>
        boxes.push({ match, ...loserPosition(c, i), clickable: clickable(options, match), mirrored: false }),
      );
    }
    for (let c = K - 1; c >= 0; c--) {
      if (c % 2 === 1) {
        loserColumn(c).forEach((_, i) =>
          linePaths.push(singleConnector(leftCentre(m, loserPosition(c + 1, i)), rightCentre(m, loserPosition(c, i)))),
        );
      } else {
        const count = loserColumn(c + 1).length;
        for (let i = 0; i + 1 < count; i += 2) {
          linePaths.push(
            ...pairConnector(
              rightCentre(m, loserPosition(c + 1, i)),
              rightCentre(m, loserPosition(c + 1, i + 1)),
              leftCentre(m, loserPosition(c, Math.floor(i / 2))),
            ),
          );
        }
      }
    }
  }
  if (showWinner) linePaths.push(...winner.layout.linePaths);

  if (options.showLabels) {
    if (showLoser) {
      for (let c = 0; c < K; c++) labels.push(columnLabel(m, options, `${K - c}. Looser`, loserPosition(c, 0)));
    }
    if (showWinner) {
      for (let c = 0; c < winner.columns; c++) {
        labels.push(columnLabel(m, options, c === 0 ? 'BASE_ROUND' : `${c}. Winner`, winner.position(c, 0)));
      }
      if (winner.grandFinal) labels.push(labelAbove(m, 'FINALS-1-1', winner.grandFinal));
    }
  }

  const qK = loserCount(K);
  const height = qK * m.TH - m.rg + Math.max(0, Math.ceil(qK / 2) - 1) * m.pg + m.lg + m.lh + m.ptb;
  const width = (showLoser ? LW : 0) + (showWinner ? winner.layout.width : 0);
  return finish({ kind: 'double', boxes, labels, linePaths, width, height, baseRoundPosition: inverted ? 0 : LW });
}

/** Centred single elimination: both halves draw towards the final in the middle. */
export function layoutCenteredElimination<M extends TreeMatchLike>(
  rounds: M[][],
  options: EliminationTreeOptions,
): TreeLayout<M> {
  const m = metrics(options);
  const n = rounds.length;
  if (n === 0) return emptyLayout('centered');
  const L = n - 1;
  const M_ = L - 1;
  const k = rounds[0].length;
  const ptb = k <= 4 ? m.ptb + 3 * m.TH : m.ptb;
  const columnRound = (c: number): M[] => (n > 1 && c === n - 2 ? rounds[n - 1] : rounds[c]) ?? [];

  const box = (column: number, index: number): Point & { mirrored: boolean } => {
    if (column >= n) throw new Error(`Invalid column index ${column}, Max is ${n - 1}`);
    let c = column;
    let i = index;
    const half = columnRound(column).length / 2;
    const mirrored = i >= half;
    if (mirrored) {
      i -= half;
      c = 2 * L - c - 1;
    }
    const x = (c > M_ ? c - 2 : c === M_ ? M_ - 0.5 : c) * m.TW + m.plr / 2;
    const j = c === M_ ? M_ - 1 : c < M_ ? c : 2 * L - c - 1;
    const s = c === M_ ? -1.2 * m.TH : 0;
    const y =
      i * m.TH +
      2 ** (j - 1) * m.TH +
      (2 ** j - 1) * i * m.TH -
      m.TH / 2 +
      s +
      pairGapOffset(m, j, i) +
      m.lh +
      m.lg +
      ptb / 2;
    return { x, y, mirrored };
  };
  const right = (p: Point & { mirrored: boolean }) => rightCentre(m, p, p.mirrored);
  const left = (p: Point & { mirrored: boolean }) => leftCentre(m, p, p.mirrored);

  const boxes: TreeBox<M>[] = [];
  for (let c = 0; c < L; c++) {
    columnRound(c).forEach((match, i) => {
      const p = box(c, i);
      boxes.push({ match, x: p.x, y: p.y, clickable: clickable(options, match), mirrored: p.mirrored });
    });
  }
  let thirdPlace: Point | undefined;
  const third = n > 1 ? rounds[n - 2]?.[0] : undefined;
  if (options.thirdPlaceMatch && third && M_ >= 0) {
    const corner = box(M_, 0);
    thirdPlace = { x: corner.x, y: corner.y + 2.5 * m.TH };
    boxes.push({ match: third, ...thirdPlace, clickable: clickable(options, third), mirrored: false });
  }

  const linePaths: string[] = [];
  for (let r = 0; r < n - 3; r++) {
    const count = columnRound(r).length;
    for (let i = 0; i + 1 < count; i += 2) {
      linePaths.push(...pairConnector(right(box(r, i)), right(box(r, i + 1)), left(box(r + 1, Math.floor(i / 2)))));
    }
  }
  if (n >= 3) {
    const final = box(n - 2, 0);
    const semiLeft = box(n - 3, 0);
    const semiRight = box(n - 3, 1);
    linePaths.push(
      cornerConnector({ x: semiLeft.x + m.bw / 2, y: semiLeft.y + m.bh }, leftCentre(m, final)),
      cornerConnector({ x: semiRight.x + m.bw / 2, y: semiRight.y + m.bh }, rightCentre(m, final)),
    );
  }

  const labels: TreeLabel[] = [];
  if (options.showLabels) {
    for (let c = 0; c < L; c++) {
      const count = columnRound(c).length;
      labels.push(columnLabel(m, options, `FINALS-1-${count}`, box(c, 0)));
      if (c < L - 1) labels.push(columnLabel(m, options, `FINALS-1-${count}`, box(c, count / 2)));
    }
    if (thirdPlace) labels.push(labelAbove(m, 'THIRD_PLACE', thirdPlace));
  }

  const rows = k / 2 === 2 && thirdPlace ? 3 : k / 2;
  const width = (2 * L - 2) * m.TW - m.cg + m.plr;
  const height = rows * m.TH - m.rg + Math.max(0, Math.ceil(k / 4) - 1) * m.pg + m.lg + m.lh + ptb;
  return finish({ kind: 'centered', boxes, labels, linePaths, width, height, baseRoundPosition: 0 });
}

/** Direct playoffs: one placement match per round, all in one column, no lines. */
export function layoutDirectPlayoffs<M extends TreeMatchLike>(
  rounds: M[][],
  options: EliminationTreeOptions,
): TreeLayout<M> {
  const m = metrics(options);
  const pitch = m.lh + m.lg + m.bh + m.rg;
  const matches = rounds.flat();
  const boxes: TreeBox<M>[] = matches.map((match, k) => ({
    match,
    x: m.plr / 2,
    y: k * pitch + m.ptb / 2 + m.lh + m.lg,
    clickable: clickable(options, match),
    mirrored: false,
  }));
  const labels: TreeLabel[] = options.showLabels
    ? boxes.map((b, k) =>
        b.match.entries.length === 1
          ? labelAbove(m, 'DIRECT_PLAYOFFS_BYE', b, { place: 2 * k + 1 })
          : labelAbove(m, 'DIRECT_PLAYOFFS_PLACE', b, { winner: 2 * k + 1, loser: 2 * k + 2 }),
      )
    : [];
  return finish({
    kind: 'direct',
    boxes,
    labels,
    linePaths: [],
    width: m.bw + m.plr,
    height: matches.length * pitch - m.rg + m.ptb,
    baseRoundPosition: 0,
  });
}

/** The layout the options choose: direct playoffs, else double elimination, else centred, else single. */
export function layoutEliminationTree<M extends TreeMatchLike>(
  rounds: M[][],
  options: EliminationTreeOptions,
  split: BracketSplitter = engineBracketSplitter,
): TreeLayout<M> {
  if (options.directPlayoffs) return layoutDirectPlayoffs(rounds, options);
  if (options.doubleElimination) return layoutDoubleElimination(rounds, options, split);
  if (options.centered) return layoutCenteredElimination(rounds, options);
  return layoutSingleElimination(rounds, options);
}
