// Helpers of the draw tests: the same repeatable result generator, transcript
// and fingerprint as the engine's own seeded tests, so both pin the same runs.
import type { DrawRound, WinnerMatrix } from '../../dist/index.mjs';

/** xorshift32 seeded like the engine tests' TestRandom. */
export class TestRandom {
  private state: number;
  constructor(seed: number) {
    this.state = (Math.imul(seed, 2654435761) + 1) >>> 0;
  }
  next(): number {
    let s = this.state;
    s = (s ^ (s << 13)) >>> 0;
    s = (s ^ (s >>> 17)) >>> 0;
    s = (s ^ (s << 5)) >>> 0;
    this.state = s;
    return s;
  }
  below(n: number): number {
    return this.next() % n;
  }
}

/** Winners of a round: a draw for `drawPercent` of the matches, else 0 or 1; null for byes. */
export function resultsFor(round: DrawRound, rnd: TestRandom, drawPercent: number): WinnerMatrix[number] {
  return round.map((m) => {
    if (m.length < 2) return null;
    if (rnd.below(100) < drawPercent) return -1;
    return rnd.below(2);
  });
}

/** "A-B C-D E": matches by blanks, sides by dashes, team members by commas. */
export function roundText(round: DrawRound): string {
  return round
    .map((m) =>
      m
        .map((side) => {
          if (side === null) return '?';
          if (typeof side === 'string') return side;
          return side.filter((p) => p !== null).join(',');
        })
        .join('-'),
    )
    .join(' ');
}

/** FNV-1a over the text. */
export function fingerprint(text: string): number {
  let h = 2166136261;
  for (const c of Buffer.from(text, 'utf8')) {
    h ^= c;
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h >>> 0;
}

export const numberedIds = (n: number, prefix = 'e', from = 1) =>
  Array.from({ length: n }, (_, i) => `${prefix}${i + from}`);
