import type { StoredTransaction } from '../../../storage';

export const NODE_RADIUS = 8;
export const NODE_SPACING = 60;
export const BRANCH_SPACING = 60;
export const PADDING = 20;

/** The branch colours in the order they are handed out; each is drawn as `--modi-<name>`. */
export const BRANCH_COLORS = ['blue', 'lila', 'green', 'petrol', 'orange', 'grey', 'red', 'yellow'] as const;

export const SERVER_MACHINE_ID = '<server>';
export const BRANCH_HAS_MULTIPLE_CHILDREN = 'Branch has multiple children';
export const BRANCH_NOT_FROM_ZERO = 'Branch does not start with transaction 0';

export interface TimelineNode {
  transaction: StoredTransaction;
  x: number;
  y: number;
  branchIndex: number;
  machineId: string;
  machineName?: string;
  children: TimelineNode[];
  parent?: TimelineNode;
  deleted: boolean;
  isSelected: boolean;
  branchColor: string;
  branchColorName: string;
}

export interface TimelineBranch {
  nodes: TimelineNode[];
  color: string;
  colorName: string;
  branchIndex: number;
  startNode: TimelineNode;
  endNode: TimelineNode;
  machineId: string;
  machineName: string;
}

export interface TimelineLayout {
  branches: TimelineBranch[];
  nodes: TimelineNode[];
  viewBox: { minX: number; minY: number; width: number; height: number };
}

const byNumber = (a: TimelineNode, b: TimelineNode) => a.transaction.number - b.transaction.number;

/** Lays out a tournament's stored transactions as branches from transaction 0, one row each. */
export function layoutTimeline(transactions: readonly StoredTransaction[], thisMachineId: string): TimelineLayout {
  if (transactions.length === 0) return { branches: [], nodes: [], viewBox: { minX: 0, minY: 0, width: 0, height: 0 } };

  // Nodes by number, linked to their parents.
  const nodes: TimelineNode[] = [...transactions]
    .sort((a, b) => a.number - b.number)
    .map((transaction) => ({
      transaction,
      x: 0,
      y: 0,
      branchIndex: -1,
      machineId: transaction.sync?.machineId ?? '',
      children: [],
      deleted: transaction.sync?.deleted === 1,
      isSelected: false,
      branchColor: '',
      branchColorName: '',
    }));
  const byInternalId = new Map(nodes.map((node) => [node.transaction.internalId, node]));
  for (const node of nodes) {
    const parent = node.transaction.basedOn ? byInternalId.get(node.transaction.basedOn) : undefined;
    if (parent && parent !== node) {
      node.parent = parent;
      parent.children.push(node);
    }
  }

  // Branch numbers: from the newest down, each walk up takes the nodes not yet numbered.
  const numberOf = new Map<TimelineNode, number>();
  let counter = 1;
  for (let i = nodes.length - 1; i >= 0; i--) {
    for (let node: TimelineNode | undefined = nodes[i]; node && !numberOf.has(node); node = node.parent) {
      numberOf.set(node, counter);
    }
    counter++;
  }
  const groups = new Map<number, TimelineNode[]>();
  for (const node of nodes) {
    const n = numberOf.get(node)!;
    if (!groups.has(n)) groups.set(n, []);
    groups.get(n)!.push(node);
  }
  let rows = [...groups.values()].map((group) => group.sort(byNumber));
  rows.sort(
    (a, b) =>
      a[0].transaction.number - b[0].transaction.number ||
      b[b.length - 1].transaction.number - a[a.length - 1].transaction.number,
  );

  // Merge a branch into the first earlier one of the same machine with no number in common.
  const machineOf = (row: TimelineNode[]) => row[row.length - 1].machineId;
  const merged: TimelineNode[][] = [];
  for (const row of rows) {
    const numbers = new Set(row.map((node) => node.transaction.number));
    const target = merged.find(
      (earlier) =>
        machineOf(earlier) === machineOf(row) && !earlier.some((node) => numbers.has(node.transaction.number)),
    );
    if (target) {
      target.push(...row);
      target.sort(byNumber);
    } else {
      merged.push(row);
    }
  }
  rows = merged;

  // Colours and names per machine, in order of first appearance.
  const machines = new Map<string, { colorName: string; name: string }>();
  let foreign = 0;
  for (const row of rows) {
    const machineId = machineOf(row);
    if (machines.has(machineId)) continue;
    const name =
      machineId === thisMachineId
        ? 'This Computer'
        : machineId === SERVER_MACHINE_ID
          ? 'Server'
          : `Computer ${++foreign}`;
    machines.set(machineId, { colorName: BRANCH_COLORS[machines.size % BRANCH_COLORS.length], name });
  }

  const branches = rows.map((row, branchIndex): TimelineBranch => {
    const machine = machines.get(machineOf(row))!;
    const color = `rgb(var(--modi-${machine.colorName}))`;
    for (const node of row) {
      node.branchIndex = branchIndex;
      node.branchColor = color;
      node.branchColorName = machine.colorName;
      node.machineName = machines.get(node.machineId)?.name;
      node.x = PADDING + NODE_SPACING * node.transaction.number;
      node.y = PADDING + BRANCH_SPACING * branchIndex;
    }
    return {
      nodes: row,
      color,
      colorName: machine.colorName,
      branchIndex,
      startNode: row[0],
      endNode: row[row.length - 1],
      machineId: machineOf(row),
      machineName: machine.name,
    };
  });
  for (const node of nodes) node.children.sort(byNumber);

  const margin = PADDING + NODE_RADIUS;
  const xs = nodes.map((node) => node.x);
  const ys = nodes.map((node) => node.y);
  const minX = Math.min(...xs) - margin;
  const minY = Math.min(...ys) - margin;
  return {
    branches,
    nodes,
    viewBox: { minX, minY, width: Math.max(...xs) + margin - minX, height: Math.max(...ys) + margin - minY },
  };
}

/**
 * The path through a clicked node: down while there is exactly one child, up to the root,
 * which must be transaction 0. Throws on a fork below the node or a root other than 0.
 */
export function pathThrough(node: TimelineNode): TimelineNode[] {
  const below: TimelineNode[] = [];
  for (let current = node; current.children.length > 0;) {
    if (current.children.length > 1) throw new Error(BRANCH_HAS_MULTIPLE_CHILDREN);
    current = current.children[0];
    below.push(current);
  }
  const above: TimelineNode[] = [];
  let root = node;
  while (root.parent) {
    root = root.parent;
    above.unshift(root);
  }
  if (root.transaction.number !== 0) throw new Error(BRANCH_NOT_FROM_ZERO);
  return [...above, node, ...below];
}
