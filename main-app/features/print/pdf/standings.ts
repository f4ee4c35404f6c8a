// The standings table of one or more groups, and the final ranking of an elimination stage.
import {
  NO_LINES,
  THIN_LINES,
  chromeFooter,
  nameText,
  type FinalRankingRow,
  type FinalRankingTree,
  type PdfContent,
  type PdfDocument,
  type PrintChrome,
  type StandingsPrintGroup,
} from './pdf-model';

export interface StandingsInput {
  tournament: { name: string };
  groups: StandingsPrintGroup[];
  labels: { group: string };
  chrome: PrintChrome;
}

/** The place column: "-" for no place, nothing for a place shared with the row above, else the place. */
export function placeTexts(results: number[]): string[] {
  return results.map((result, i) => {
    if (result <= 0) return '-';
    if (i > 0 && results[i - 1] === result) return '';
    return String(result);
  });
}

function valueText(value: unknown): string {
  if (typeof value === 'number' || typeof value === 'string' || typeof value === 'boolean') return String(value);
  return '';
}

function standingsTable(group: StandingsPrintGroup): PdfContent {
  const places = placeTexts(group.rows.map((row) => row.result));
  return {
    table: {
      headerRows: 1,
      dontBreakRows: true,
      widths: [20, '*', ...group.columns.map(() => 34)],
      body: [
        [
          { text: '#', alignment: 'center', bold: true },
          { text: 'Name', alignment: 'left', bold: true },
          ...group.columns.map((column) => ({ text: column.header, alignment: 'center', bold: true })),
        ],
        ...group.rows.map((row, i) => [
          { text: places[i], bold: true, alignment: 'center' },
          nameText(row.name),
          ...group.columns.map((column) => ({ text: valueText(row.values[column.id]), alignment: 'center' })),
        ]),
      ],
    },
    layout: THIN_LINES,
  };
}

const PORTRAIT = {
  pageSize: 'A4',
  pageOrientation: 'portrait',
  pageMargins: [50, 50, 50, 60],
  defaultStyle: { font: 'Roboto', fontSize: 14 },
};

export function buildStandingsDoc(input: StandingsInput): PdfDocument {
  const content: PdfContent[] = [];
  if (input.groups.length === 1) {
    content.push({ text: input.tournament.name, fontSize: 20, bold: true, alignment: 'center', margin: [0, 0, 0, 50] });
    content.push(standingsTable(input.groups[0]));
  } else {
    input.groups.forEach((group, i) => {
      const title: Record<string, unknown> = {
        text: input.tournament.name,
        fontSize: 20,
        bold: true,
        alignment: 'center',
      };
      if (i > 0) title['pageBreak'] = 'before';
      content.push(title);
      content.push({ text: `${input.labels.group} ${group.name}`, fontSize: 16, bold: true, margin: [0, 35, 0, 25] });
      content.push(standingsTable(group));
    });
  }
  return { ...PORTRAIT, footer: chromeFooter(input.chrome), content };
}

export interface FinalRankingInput {
  tournament: { name: string };
  stagePrintName?: string;
  /** One tree per group of the stage, in group order. */
  trees: FinalRankingTree[];
  chrome: PrintChrome;
}

/** The rows ranked by result, equal results by order. */
export function rankRows(rows: FinalRankingRow[]): FinalRankingRow[] {
  return [...rows].sort((a, b) => a.result - b.result || a.order - b.order);
}

function rankingTable(rows: FinalRankingRow[]): PdfContent {
  const body = rankRows(rows).map((row, i, sorted) => {
    const first = i === 0 || sorted[i - 1].result !== row.result;
    return first
      ? [
          { text: String(row.result), bold: true, alignment: 'center', margin: [0, 12, 0, 4] },
          nameText(row.name, { alignment: 'left', margin: [12, 12, 12, 4] }),
        ]
      : [{ text: '', margin: [0, 4, 0, 0] }, nameText(row.name, { alignment: 'left', margin: [12, 4, 12, 0] })];
  });
  return {
    columns: [
      { width: '*', text: '' },
      {
        width: 'auto',
        table: { dontBreakRows: true, widths: [20, 'auto'], body: body.length ? body : [['', '']] },
        layout: NO_LINES,
      },
      { width: '*', text: '' },
    ],
  };
}

export function buildFinalRankingDoc(input: FinalRankingInput): PdfDocument {
  const content: PdfContent[] = [
    { text: input.tournament.name, fontSize: 20, bold: true, alignment: 'center', margin: [0, 0, 0, 20] },
  ];
  if (input.stagePrintName) {
    content.push({ text: input.stagePrintName, fontSize: 18, bold: true, alignment: 'center', margin: [0, 0, 0, 25] });
  }
  if (input.trees.length === 1) {
    content.push(rankingTable(input.trees[0].rows));
  } else {
    // Every tree ranks its own entries from 1: one ranking per tree, headed by its name.
    for (const tree of input.trees) {
      content.push({ text: tree.name, fontSize: 16, bold: true, alignment: 'center', margin: [0, 20, 0, 4] });
      content.push(rankingTable(tree.rows));
    }
  }
  return { ...PORTRAIT, footer: chromeFooter(input.chrome), content };
}
