import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { describe, expect, it } from 'vitest';

import { RouterStateService, type RouterState } from './router-state.service';
import { SyncState } from './sync-state';

describe('RouterStateService', () => {
  it('follows completed navigations: address parts, merged parameters (deeper wins) and query', async () => {
    TestBed.configureTestingModule({
      providers: [
        provideRouter([
          {
            path: ':tournamentId',
            children: [
              { path: ':disciplineId/:tournamentId/main', children: [] },
              { path: '**', children: [] },
            ],
          },
        ]),
      ],
    });
    const routerState = TestBed.inject(RouterStateService);
    const seen: RouterState[] = [];
    routerState.state$.subscribe((state) => seen.push(state));
    await TestBed.inject(Router).navigateByUrl('/zel:t1/d1/s1/main?tab=2#top');
    expect(routerState.state()).toEqual({
      url: ['zel:t1', 'd1', 's1', 'main'],
      params: { tournamentId: 's1', disciplineId: 'd1' },
      queryParams: { tab: '2' },
    });
    expect(seen.at(-1)).toEqual(routerState.state());
    expect(seen[0].url).toEqual([]);
  });
});

describe('SyncState', () => {
  it('feeds reload requests to the tournament they name', () => {
    const state = TestBed.inject(SyncState);
    const heard: string[] = [];
    state.tournamentReloadFeed('zel:a').subscribe((id) => heard.push(id));
    state.requestTournamentReload('zel:b');
    state.requestTournamentReload('zel:a');
    expect(heard).toEqual(['zel:a']);
    expect([state.isSyncing(), state.fullSyncProgress(), state.fullSyncProgressMax(), state.lastFullSync()]).toEqual([
      false,
      0,
      0,
      undefined,
    ]);
  });
});
