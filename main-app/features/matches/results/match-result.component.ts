import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';

import { summarizeMatchResult, type MatchEncounters } from '@zel/engine';

/** Which side a known result points to; undefined while a side is missing. */
export function resultWinner(result: readonly [number | null, number | null]): 'left' | 'right' | 'draw' | undefined {
  const [left, right] = result;
  if (left === null || left === undefined || right === null || right === undefined) return undefined;
  return left > right ? 'left' : left < right ? 'right' : 'draw';
}

/** The two sides of a result as shown: "-" for a missing side. */
export function resultTexts(result: readonly [number | null, number | null]): [string, string] {
  const text = (side: number | null) => (side === null || side === undefined ? '-' : String(side));
  return [text(result[0]), text(result[1])];
}

/** The result badge of a match, "a : b", pointing to the winner. */
@Component({
  selector: 'zel-match-result',
  host: {
    class: 'zel-match-result',
    '[class.left]': "winner() === 'left' || winner() === 'draw'",
    '[class.right]': "winner() === 'right' || winner() === 'draw'",
    '[class.draw]': "winner() === 'draw'",
  },
  template: `<span class="side">{{ text()[0] }}</span
    ><span class="colon">:</span><span class="side">{{ text()[1] }}</span>`,
  styles: `
    :host {
      position: relative;
      display: inline-flex;
      align-items: center;
      justify-content: center;
      gap: 4px;
      width: 61px;
      height: 32px;
      box-sizing: border-box;
      border-radius: 4px;
      background: rgba(var(--accent-primary-rgb, 0, 0, 0), 0.12);
      font-variant-numeric: tabular-nums;
    }
    :host.left::before,
    :host.right::after {
      content: '';
      position: absolute;
      top: 8px;
      border: 8px solid transparent;
    }
    :host.left::before {
      left: -16px;
      border-right-color: rgba(var(--accent-primary-rgb, 0, 0, 0), 0.12);
    }
    :host.right::after {
      right: -16px;
      border-left-color: rgba(var(--accent-primary-rgb, 0, 0, 0), 0.12);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelMatchResult {
  readonly encounters = input<MatchEncounters | null | undefined>(undefined);

  protected readonly result = computed(() => summarizeMatchResult(this.encounters()));
  protected readonly winner = computed(() => resultWinner(this.result()));
  protected readonly text = computed(() => resultTexts(this.result()));
}
