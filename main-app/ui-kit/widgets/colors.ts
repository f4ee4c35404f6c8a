/** The order in which the entry colour picker offers colours. */
export const entryHighlightColors = [
  'yellow',
  'red',
  'orange',
  'turquise',
  'petrol',
  'green',
  'blue',
  'lila',
  'grey',
] as const;

/** The order in which new player tags take colours. */
export const tagColorOrder = [
  'lila',
  'turquise',
  'red',
  'petrol',
  'orange',
  'green',
  'blue',
  'grey',
  'yellow',
] as const;

export type EntryHighlightColor = (typeof entryHighlightColors)[number];
