// Connector lines of the knock-out trees as SVG path texts, made from numbers only.

export interface Point {
  x: number;
  y: number;
}

/** The corner radius of every connector. */
export const CONNECTOR_RADIUS = 8;

/** A coordinate as path text: at most three decimals, never anything but a number. */
export function pathNumber(value: number): string {
  if (!Number.isFinite(value)) return '0';
  const rounded = Math.round(value * 1000) / 1000;
  return String(Object.is(rounded, -0) ? 0 : rounded);
}

function n(value: number): string {
  return pathNumber(value);
}

/** 1 when turning from heading `a` to heading `b` is clockwise on screen (y down), else 0. */
function sweep(ax: number, ay: number, bx: number, by: number): number {
  return ax * by - ay * bx > 0 ? 1 : 0;
}

function arc(radius: number, sweepFlag: number, to: Point): string {
  return `A ${n(radius)} ${n(radius)} 0 0 ${sweepFlag} ${n(to.x)} ${n(to.y)}`;
}

/**
 * A connector from `p` to `q`: horizontal to the middle column, vertical, horizontal again, with
 * rounded corners. `full` rounds both corners (a single connector); otherwise only the first (one
 * half of a pair). Going up, the path ends on the middle column, where the upper box's line runs.
 */
export function connectorPath(p: Point, q: Point, full: boolean): string {
  const r = Math.min(CONNECTOR_RADIUS, Math.abs(p.y - q.y) / 2);
  if (r < 1) return `M ${n(p.x)} ${n(p.y)} L ${n(q.x)} ${n(q.y)}`;
  const dir = q.x >= p.x ? 1 : -1;
  const mid = q.x - (q.x - p.x) / 2;
  const start = `M ${n(p.x)} ${n(p.y)} H ${n(mid - dir * r)}`;
  if (p.y < q.y) {
    const first = arc(r, sweep(dir, 0, 0, 1), { x: mid, y: p.y + r });
    if (!full) return `${start} ${first} V ${n(q.y)} H ${n(q.x)}`;
    const second = arc(r, sweep(0, 1, dir, 0), { x: mid + dir * r, y: q.y });
    return `${start} ${first} V ${n(q.y - r)} ${second} H ${n(q.x)}`;
  }
  const first = arc(r, sweep(dir, 0, 0, -1), { x: mid, y: p.y - r });
  return `${start} ${first} V ${n(dir > 0 ? q.y : q.y - r)}`;
}

/** Two boxes of a pair joined into the box they feed. */
export function pairConnector(upper: Point, lower: Point, target: Point): string[] {
  return [connectorPath(upper, target, false), connectorPath(lower, target, false)];
}

/** A single line from one box into another. */
export function singleConnector(from: Point, to: Point): string {
  return connectorPath(from, to, true);
}

/** Vertical from `from` to 8 px short of the target's height, a rounded turn, horizontal into `to`. */
export function cornerConnector(from: Point, to: Point): string {
  const r = CONNECTOR_RADIUS;
  const dy = to.y >= from.y ? 1 : -1;
  const dx = to.x >= from.x ? 1 : -1;
  return (
    `M ${n(from.x)} ${n(from.y)} V ${n(to.y - dy * r)} ` +
    `${arc(r, sweep(0, dy, dx, 0), { x: from.x + dx * r, y: to.y })} H ${n(to.x)}`
  );
}
