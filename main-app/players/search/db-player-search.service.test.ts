import { TestBed } from '@angular/core/testing';
import { BehaviorSubject } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { PlayerDbLoaderService, type SearchPlayer } from '../data';
import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import { DbPlayerSearchService } from './db-player-search.service';

const player = (id: string, firstName: string, lastName: string, nickName?: string): SearchPlayer => ({
  _id: id,
  firstName,
  lastName,
  nickName,
  categories: [],
  type: 'player',
  source: 'local',
});

describe('DbPlayerSearchService', () => {
  let players$: BehaviorSubject<SearchPlayer[]>;

  beforeEach(() => {
    vi.useFakeTimers();
    players$ = new BehaviorSubject<SearchPlayer[]>([]);
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), { provide: PlayerDbLoaderService, useValue: { players$ } }],
    });
    useKitTexts({ en: { 'CHECK_IN-COMMAND-ENTRY_NO_DATABASE': 'Without Database' } });
  });
  afterEach(() => vi.useRealTimers());

  it('is loading while a new list is taken over and then searches it by name and nickname', async () => {
    const service = TestBed.inject(DbPlayerSearchService);
    expect([service.loaded(), service.everLoaded()]).toEqual([false, false]);
    await vi.advanceTimersByTimeAsync(0);
    expect([service.loaded(), service.everLoaded()]).toEqual([true, true]);
    players$.next([player('p1', 'Jörg', 'Müller'), player('p2', 'Anna', 'Berg', 'Ace'), player('p3', 'Ann', 'Lind')]);
    // A later list: loading again, but a search box stays usable over the current list.
    expect([service.loaded(), service.everLoaded()]).toEqual([false, true]);
    await vi.advanceTimersByTimeAsync(0);
    expect(service.loaded()).toBe(true);
    const ids = (q: string) =>
      service
        .source()
        .search(q)
        .items.map((i) => i.id);
    expect(service.source().id).toBe('db-players');
    expect(ids('mul')).toEqual(['p1']);
    expect(ids('Mül')).toEqual(['p1']);
    expect(ids('ace')).toEqual(['p2']);
    expect(ids('')).toEqual(['p1', 'p2', 'p3']);
    expect(
      service
        .source()
        .search('ann')
        .items.every((i) => i.renderer === 'db-player' && i.hasDetails),
    ).toBe(true);
  });

  it('keeps only the latest of two quick lists and lists at most 20 players', async () => {
    const service = TestBed.inject(DbPlayerSearchService);
    players$.next([player('old', 'Old', 'One')]);
    players$.next(Array.from({ length: 30 }, (_, n) => player(`p${n}`, 'Same', `Name${n}`)));
    await vi.advanceTimersByTimeAsync(0);
    expect(service.source().search('old').items).toEqual([]);
    expect(service.source().search('same').items).toHaveLength(20);
  });

  it('offers the translated "Without Database" command', () => {
    const service = TestBed.inject(DbPlayerSearchService);
    expect(service.noDatabaseCommand).toEqual({
      id: 'no-database',
      searchText: 'Without Database',
      renderer: 'command',
      data: { icon: 'link_off', label: 'Without Database', classes: 'muted' },
    });
  });
});
