/** One element of a result document: its tag, attributes in order, and children. */
export interface SportXMLElement {
  tag: 'sport' | 'disziplin' | 'meldung' | 'spieler' | 'runde' | 'spiel' | 'satz';
  attributes: [name: string, value: string][];
  children: SportXMLElement[];
}

/** Club and licence number of a player of the player database. */
export interface SportXMLPlayerMeta {
  verein: string;
  spielerpass: string;
}

export type SportXMLPlayerMap = ReadonlyMap<string, SportXMLPlayerMeta>;

export function element(
  tag: SportXMLElement['tag'],
  attributes: [string, string][] = [],
  children: SportXMLElement[] = [],
): SportXMLElement {
  return { tag, attributes, children };
}

export function attribute(el: SportXMLElement, name: string): string | undefined {
  return el.attributes.find(([n]) => n === name)?.[1];
}
