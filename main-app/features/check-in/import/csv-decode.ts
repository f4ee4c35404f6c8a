// Turning the bytes of a chosen file into text: strict UTF-8 first, then the character-set
// detector's candidates, then windows-1252 (which decodes every byte).

/** One guess of a character-set detector: a label and a confidence between 0 and 1. */
export interface CharsetCandidate {
  encoding: string | null;
  confidence: number;
}

/** Gives the detector's candidates for the bytes, best first. */
export type CharsetDetector = (bytes: Uint8Array) => Promise<readonly CharsetCandidate[]>;

/** The lowest confidence at which a detector's candidate is used. */
export const MIN_CHARSET_CONFIDENCE = 0.2;
export const FALLBACK_ENCODING = 'windows-1252';

export interface DecodedText {
  text: string;
  encoding: string;
}

/** The detector of the app; the library is large and loaded on first use. */
export const jschardetDetector: CharsetDetector = async (bytes) => {
  const { detectAll } = await import('./jschardet-library');
  return detectAll(bytes);
};

function decoderFor(label: string): TextDecoder | undefined {
  try {
    return new TextDecoder(label);
  } catch {
    return undefined;
  }
}

export async function decodeCsvBytes(
  bytes: Uint8Array,
  detector: CharsetDetector = jschardetDetector,
): Promise<DecodedText> {
  try {
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), encoding: 'utf-8' };
  } catch {
    // not UTF-8: ask the detector
  }
  let candidates: readonly CharsetCandidate[] = [];
  try {
    candidates = await detector(bytes);
  } catch {
    candidates = [];
  }
  for (const candidate of candidates) {
    if (!candidate.encoding || !(candidate.confidence >= MIN_CHARSET_CONFIDENCE)) continue;
    const decoder = decoderFor(candidate.encoding);
    if (decoder) return { text: decoder.decode(bytes), encoding: candidate.encoding };
  }
  return { text: new TextDecoder(FALLBACK_ENCODING).decode(bytes), encoding: FALLBACK_ENCODING };
}

/** False for text that holds NUL or many other control characters: a binary file read as text. */
export function looksLikeText(text: string): boolean {
  if (text.includes('\u0000')) return false;
  let control = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 32 && code !== 9 && code !== 10 && code !== 13 && code !== 12) control++;
  }
  return control * 20 <= text.length;
}
