import { TestBed } from '@angular/core/testing';
import { describe, expect, it, vi } from 'vitest';

import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing/kit-testing';
import { DbPlayerSearchService } from '../search';
import { changeMapping, mappingOptions } from './csv-column-mapping.component';
import { parseMappingValue } from './csv-table';
import type { ImportRow } from './import-rows';
import { ImportReviewTableComponent, REVIEW_ROWS_PER_FRAME } from './import-review-table.component';

const row = (i: number): ImportRow => ({
  key: `row-${i}`,
  raw: `Player ${i}`,
  players: [{ raw: `Player ${i}`, firstName: 'Player', lastName: `${i}`, link: { kind: 'unlinked' } }],
  issues: [],
  blocking: false,
  include: true,
});

describe('app-import-review-table', () => {
  it('draws a long import in steps until every row is shown', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
    try {
      TestBed.configureTestingModule({
        providers: [...provideKitTesting(), { provide: DbPlayerSearchService, useValue: {} }],
      });
      useKitTexts();
      const fixture = TestBed.createComponent(ImportReviewTableComponent);
      const total = REVIEW_ROWS_PER_FRAME * 2 + 17;
      fixture.componentRef.setInput(
        'rows',
        Array.from({ length: total }, (_, i) => row(i)),
      );
      fixture.componentRef.setInput('entryType', 'single');
      fixture.detectChanges();
      const drawn = () => (fixture.nativeElement as HTMLElement).querySelectorAll('.import-row').length;
      expect(drawn()).toBe(REVIEW_ROWS_PER_FRAME);
      await vi.advanceTimersByTimeAsync(100);
      fixture.detectChanges();
      expect(drawn()).toBe(total);
      const last = (fixture.nativeElement as HTMLElement).querySelector(`[data-row="row-${total - 1}"] .name`);
      expect(last?.textContent).toBe(`Player ${total - 1}`);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('column mapping choices', () => {
  it.each([
    [2, [], 2],
    [1, [], 1],
    [2, ['fullName:3'], 4],
    [3, ['club:1'], 3],
  ])('offers players for %i per team and mapping %j: %i', (perTeam, values, players) => {
    const options = mappingOptions(perTeam, values.map(parseMappingValue));
    expect(options[0]).toEqual({ value: 'ignore:0', player: null, fieldKey: 'CHECK_IN-IMPORT_DIALOG-FIELD-ignore' });
    expect(options.slice(1, 6).map((o) => o.value)).toEqual([
      'fullName:0',
      'firstName:0',
      'lastName:0',
      'id:0',
      'club:0',
    ]);
    expect(options.length).toBe(1 + 5 * players);
    expect(options.at(-1)).toMatchObject({ value: `club:${players - 1}`, player: players });
  });

  it.each([
    [
      'a value another column holds',
      ['fullName:0', 'club:0', 'ignore:0'],
      2,
      'fullName:0',
      ['ignore:0', 'club:0', 'fullName:0'],
    ],
    [
      'ignore, which several columns may hold',
      ['fullName:0', 'ignore:0', 'club:0'],
      0,
      'ignore:0',
      ['ignore:0', 'ignore:0', 'club:0'],
    ],
    ['an unparsable index read as 0', ['fullName:0', 'ignore:0'], 1, 'fullName:x', ['ignore:0', 'fullName:0']],
  ])('changes a column to %s', (_case, values, column, value, expected) => {
    const result = changeMapping(values.map(parseMappingValue), column, value);
    expect(result.map((m) => `${m.field}:${m.playerIndex}`)).toEqual(expected);
  });
});
