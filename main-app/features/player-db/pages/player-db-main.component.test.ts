import { signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { BehaviorSubject, Subject } from 'rxjs';
import { beforeEach, describe, expect, it } from 'vitest';

import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import {
  LocalPlayerDbService,
  PlayerDbLoaderService,
  UnknownPlayerService,
  UserDBService,
  UserSettingsService,
  type LocalDatabaseSettings,
  type LocalDBPlayer,
  type UnknownPlayersRecord,
} from '../../../players';
import { PlayerDbMainComponent } from './player-db-main.component';

const player = (id: string, over: Partial<LocalDBPlayer>): LocalDBPlayer => ({
  _id: id,
  tags: [],
  categories: [],
  refs: [],
  source: 'local',
  ...over,
});

const unknownRecord = (n: number): UnknownPlayersRecord => ({
  _id: 'u1',
  tournamentId: 't',
  tournamentName: 'Cup',
  tournamentDate: '2026-12-01',
  players: Array.from({ length: n }, (_, i) => ({
    _id: `x${i}`,
    name: `Name ${i}`,
    disciplineName: 'Open',
    disciplineShortName: 'O',
    lastStageName: 'Final',
    lastStageResult: 1,
  })),
});

describe('player database main page', () => {
  const settings = signal<LocalDatabaseSettings | undefined>(undefined);
  const players$ = new BehaviorSubject<LocalDBPlayer[]>([]);
  const unknownUpdates = new Subject<void>();
  let records: UnknownPlayersRecord[];

  beforeEach(() => {
    settings.set(undefined);
    records = [];
    players$.next([
      player('p1', { firstName: 'Jörg', lastName: 'Müller', rating: 4, member: true }),
      player('p2', { firstName: 'Anna', lastName: 'Berg', comment: 'line one\nline two' }),
    ]);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        provideRouter([]),
        {
          provide: UserSettingsService,
          useValue: { localPlayerDBSettings: settings, saveLocalPlayerDBTableColumns: async () => undefined },
        },
        { provide: UserDBService, useValue: { players$ } },
        {
          provide: LocalPlayerDbService,
          useValue: { updatePlayer: async () => undefined, deletePlayer: async () => undefined },
        },
        {
          provide: UnknownPlayerService,
          useValue: { unknownPlayersUpdate$: unknownUpdates, getUnknownPlayers: async () => records },
        },
        {
          provide: PlayerDbLoaderService,
          useValue: { allPlayers: new BehaviorSubject([]), getPlayer: () => undefined },
        },
      ],
    });
    useKitTexts({
      en: {
        'PLAYER_DB-INTRO_HEADLINE': 'Your own player database',
        'PLAYER_DB-COLUMN_PLAYER': '{count} players',
        'PLAYER_DB-COLUMN_MEMBER': '{count} members',
        'PLAYER_DB-COLUMN-RATING': 'Rating',
        'PLAYER_DB-SNACKBAR_HEADLINE-UNKNOWN_PLAYERS': '{count} unknown players',
      },
    });
  });

  async function mount() {
    const fixture = TestBed.createComponent(PlayerDbMainComponent);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const headers = () => Array.from(root.querySelectorAll('th')).map((th) => th.getAttribute('data-column'));
    const names = () =>
      Array.from(root.querySelectorAll('td[data-column="player"]')).map((td) => td.textContent!.trim());
    return { fixture, root, headers, names };
  }

  it('shows only the introduction before set-up, then the table with the columns the settings allow', async () => {
    const { fixture, root, headers } = await mount();
    expect(root.querySelector('[data-testid="player-db-intro"]')?.textContent).toContain('Your own player database');
    expect(root.querySelector('table')).toBeNull();
    settings.set({ useExternalDatabase: false, usePlayerRating: true, useMemberStatus: true, useMemberId: false });
    await fixture.whenStable();
    expect(root.querySelector('[data-testid="player-db-intro"]')).toBeNull();
    expect(headers()).toEqual(['player', 'rating', 'member', 'comment', 'tags']);
    expect(root.querySelector('th[data-column="player"]')!.textContent).toContain('2 players');
    expect(root.querySelector('th[data-column="member"]')!.textContent).toContain('1 members');
    settings.set({
      useExternalDatabase: false,
      usePlayerRating: false,
      useMemberStatus: true,
      useMemberId: false,
      tableColumns: ['rating', 'member'],
    });
    await fixture.whenStable();
    expect(headers()).toEqual(['player', 'member']);
  });

  it('searches by the beginning of a name with accents ignored, and sorts by a clicked column', async () => {
    settings.set({ useExternalDatabase: false, usePlayerRating: true, useMemberStatus: false, useMemberId: false });
    const { fixture, root, names } = await mount();
    expect(names()).toEqual(['Anna Berg', 'Jörg Müller']);
    expect(root.querySelector('td[data-column="comment"] .comment')?.textContent).toBe('line one\nline two');
    const search = root.querySelector<HTMLInputElement>('[data-testid="player-db-search"]')!;
    search.value = 'mul';
    search.dispatchEvent(new Event('input'));
    await fixture.whenStable();
    expect(names()).toEqual(['Jörg Müller']);
    search.value = '';
    search.dispatchEvent(new Event('input'));
    await fixture.whenStable();
    const rating = root.querySelector<HTMLElement>('th[data-column="rating"]')!;
    rating.click();
    await fixture.whenStable();
    expect(names()).toEqual(['Anna Berg', 'Jörg Müller']);
    rating.click();
    await fixture.whenStable();
    expect(names()).toEqual(['Jörg Müller', 'Anna Berg']);
  });

  it('selects a clicked row into the side panel and closes it again', async () => {
    settings.set({ useExternalDatabase: false, usePlayerRating: false, useMemberStatus: false, useMemberId: false });
    const { fixture, root } = await mount();
    root.querySelector<HTMLElement>('tr[data-player-id="p1"]')!.click();
    await fixture.whenStable();
    expect(root.querySelector('tr[data-player-id="p1"]')!.classList.contains('selected')).toBe(true);
    expect(root.querySelector('[data-testid="side-panel-name"]')?.textContent?.trim()).toBe('Jörg Müller');
    root.querySelector<HTMLElement>('app-player-side-panel zel-icon-button[icon="close"] button')!.click();
    await fixture.whenStable();
    expect(root.querySelector('app-player-side-panel')).toBeNull();
  });

  it('shows the unknown-players notice while there are any, and Ignore hides it until the next change', async () => {
    settings.set({ useExternalDatabase: false, usePlayerRating: false, useMemberStatus: false, useMemberId: false });
    records = [unknownRecord(3)];
    const { fixture, root } = await mount();
    await fixture.whenStable();
    const notice = () => root.querySelector('[data-testid="unknown-players-notice"]');
    expect(notice()?.textContent).toContain('3 unknown players');
    notice()!.querySelector<HTMLElement>('zel-button.secondary-button button')!.click();
    await fixture.whenStable();
    expect(notice()).toBeNull();
    records = [unknownRecord(2)];
    unknownUpdates.next();
    await new Promise((r) => setTimeout(r));
    await fixture.whenStable();
    expect(notice()?.textContent).toContain('2 unknown players');
    records = [];
    unknownUpdates.next();
    await new Promise((r) => setTimeout(r));
    await fixture.whenStable();
    expect(notice()).toBeNull();
  });
});
