// The data the four printed documents are made from, and the document description they become.

/** A document description as the PDF generator reads it (page, content, styles, footer). */
export type PdfDocument = Record<string, unknown> & { content: PdfContent[] };
/** One node of a document's content. */
export type PdfContent = Record<string, unknown> | string;

/** The logo for the documents: an SVG text or a data URL, 100 points wide. */
export type PdfLogo = { width: number; svg: string } | { width: number; image: string };

/** Footer data shared by every document but the score sheets. */
export interface PrintChrome {
  footerDateText: string;
  logo?: PdfLogo;
}

export interface PrintTournamentInfo {
  name: string;
}

/** The result of one encounter: the sums of its set scores per side. */
export type PrintEncounterScore = [number, number] | undefined;

export interface PrintMatch {
  homeName?: string;
  awayName?: string;
  homePlayerNames: string[];
  awayPlayerNames: string[];
  active: boolean;
  courtName?: string;
  roundName: string;
  state: string;
  winner?: number;
  draw?: boolean;
  points?: Array<number | null | undefined>;
  encounters: PrintEncounterScore[];
}

export interface PrintRound {
  name: string;
  shortName: string;
  index: number;
  groupName: string;
  matches: PrintMatch[];
  /** The labels of the round's group when they differ from the document's. */
  scoreLabels?: string[];
}

export interface StandingsPrintColumn {
  id: string;
  /** The column's header text (its translation, or its id). */
  header: string;
}

export interface StandingsPrintRow {
  rank: number;
  result: number;
  name: string;
  values: Record<string, number | string | boolean | undefined>;
}

export interface StandingsPrintGroup {
  name: string;
  columns: StandingsPrintColumn[];
  rows: StandingsPrintRow[];
}

export interface FinalRankingRow {
  result: number;
  order: number;
  name: string;
}

/** The ranked rows of one tree of an elimination stage. */
export interface FinalRankingTree {
  name: string;
  rows: FinalRankingRow[];
}

/** Page size and line styles every builder uses. */
export const A4_WIDTH = 595;
export const THIN_LINES = {
  hLineWidth: () => 0.5,
  vLineWidth: () => 0,
  hLineColor: () => '#aaaaaa',
};
export const NO_LINES = {
  hLineWidth: () => 0,
  vLineWidth: () => 0,
  paddingLeft: () => 0,
  paddingRight: () => 0,
  paddingTop: () => 0,
  paddingBottom: () => 0,
};

/** A run of this many characters without a break point would stretch a table past the page. */
const UNBREAKABLE = /[^\s/-]{30,}/u;

/** A text node of a user's name: a name with a very long word may break anywhere, so the layout holds. */
export function nameText(text: string, props: Record<string, unknown> = {}): Record<string, unknown> {
  return UNBREAKABLE.test(text) ? { text, ...props, wordBreak: 'break-all' } : { text, ...props };
}

/** The footer of the chrome: the date on the left, the logo (or an empty cell) on the right. */
export function chromeFooter(chrome: PrintChrome): PdfContent {
  return {
    margin: [50, 15, 50, 0],
    columns: [
      { text: chrome.footerDateText, fontSize: 12, margin: [0, 10, 0, 0] },
      chrome.logo ? { ...chrome.logo, width: 100, alignment: 'right' } : { text: '', width: 100 },
    ],
  };
}
