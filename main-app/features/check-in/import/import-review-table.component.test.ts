import { signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { By } from '@angular/platform-browser';
import { describe, expect, it, vi } from 'vitest';

import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import {
  type SearchPlayer,
  CommandSearchItem,
  DbPlayerSearchService,
  SearchAutocompleteComponent,
  createSearchSource,
} from '../../../players';
import { ImportPlayerLinkCellComponent } from './import-player-link-cell.component';
import { changeMapping, mappingOptions } from './csv-column-mapping.component';
import { parseMappingValue } from './csv-table';
import type { ImportPlayer, ImportRow } from './import-rows';
import { ImportReviewTableComponent } from './import-review-table.component';

const row = (i: number): ImportRow => ({
  key: `row-${i}`,
  raw: `Player ${i}`,
  players: [{ raw: `Player ${i}`, firstName: 'Player', lastName: `${i}`, link: { kind: 'unlinked' } }],
  issues: [],
  blocking: false,
  include: true,
});

describe('app-import-review-table', () => {
  function table(rows: ImportRow[], entryType = 'single') {
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), { provide: DbPlayerSearchService, useValue: {} }],
    });
    useKitTexts();
    const fixture = TestBed.createComponent(ImportReviewTableComponent);
    fixture.componentRef.setInput('rows', rows);
    fixture.componentRef.setInput('entryType', entryType);
    fixture.detectChanges();
    const el = fixture.nativeElement as HTMLElement;
    const drawn = () => Array.from(el.querySelectorAll<HTMLElement>('.import-row')).map((r) => r.dataset['row']);
    const spacer = () => el.querySelector<HTMLElement>('.cdk-virtual-scroll-spacer')?.style.height;
    return { fixture, el, drawn, spacer };
  }

  it('draws the first rows of a long import in a virtual list as tall as all of its rows', async () => {
    const { fixture, drawn, spacer } = table(Array.from({ length: 1000 }, (_, i) => row(i)));
    // the viewport draws its range in a later frame
    await vi.waitFor(() => {
      fixture.detectChanges();
      expect(drawn().length).toBeGreaterThan(0);
    });
    const keys = drawn();
    expect(keys.length).toBeLessThan(100);
    expect(keys).toEqual(Array.from({ length: keys.length }, (_, i) => `row-${i}`));
    // a one-player row: 6 px padding above and below, a 1 px border and a 32 px line
    expect(spacer()).toBe('45000px');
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

describe('app-import-player-link-cell', () => {
  const anna: SearchPlayer = {
    _id: 'F1',
    firstName: 'Anna',
    lastName: 'Meier',
    categories: [],
    type: 'player',
    source: 'x',
  };
  const free: SearchPlayer = { _id: 'h', firstName: 'Anna Meier', lastName: '', categories: [], type: 'player_name' };

  function cell(player: ImportPlayer) {
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        {
          provide: DbPlayerSearchService,
          useValue: {
            source: signal(createSearchSource({ id: 'db-players', items: [] })),
            loaded: signal(true),
            noDatabaseCommand: CommandSearchItem.fromData('no-database', 'link_off', 'Without Database', 'muted'),
          },
        },
      ],
    });
    useKitTexts({ en: { 'CHECK_IN-IMPORT_DIALOG-LINK-ID_NOT_FOUND': 'ID "{id}" not found' } });
    const fixture = TestBed.createComponent(ImportPlayerLinkCellComponent);
    fixture.componentRef.setInput('player', player);
    const events: string[] = [];
    fixture.componentInstance.playerLinked.subscribe((p) => events.push(`linked ${p._id}`));
    fixture.componentInstance.playerUnlinked.subscribe(() => events.push('unlinked'));
    fixture.detectChanges();
    const el = fixture.nativeElement as HTMLElement;
    const has = (id: string) => el.querySelector(`[data-testid="${id}"]`) !== null;
    return { fixture, el, events, has };
  }

  it.each<[string, ImportPlayer['link'], string[]]>([
    ['linked', { kind: 'linked', player: anna, via: 'name' }, ['link-edit', 'link-unlink']],
    ['id-not-found', { kind: 'id-not-found', id: 'D-9' }, ['link-id-not-found', 'link-edit', 'link-unlink']],
    ['unlinked', { kind: 'unlinked' }, ['link-edit']],
  ])('shows the controls of a %s player', (_case, link, controls) => {
    const { has, el } = cell({ raw: 'Anna Meier', firstName: 'Anna', lastName: 'Meier', link });
    expect(['link-id-not-found', 'link-edit', 'link-unlink'].filter(has)).toEqual(controls);
    if (link?.kind === 'id-not-found')
      expect(el.querySelector('[data-testid="link-id-not-found"]')?.textContent).toBe('ID "D-9" not found');
  });

  it('opens the search with the imported name; a database player links, anything else unlinks', async () => {
    const { fixture, el, events } = cell({
      raw: 'Anna Meier',
      firstName: 'Anna',
      lastName: 'Meier',
      link: { kind: 'unlinked' },
    });
    el.querySelector<HTMLElement>('[data-testid="link-edit"] button')!.click();
    fixture.detectChanges();
    const search = () => fixture.debugElement.query(By.directive(SearchAutocompleteComponent));
    expect(search().componentInstance.value()).toBe('Anna Meier');
    search().componentInstance.entryChanged.emit(anna);
    fixture.detectChanges();
    expect(search()).toBeNull();
    el.querySelector<HTMLElement>('[data-testid="link-edit"] button')!.click();
    fixture.detectChanges();
    search().componentInstance.entryChanged.emit(free);
    expect(events).toEqual(['linked F1', 'unlinked']);
  });
});
