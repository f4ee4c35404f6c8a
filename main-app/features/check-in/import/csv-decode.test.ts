import { describe, expect, it } from 'vitest';

import { decodeCsvBytes, looksLikeText, type CharsetCandidate } from './csv-decode';
import { parseCsvTable } from './csv-table';

const latin1 = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const utf8 = (text: string) => new TextEncoder().encode(text);
const detector = (candidates: CharsetCandidate[]) => async () => candidates;

describe('decodeCsvBytes', () => {
  it('reads UTF-8 with a byte-order mark without a stray character in the first cell', async () => {
    const bytes = new Uint8Array([0xef, 0xbb, 0xbf, ...utf8('Name;Verein\nJürgen Müller;SV Köln\n')]);
    const { text, encoding } = await decodeCsvBytes(bytes, () => Promise.reject(new Error('not asked')));
    expect(encoding).toBe('utf-8');
    const table = parseCsvTable(text);
    expect(table.rows[0][0]).toBe('Name');
    expect(table.rows[1]).toEqual(['Jürgen Müller', 'SV Köln']);
  });

  it('reads a Latin-1 file that the real detector rates below 20 % as windows-1252', async () => {
    const { text, encoding } = await decodeCsvBytes(latin1('Name;Verein\nJürgen Müller;SV Köln\nAnna Größ;FC Bär\n'));
    expect(encoding).toBe('windows-1252');
    expect(text).toContain('Jürgen Müller;SV Köln');
    expect(text).toContain('Anna Größ;FC Bär');
  });

  // 0xB1 is "ą" in ISO-8859-2, "±" in windows-1252.
  it.each([
    ['the first candidate at 20 % or more', [{ encoding: 'ISO-8859-2', confidence: 0.2 }], 'ISO-8859-2', 'ą'],
    ['no candidate below 20 %', [{ encoding: 'ISO-8859-2', confidence: 0.19 }], 'windows-1252', '±'],
    [
      'the next candidate when the platform cannot decode the first',
      [
        { encoding: 'x-no-such-charset', confidence: 0.99 },
        { encoding: null, confidence: 0.9 },
        { encoding: 'ISO-8859-2', confidence: 0.5 },
      ],
      'ISO-8859-2',
      'ą',
    ],
    [
      'the detector order, not the highest confidence',
      [
        { encoding: 'windows-1252', confidence: 0.3 },
        { encoding: 'ISO-8859-2', confidence: 0.9 },
      ],
      'windows-1252',
      '±',
    ],
    ['no candidates', [], 'windows-1252', '±'],
  ])('takes %s', async (_case, candidates, encoding, char) => {
    const result = await decodeCsvBytes(new Uint8Array([0x41, 0xb1]), detector(candidates));
    expect(result).toEqual({ encoding, text: `A${char}` });
  });

  it('falls back to windows-1252 when the detector fails', async () => {
    const result = await decodeCsvBytes(latin1('Bär'), () => Promise.reject(new Error('broken')));
    expect(result).toEqual({ encoding: 'windows-1252', text: 'Bär' });
  });
});

describe('looksLikeText', () => {
  it.each([
    ['Name;Verein\r\nAnna\tMeier\n', true],
    ['', true],
    ['PK\u0003\u0004\u0014\u0000\u0006', false],
    ['abc\u0000def', false],
    ['\u0001\u0002\u0003\u0004 some text', false],
  ])('%j gives %s', (text, expected) => {
    expect(looksLikeText(text)).toBe(expected);
  });
});
