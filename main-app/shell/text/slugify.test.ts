import { describe, expect, it } from 'vitest';

import { slugify } from './slugify';

describe('slugify', () => {
  it.each([
    ['  Cup Final 2024  ', 'cup_final_2024'],
    ['...', ''],
    ['a.b', 'a.b'],
    ["Ünïcode & Friends' @Home!", "ncode_&_friends'_@home!"],
    ['tab\there', 'tab_here'],
    ['~$*+,=:-', '~$*+,=:-'],
    ['%/?#', ''],
  ])('%j gives %j', (text, slug) => expect(slugify(text)).toBe(slug));
});
