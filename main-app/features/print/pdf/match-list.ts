// The match list: one table per round (or one of the active matches), sorted by court.
import {
  THIN_LINES,
  chromeFooter,
  nameText,
  type PdfContent,
  type PdfDocument,
  type PrintChrome,
  type PrintMatch,
  type PrintRound,
} from './pdf-model';

export interface MatchListLabels {
  court: string;
  round: string;
  teamLeft: string;
  teamRight: string;
}

export interface MatchListInput {
  tournament: { name: string };
  stagePrintName?: string;
  rounds: PrintRound[];
  onlyActive: boolean;
  includeFinished: boolean;
  labels: MatchListLabels;
  chrome: PrintChrome;
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

/** Courts in natural order ("2" before "10"); matches without a court last. */
export function compareCourts(a: string | undefined, b: string | undefined): number {
  if (!a && !b) return 0;
  if (!a) return 1;
  if (!b) return -1;
  return collator.compare(a, b);
}

/** The matches in court order; equal courts keep their order. */
export function sortByCourt<T extends { courtName?: string }>(matches: T[]): T[] {
  return matches
    .map((match, i) => ({ match, i }))
    .sort((x, y) => compareCourts(x.match.courtName, y.match.courtName) || x.i - y.i)
    .map(({ match }) => match);
}

const GREY = '#666666';

/** "2 : 1" in three small columns for a played match with both points; "vs" otherwise. */
export function resultCell(match: PrintMatch): PdfContent {
  const points = match.points;
  const played =
    match.state === 'played' &&
    points !== undefined &&
    points.length >= 2 &&
    typeof points[0] === 'number' &&
    typeof points[1] === 'number';
  if (!played) return { text: 'vs', color: GREY, alignment: 'center', style: 'cell' };
  return {
    style: 'cell',
    columns: [
      { text: String(points[0]), width: 20, color: GREY, alignment: 'center' },
      { text: ' : ', width: 6, color: GREY, alignment: 'center' },
      { text: String(points[1]), width: 20, color: GREY, alignment: 'center' },
    ],
  };
}

function matchTable(
  matches: PrintMatch[],
  withRound: boolean,
  labels: MatchListLabels,
  roundOf: (m: PrintMatch) => string,
): PdfContent {
  const header: PdfContent[] = [
    { text: labels.court, alignment: 'center', bold: true, style: 'cell' },
    ...(withRound ? [{ text: labels.round, alignment: 'center', bold: true, style: 'cell' }] : []),
    { text: '' },
    { text: labels.teamLeft, alignment: 'left', bold: true, style: 'cell' },
    { text: '' },
    { text: '' },
    { text: labels.teamRight, alignment: 'left', bold: true, style: 'cell' },
  ];
  const rows = sortByCourt(matches.filter((m) => m.homeName && m.awayName)).map((match) => [
    { text: match.courtName ?? '', alignment: 'center', style: 'cell' },
    ...(withRound ? [{ text: roundOf(match), alignment: 'center', style: 'cell' }] : []),
    { text: '' },
    nameText(match.homeName ?? '', { style: 'cell' }),
    resultCell(match),
    { text: '' },
    nameText(match.awayName ?? '', { style: 'cell' }),
  ]);
  return {
    table: {
      headerRows: 1,
      dontBreakRows: true,
      widths: [42, ...(withRound ? [42] : []), 0, '*', 46, 50, '*'],
      body: [header, ...rows],
    },
    layout: THIN_LINES,
  };
}

export function buildMatchListDoc(input: MatchListInput): PdfDocument {
  const content: PdfContent[] = [];
  if (input.onlyActive) {
    const shortNames = new Map<PrintMatch, string>();
    const matches: PrintMatch[] = [];
    for (const round of input.rounds) {
      for (const match of round.matches) {
        if (!match.active || !match.courtName) continue;
        shortNames.set(match, round.shortName);
        matches.push(match);
      }
    }
    content.push({ columns: [nameText(input.tournament.name, { style: 'h1' })] });
    content.push(matchTable(matches, true, input.labels, (m) => shortNames.get(m) ?? ''));
  } else {
    for (const round of input.rounds) {
      const matches = input.includeFinished ? round.matches : round.matches.filter((m) => m.state !== 'played');
      if (matches.length === 0) continue;
      const section: Record<string, unknown> = {
        stack: [
          {
            columns: [
              nameText(input.tournament.name, { style: 'h1', width: '*' }),
              {
                text: input.stagePrintName ? `${input.stagePrintName} - ${round.name}` : round.name,
                style: 'h1a',
                width: 'auto',
              },
            ],
          },
          matchTable(matches, false, input.labels, () => round.shortName),
        ],
      };
      if (content.length > 0) section['pageBreak'] = 'before';
      content.push(section);
    }
  }
  return {
    pageSize: 'A4',
    pageOrientation: 'landscape',
    pageMargins: [50, 50, 50, 60],
    defaultStyle: { font: 'Roboto', fontSize: 14 },
    footer: chromeFooter(input.chrome),
    styles: {
      h1: { fontSize: 20, bold: true, margin: [0, 0, 0, 37.5] },
      h1a: { fontSize: 18, bold: true, color: GREY, margin: [0, 0, 0, 37.5] },
      cell: { margin: [0, 6, 0, 6] },
    },
    content,
  };
}
