import { describe, expect, it } from 'vitest';

import { createSearchIndex, foldLatinLetters, normalizeSearchTerm, searchWords } from './search-index';

describe('letter map', () => {
  it.each([
    ['Æ', 'ae'],
    ['æ', 'a'],
    ['ß', 'ss'],
    ['ẞ', 'ss'],
    ['Þ', 'th'],
    ['þ', 'th'],
    ['Ð', 'd'],
    ['ð', 'd'],
    ['Ø', 'o'],
    ['ø', 'o'],
    ['À', 'A'],
    ['Å', 'A'],
    ['Ç', 'C'],
    ['é', 'e'],
    ['Ï', 'I'],
    ['ñ', 'n'],
    ['Ö', 'O'],
    ['ü', 'u'],
    ['Ý', 'Y'],
    ['ÿ', 'y'],
    ['Ā', 'A'],
    ['ā', 'a'],
    ['Ă', 'A'],
    ['ă', 'a'],
    ['Ą', 'A'],
    ['ą', 'ą'],
    ['×', '×'],
    ['÷', '÷'],
    ['ł', 'ł'],
    ['Š', 'Š'],
    ['z', 'z'],
  ])('%s becomes %s', (letter, plain) => {
    expect(foldLatinLetters(letter)).toBe(plain);
  });

  it('folds whole words and lower-cases them for the index', () => {
    expect(normalizeSearchTerm('Ærøskøbing')).toBe('aeroskobing');
    expect(normalizeSearchTerm('Straße')).toBe('strasse');
    expect(normalizeSearchTerm('ÞÓRÐUR')).toBe('thordur');
  });
});

describe('searchWords', () => {
  it.each([
    ['Anna  Berg', ['anna', 'berg']],
    ['  Jean-Luc de la Croix ', ['jean', 'luc', 'de', 'la', 'croix']],
    ["O'Brien, Sean", ['o', 'brien', 'sean']],
    ['', []],
    ['   ', []],
  ])('%j gives %j', (text, words) => {
    expect(searchWords(text)).toEqual(words);
  });
});

describe('createSearchIndex', () => {
  const players = [
    { id: 'p1', text: 'Anna Berg', value: 'anna' },
    { id: 'p2', text: 'Annika Bergström', value: 'annika' },
    { id: 'p3', text: 'Björn Ærø', value: 'bjorn' },
    { id: 'p4', text: 'Bernd Anders Müller', value: 'bernd' },
    { id: 'p5', text: 'Þórður Straße', value: 'thordur' },
  ];
  const index = createSearchIndex(players);

  it.each([
    ['ann', ['anna', 'annika']],
    ['ANN', ['anna', 'annika']],
    ['berg', ['anna', 'annika']],
    ['an be', ['anna', 'annika', 'bernd']],
    ['anna berg', ['anna']],
    ['bjorn aero', ['bjorn']],
    ['björn', ['bjorn']],
    ['mull', ['bernd']],
    ['müll', ['bernd']],
    ['thor strass', ['thordur']],
    ['anna zzz', []],
    ['nna', []],
    ['', []],
  ])('%j finds %j', (query, values) => {
    expect([...index.search(query)].sort()).toEqual([...values].sort());
  });

  it('gives at most the limit, and all values in input order', () => {
    expect(index.search('ann', 1)).toHaveLength(1);
    expect(index.all()).toEqual(['anna', 'annika', 'bjorn', 'bernd', 'thordur']);
    expect(index.all(2)).toEqual(['anna', 'annika']);
    expect(index.size).toBe(5);
  });

  it('ranks the exact word before longer words', () => {
    const ranked = createSearchIndex([
      { id: 'a', text: 'Bergmann', value: 'long' },
      { id: 'b', text: 'Berg', value: 'exact' },
    ]);
    expect(ranked.search('berg')[0]).toBe('exact');
  });

  it('keeps the first of two entries with the same id and skips entries without value', () => {
    const twice = createSearchIndex<string | undefined>([
      { id: 'x', text: 'Anna', value: 'first' },
      { id: 'x', text: 'Anna', value: 'second' },
      { id: 'y', text: 'Anna', value: undefined },
    ]);
    expect(twice.search('anna')).toEqual(['first']);
    expect(twice.size).toBe(2);
  });

  it('treats markup in a name as plain text', () => {
    const odd = createSearchIndex([{ id: 'm', text: '<b>Eve</b>', value: 'eve' }]);
    expect(odd.search('eve')).toEqual(['eve']);
    expect(odd.search('<b')).toEqual(['eve']);
  });
});
