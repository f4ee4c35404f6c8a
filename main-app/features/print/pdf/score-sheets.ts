// Score sheets: three a page, cut lines between them, a score box per label.
import {
  A4_WIDTH,
  nameText,
  type PdfContent,
  type PdfDocument,
  type PdfLogo,
  type PrintMatch,
  type PrintRound,
} from './pdf-model';

export interface ScoreSheetLabels {
  teamLeft: string;
  teamRight: string;
  signatureLeft: string;
  signatureRight: string;
  court: string;
}

export interface ScoreSheetsInput {
  tournament: { name: string };
  stagePrintName?: string;
  rounds: PrintRound[];
  scoreLabels: string[];
  onlyActive: boolean;
  labels: ScoreSheetLabels;
  logo?: PdfLogo;
}

/** The encounters' winning sets as labels: 1..n, then (n+1)..(2n−1); "1" alone without encounters. */
export function scoreLabels(configurations: Array<{ numSets?: number }> | undefined): string[] {
  const labels: string[] = [];
  for (const configuration of configurations ?? []) {
    const n = Math.max(1, Math.floor(configuration.numSets ?? 1));
    for (let i = 1; i <= n; i++) labels.push(String(i));
    for (let i = n + 1; i <= 2 * n - 1; i++) labels.push(`(${i})`);
  }
  return labels.length === 0 ? ['1'] : labels;
}

/** The score column's width for this many labels. */
export function scoreColumnWidth(labelCount: number): number {
  if (labelCount < 2) return 120;
  if (labelCount <= 4) return 70;
  return 153;
}

/** One name per participant line: a name splits where a whitespace, a run of "/", "-" or "\" and a whitespace meet. */
export function splitParticipants(names: string[], fallback: string | undefined): string[] {
  const source = names.length > 0 ? names : fallback ? [fallback] : [];
  return source.flatMap((name) => name.split(/\s[/\-\\]+\s/));
}

/** A box to write a score into: two bars and a colon. */
function scoreBox(width: number, margin: number[]): PdfContent {
  return {
    svg:
      '<svg xmlns="http://www.w3.org/2000/svg" width="599" height="175" viewBox="0 0 599 175">' +
      '<rect x="57" y="130" width="183" height="19" fill="#000000"/>' +
      '<rect x="360" y="130" width="183" height="19" fill="#000000"/>' +
      '<rect x="283" y="4" width="34" height="35" fill="#000000"/>' +
      '<rect x="283" y="61" width="34" height="34" fill="#000000"/>' +
      '</svg>',
    width,
    margin,
  };
}

function scoreColumn(labels: string[]): PdfContent[] {
  if (labels.length < 2) {
    return [{ text: 'Score', bold: true, alignment: 'center', margin: [0, 0, 0, 16] }, scoreBox(90, [15, 10, 15, 7])];
  }
  if (labels.length <= 4) {
    return labels.map((_, i) => scoreBox(50, [15, 0, 15, i === labels.length - 1 ? 0 : 16]));
  }
  const half = Math.ceil(labels.length / 2);
  const left = labels.slice(0, half);
  const right = labels.slice(half);
  const label = (text: string, alignment: string) => ({
    text,
    fontSize: 11,
    alignment,
    width: 14,
    color: '#888888',
  });
  return [
    {
      columns: [
        {
          width: 'auto',
          stack: left.map((text, i) => ({
            columns: [label(text, 'center'), scoreBox(50, [5, 0, 0, i === left.length - 1 ? 0 : 16])],
          })),
        },
        {
          width: 'auto',
          stack: right.map((text, i) => ({
            columns: [scoreBox(50, [10, 0, 5, i === right.length - 1 ? 0 : 16]), label(text, 'right')],
          })),
        },
      ],
    },
  ];
}

function teamColumn(width: number, label: string, participants: string[], alignment: 'left' | 'right'): PdfContent {
  return {
    width,
    alignment,
    stack: [
      { text: label, bold: true, margin: [0, 0, 0, 16] },
      ...participants.map((name) => nameText(name, { margin: [0, 0, 0, 1] })),
    ],
  };
}

function signature(text: string, alignment: 'left' | 'right'): PdfContent {
  return {
    width: '*',
    alignment,
    stack: [
      {
        canvas: [{ type: 'line', x1: 0, y1: 0, x2: 120, y2: 0, lineWidth: 0.5 }],
        alignment,
        margin: [0, 35, 0, 0],
      },
      { text, fontSize: 10 },
    ],
  };
}

function roundLine(stagePrintName: string | undefined, match: PrintMatch, courtLabel: string): string {
  let line = stagePrintName ? `${stagePrintName} - ${match.roundName}` : match.roundName;
  if (match.courtName) line += ` - ${courtLabel}: ${match.courtName}`;
  return line;
}

/** The dashed cut line between two sheets. A new node each time: the generator writes its layout into the nodes. */
export function cutLine(): PdfContent {
  return {
    canvas: [{ type: 'line', x1: -70, y1: 0, x2: 560, y2: 0, dash: { length: 5, space: 10 }, lineWidth: 0.5 }],
    margin: [0, 30, 0, 0],
  };
}

export function isCutLine(node: PdfContent): boolean {
  return typeof node === 'object' && node !== null && 'canvas' in node && !('stack' in node);
}

/** More than six labels give one box. */
function sheetLabels(labels: string[]): string[] {
  return labels.length > 6 ? ['1'] : labels;
}

export function buildScoreSheetsDoc(input: ScoreSheetsInput): PdfDocument {
  const sheets = input.rounds
    .flatMap((round) => round.matches.map((match) => ({ match, labels: round.scoreLabels ?? input.scoreLabels })))
    .filter(({ match }) => match.homeName && match.awayName && (!input.onlyActive || match.active));
  const content: PdfContent[] = [];
  sheets.forEach(({ match, labels: roundLabels }, i) => {
    const labels = sheetLabels(roundLabels);
    const scoreWidth = scoreColumnWidth(labels.length);
    const teamWidth = (A4_WIDTH - scoreWidth - 100) / 2;
    const number = i + 1;
    if (number % 3 !== 1) content.push(cutLine());
    const sheet: Record<string, unknown> = {
      stack: [
        nameText(input.tournament.name, { fontSize: 20, bold: true, alignment: 'center', margin: [0, 30, 0, 12] }),
        {
          text: roundLine(input.stagePrintName, match, input.labels.court),
          fontSize: 16,
          bold: true,
          margin: [0, 0, 0, 20],
        },
        {
          columns: [
            teamColumn(
              teamWidth,
              input.labels.teamLeft,
              splitParticipants(match.homePlayerNames, match.homeName),
              'left',
            ),
            { width: scoreWidth, stack: scoreColumn(labels) },
            teamColumn(
              teamWidth,
              input.labels.teamRight,
              splitParticipants(match.awayPlayerNames, match.awayName),
              'right',
            ),
          ],
        },
        {
          margin: [0, 25, 0, 0],
          columns: [
            signature(input.labels.signatureLeft, 'left'),
            input.logo ? { ...input.logo, width: 100 } : { text: '', width: 100 },
            signature(input.labels.signatureRight, 'right'),
          ],
        },
      ],
    };
    if (number % 3 === 0 && number !== sheets.length) sheet['pageBreak'] = 'after';
    content.push(sheet);
  });
  return {
    pageSize: 'A4',
    pageOrientation: 'portrait',
    pageMargins: [50, 0, 50, 0],
    defaultStyle: { font: 'Roboto', fontSize: 14 },
    content,
  };
}
