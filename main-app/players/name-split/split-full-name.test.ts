import { describe, expect, it } from 'vitest';

import { splitFullName } from './split-full-name';

describe('splitFullName', () => {
  it.each([
    ['Anna van der Berg', 'Anna', 'van der Berg'],
    ['Anna Maria van der Berg', 'Anna Maria', 'van der Berg'],
    ['Berg, Anna Maria', 'Anna Maria', 'Berg'],
    ['Berg, Anna', 'Anna', 'Berg'],
    ['Berg, Anna, Jr.', 'Anna, Jr.', 'Berg'],
    ['Taviro', '', 'Taviro'],
    ['Jean-Luc de la Croix', 'Jean-Luc', 'de la Croix'],
    ['  Anna   Maria  Berg ', 'Anna Maria', 'Berg'],
    ['Ludwig VON Beethoven', 'Ludwig', 'VON Beethoven'],
    ["Sean O'Brien", 'Sean', "O'Brien"],
    ['Jan van', 'Jan', 'van'],
    ['Marie-Claire Dubois', 'Marie-Claire', 'Dubois'],
    ['', '', ''],
    ['   ', '', ''],
  ])('%j gives first %j and last %j', (text, firstName, lastName) => {
    expect(splitFullName(text)).toEqual({ firstName, lastName });
  });
});
