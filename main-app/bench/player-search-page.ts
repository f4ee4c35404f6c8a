// The page the player search benchmark runs in Chromium: builds the player
// source over generated players (as the player list feeds it), then types
// queries letter by letter into a search box model and reads its rows, as a
// key press in the search field does.
import { createSearchSource } from '../players/search/search-sources';
import { SearchModel } from '../players/search/search-model';
import type { SearchItem } from '../players/search/search-types';

declare global {
  interface Window {
    benchInput: { sizes: number[]; runs: number; queries: string[] };
    benchResult?: unknown;
  }
}

const FIRST = [
  'Anna',
  'Björn',
  'Chloé',
  'Dário',
  'Émile',
  'Frida',
  'Günther',
  'Håkon',
  'Inès',
  'Jörg',
  'Kaja',
  'Łukasz',
];
const LAST = ['Müller', 'Berg', 'Øster', 'Straße', 'Ďurica', 'Nguyen', 'van der Berg', 'Þórsson', 'Garçon', 'Lind'];
const SYLLABLES = ['ka', 'ro', 'mi', 'len', 'sta', 'vo', 'ri', 'bel', 'tor', 'na', 'es', 'um'];

/** A generator with a fixed seed, so every run indexes the same players. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

function players(count: number): SearchItem[] {
  const next = random(count);
  const pick = <T>(list: readonly T[]) => list[Math.floor(next() * list.length)];
  const word = () => {
    const s = pick(SYLLABLES) + pick(SYLLABLES) + pick(SYLLABLES);
    return s[0].toUpperCase() + s.slice(1);
  };
  const items: SearchItem[] = [];
  for (let n = 0; n < count; n++) {
    const firstName = next() < 0.3 ? pick(FIRST) : word();
    const lastName = next() < 0.3 ? pick(LAST) : word();
    const nickName = next() < 0.1 ? word() : undefined;
    items.push({
      id: `playerdb-${n}`,
      searchText: `${firstName} ${lastName} ${nickName ? ` ${nickName}` : ''}`,
      renderer: 'db-player',
      data: { _id: `playerdb-${n}`, firstName, lastName, nickName, categories: [], type: 'player' },
      hasDetails: true,
    });
  }
  return items;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

try {
  const { sizes, runs, queries } = window.benchInput;
  const results = [];
  for (const size of sizes) {
    const items = players(size);
    const builds: number[] = [];
    let source = createSearchSource({ id: 'db-players', items });
    for (let run = 0; run < runs; run++) {
      const start = performance.now();
      source = createSearchSource({ id: 'db-players', items });
      builds.push(performance.now() - start);
    }
    const keys: number[] = [];
    let rows = 0;
    for (let run = 0; run < runs; run++) {
      for (const query of queries) {
        const model = new SearchModel();
        model.setSources([source]);
        for (let end = 1; end <= query.length; end++) {
          const start = performance.now();
          model.setQuery(query.slice(0, end));
          rows += model.rows().length + (model.selectedItem() ? 1 : 0);
          keys.push(performance.now() - start);
        }
      }
    }
    results.push({
      size,
      buildMedianMs: median(builds),
      buildMaxMs: Math.max(...builds),
      keyMedianMs: median(keys),
      keyMaxMs: Math.max(...keys),
      keys: keys.length,
      rows,
    });
  }
  window.benchResult = { results };
} catch (error) {
  window.benchResult = { error: String((error as Error)?.stack ?? error) };
}
