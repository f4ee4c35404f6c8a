import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';

import { loadEngine, summarizeMatchResult, type MatchConfiguration, type MatchEncounters } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { provideKitTesting } from '../../../ui-kit/testing';
import { ZelMatchResult, resultTexts, resultWinner } from './match-result.component';
import { applySetChange, choosePoints, quickChoiceOf, quickChoiceSet } from './result-entry';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const to = (numPoints: number, extra: Partial<MatchConfiguration> = {}): MatchConfiguration => ({
  name: 'Match',
  numPoints,
  numSets: 1,
  draw: false,
  twoAhead: false,
  quickEntry: false,
  ...extra,
});

describe('auto-completion of the other side', () => {
  it.each([
    ['to 7: 3 fills 7', to(7), 3, 7],
    ['to 7: 7 leaves it empty', to(7), 7, null],
    ['to 7: 9 leaves it empty', to(7), 9, null],
    ['to 7 two ahead: 9 fills 7', to(7, { twoAhead: true }), 9, 7],
    ['to 7 two ahead: 7 leaves it empty', to(7, { twoAhead: true }), 7, null],
    ['to 6 with draws: 5 fills 5', to(6, { draw: true }), 5, 5],
    ['to 6 with draws: 4 fills 6', to(6, { draw: true }), 4, 6],
    ['quick entry: 0 fills 1', to(7, { quickEntry: true }), 0, 1],
  ])('%s', (_, config, points, other) => {
    expect(choosePoints([null, null], 0, points, config)).toEqual([points, other]);
    expect(choosePoints([null, null], 1, points, config)).toEqual([other, points]);
  });

  it('keeps an other side that is already set', () => {
    expect(choosePoints([2, 5], 0, 3, to(7))).toEqual([3, 5]);
    expect(choosePoints([0, null], 1, 4, to(7))).toEqual([0, 4]);
  });
});

describe('set rows of an encounter', () => {
  const twoSets = [to(7, { numSets: 2 })];
  const bestOfFive = [to(7, { numSets: 3 })];

  it('follow the sets won: 7:3, 7:5 two rows; 5:7 adds one; back to 7:5 removes it', () => {
    let rows: MatchEncounters = [
      [
        [null, null],
        [null, null],
      ],
    ];
    rows = applySetChange(rows, twoSets, 0, 0, [7, 3]);
    rows = applySetChange(rows, twoSets, 0, 1, [7, 5]);
    expect(rows[0]).toEqual([
      [7, 3],
      [7, 5],
    ]);
    rows = applySetChange(rows, twoSets, 0, 1, [5, 7]);
    expect(rows[0]).toEqual([
      [7, 3],
      [5, 7],
      [null, null],
    ]);
    rows = applySetChange(rows, twoSets, 0, 1, [7, 5]);
    expect(rows[0]).toEqual([
      [7, 3],
      [7, 5],
    ]);
    expect(summarizeMatchResult(rows)).toEqual([2, 0]);
  });

  it('drop every row after a correction that decides the encounter early', () => {
    const five: MatchEncounters = [
      [
        [7, 3],
        [3, 7],
        [7, 3],
        [3, 7],
        [7, 3],
      ],
    ];
    const rows = applySetChange(five, bestOfFive, 0, 1, [7, 3]);
    expect(rows[0]).toEqual([
      [7, 3],
      [7, 3],
      [7, 3],
    ]);
    expect(summarizeMatchResult(rows)).toEqual([3, 0]);
    expect(five[0]).toHaveLength(5);
  });

  it('stay as they are while a row before the end is unfinished', () => {
    const rows = applySetChange(
      [
        [
          [7, 3],
          [null, null],
          [7, 3],
          [7, 3],
        ],
      ],
      bestOfFive,
      0,
      0,
      [7, 2],
    );
    expect(rows[0]).toEqual([
      [7, 2],
      [null, null],
      [7, 3],
      [7, 3],
    ]);
  });

  it('keep at least the sets to win while undecided', () => {
    const rows = applySetChange(
      [
        [
          [null, null],
          [null, null],
          [null, null],
        ],
      ],
      bestOfFive,
      0,
      0,
      [7, 3],
    );
    expect(rows[0]).toEqual([
      [7, 3],
      [null, null],
      [null, null],
    ]);
  });

  it('keep a fixed count with draws allowed', () => {
    const rows = applySetChange([[[null, null]]], [to(6, { draw: true })], 0, 0, [5, 5]);
    expect(rows[0]).toEqual([[5, 5]]);
  });

  it('fail for an encounter without configuration', () => {
    expect(() => applySetChange([[], [], []], twoSets, 2, 0, [7, 3])).toThrow('No config found for encounter 2');
  });
});

describe('quick entry', () => {
  it.each([
    [[null, null], null],
    [[0, 0], null],
    [[1, 0], 'left'],
    [[0, 1], 'right'],
    [[1, 1], 'draw'],
    [[3, null], 'left'],
  ] as const)('set %j selects %s', (set, choice) => {
    expect(quickChoiceOf([...set])).toBe(choice);
  });

  it.each([
    ['left', [1, 0]],
    ['right', [0, 1]],
    ['draw', [1, 1]],
  ] as const)('choosing %s stores %j', (choice, set) => {
    expect(quickChoiceSet(choice)).toEqual(set);
    expect(quickChoiceSet(choice)).not.toBe(quickChoiceSet(choice));
  });
});

describe('zel-match-result', () => {
  @Component({ imports: [ZelMatchResult], template: '<zel-match-result [encounters]="encounters()" />' })
  class Host {
    readonly encounters = signal<MatchEncounters>([]);
  }

  it.each([
    [[2, 1], ['2', '1'], 'left'],
    [[1, 1], ['1', '1'], 'draw'],
    [[null, 3], ['-', '3'], undefined],
    [[null, null], ['-', '-'], undefined],
  ] as const)('result %j shows %j pointing %s', (result, texts, winner) => {
    expect(resultTexts(result)).toEqual(texts);
    expect(resultWinner(result)).toBe(winner);
  });

  it.each([
    ['a win', [[[2, 1]]], '2:1', ['left']],
    ['a draw', [[[1, 1]]], '1:1', ['draw', 'left', 'right']],
    ['no result', [], '-:-', []],
    [
      'a right win over sets',
      [
        [
          [3, 7],
          [2, 7],
        ],
      ],
      '0:2',
      ['right'],
    ],
  ])('shows %s', (_, encounters, text, classes) => {
    TestBed.configureTestingModule({ providers: provideKitTesting() });
    const fixture = TestBed.createComponent(Host);
    fixture.componentInstance.encounters.set(encounters as MatchEncounters);
    fixture.detectChanges();
    const badge = (fixture.nativeElement as HTMLElement).querySelector('zel-match-result')!;
    expect(badge.textContent!.replace(/\s/g, '')).toBe(text);
    const shown = ['left', 'right', 'draw'].filter((c) => badge.classList.contains(c)).sort();
    expect(shown).toEqual([...classes].sort());
  });
});
