import { signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatDialogRef } from '@angular/material/dialog';
import { BehaviorSubject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  CommandSearchItem,
  DbPlayerSearchItem,
  DbPlayerSearchService,
  createSearchSource,
  LocalPlayerDbService,
  PlayerDbLoaderService,
  UserSettingsService,
  type DBPlayer,
  type LocalDatabaseSettings,
  type LocalDBPlayer,
  type PlayerRef,
  type SearchPlayer,
} from '../../../players';
import { loadTestEngine } from '../../../storage/testing';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { AddPlayerDialogComponent } from './add-player-dialog.component';

const FED = 'playerdb-table_soccer-ravk';
const record: DBPlayer = { _id: 'R17', firstName: 'Jörg', lastName: 'Müller', source: FED, categories: ['men'] };
const free: DBPlayer = { _id: 'R18', firstName: 'Eva', lastName: 'Lind', source: FED, categories: ['women'] };
const linkedLocal: LocalDBPlayer = {
  _id: 'player-aaaa',
  firstName: 'Jörg',
  lastName: 'Müller',
  tags: [],
  categories: [],
  refs: [{ _id: 'R17', source: FED }],
  source: 'local',
};
const row = (p: SearchPlayer) => DbPlayerSearchItem.fromPlayer(p);
const sp = (id: string, source: string | undefined): SearchPlayer => ({
  _id: id,
  firstName: 'X',
  lastName: 'Y',
  categories: [],
  type: 'player',
  source,
});

beforeAll(loadTestEngine);

describe('app-add-player-dialog', () => {
  const settings = signal<LocalDatabaseSettings | undefined>(undefined);
  let added: LocalDBPlayer[];
  let close: ReturnType<typeof vi.fn>;
  let ids: number;
  let loaded: ReturnType<typeof signal<boolean>>;
  let everLoaded: ReturnType<typeof signal<boolean>>;

  beforeEach(() => {
    loaded = signal(true);
    everLoaded = signal(true);
    added = [];
    ids = 0;
    close = vi.fn();
    settings.set({ useExternalDatabase: true, usePlayerRating: false, useMemberStatus: false, useMemberId: false });
    const records = new Map<string, DBPlayer | LocalDBPlayer>([
      [`${FED}/R17`, record],
      [`${FED}/R18`, free],
    ]);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: MatDialogRef, useValue: { close } },
        {
          provide: UserSettingsService,
          useValue: { localPlayerDBSettings: settings, availablePlayerDBs: signal([FED]) },
        },
        {
          provide: DbPlayerSearchService,
          useValue: {
            source: signal(createSearchSource({ id: 'db-players', items: [] })),
            loaded,
            everLoaded,
            noDatabaseCommand: CommandSearchItem.fromData('no-database', 'link_off', 'Without Database', 'muted'),
          },
        },
        {
          provide: LocalPlayerDbService,
          useValue: {
            generatePlayerId: async () => `player-n${++ids}`,
            getPlayer: (id: string) => (id === linkedLocal._id ? linkedLocal : undefined),
            addPlayer: async (p: LocalDBPlayer) => (added.push(p), p),
          },
        },
        {
          provide: PlayerDbLoaderService,
          useValue: {
            getPlayer: (source: string, id: string) => records.get(`${source}/${id}`),
            getLocalPlayerByRefs: (refs: PlayerRef[]) =>
              refs.some((r) => r._id === 'R17' && r.source === FED) ? linkedLocal : undefined,
            getExternalPlayer: async (id: string, source: string) => records.get(`${source}/${id}`),
            allPlayers: new BehaviorSubject([]),
            loadedExternalDatabases: signal([FED]),
          },
        },
      ],
    });
    useKitTexts();
  });
  afterEach(() => vi.useRealTimers());

  async function open() {
    const fixture = TestBed.createComponent(AddPlayerDialogComponent);
    await fixture.whenStable();
    return { fixture, dialog: fixture.componentInstance };
  }

  it.each([
    [sp('x', undefined), 'No source for external player'],
    [sp('player-none', 'local'), 'Local player not found'],
    [sp('R99', FED), 'External player not found'],
  ])('choosing %j fails with %s', async (player, message) => {
    const { dialog } = await open();
    await expect(dialog.choose(row(player), '')).rejects.toThrow(message);
    expect(dialog.view()).toBe('search');
  });

  it('keeps the search input usable while a later player list is taken over, not before the first', async () => {
    loaded.set(false);
    everLoaded.set(false);
    const { fixture } = await open();
    const input = () =>
      (fixture.nativeElement as HTMLElement).querySelector<HTMLInputElement>('app-search-field input')!;
    expect(input().disabled).toBe(true);
    loaded.set(true);
    everLoaded.set(true);
    await fixture.whenStable();
    expect(input().disabled).toBe(false);
    // A new list arrives while someone types: the input keeps its state and its focus.
    input().focus();
    loaded.set(false);
    await fixture.whenStable();
    expect(input().disabled).toBe(false);
    expect(document.activeElement).toBe(input());
  });

  it('makes a typed name into a new local player with the "Without Database" command', async () => {
    const { dialog } = await open();
    await dialog.choose(CommandSearchItem.fromData('no-database', 'link_off', 'Without Database'), 'Anna van der Berg');
    expect(dialog.view()).toBe('edit');
    expect(dialog.editedPlayer()).toMatchObject({
      _id: 'player-n1',
      firstName: 'Anna',
      lastName: 'van der Berg',
      refs: [],
    });
    await dialog.choose(CommandSearchItem.fromData('other', 'x', 'Other'), 'ignored');
    expect(dialog.editedPlayer()?._id).toBe('player-n1');
  });

  it('edits the local player that already links a chosen federation record instead of making a second one', async () => {
    const { dialog } = await open();
    await dialog.choose(row(sp('R17', FED)), 'mül');
    expect(dialog.view()).toBe('edit');
    expect(dialog.editedPlayer()).toBe(linkedLocal);
  });

  it('goes through the details of a free federation record to a new linked player, and starts over with "add another"', async () => {
    const { fixture, dialog } = await open();
    await dialog.choose(row(sp('R18', FED)), 'eva');
    expect(dialog.view()).toBe('search-details');
    expect(dialog.selection()).toBe(free);
    await dialog.next();
    expect(dialog.view()).toBe('edit');
    expect(dialog.editedPlayer()).toMatchObject({
      _id: 'player-n1',
      firstName: 'Eva',
      lastName: 'Lind',
      categories: ['women'],
      refs: [{ _id: 'R18', source: FED }],
    });
    (dialog as unknown as { addAnother: boolean }).addAnother = true;
    await fixture.whenStable();
    await dialog.next();
    await fixture.whenStable();
    expect(added.map((p) => p._id)).toEqual(['player-n1']);
    expect(close).not.toHaveBeenCalled();
    expect(dialog.view()).toBe('search');
    expect(dialog.selection()).toBeUndefined();
    expect(dialog.model.query()).toBe('');
  });

  it('starts in the edit view with an empty player without the federation link, and closes after saving', async () => {
    settings.set({ useExternalDatabase: false, usePlayerRating: false, useMemberStatus: false, useMemberId: false });
    const { fixture, dialog } = await open();
    await fixture.whenStable();
    expect(dialog.view()).toBe('edit');
    expect(dialog.editedPlayer()).toMatchObject({ _id: 'player-n1', refs: [] });
    const root = fixture.nativeElement as HTMLElement;
    await dialog.next();
    expect(added).toEqual([]);
    const nick = root.querySelector<HTMLInputElement>('[data-testid="form-nickName"] input')!;
    nick.value = 'Ace';
    nick.dispatchEvent(new Event('input'));
    await fixture.whenStable();
    await dialog.next();
    await fixture.whenStable();
    expect(added).toEqual([expect.objectContaining({ _id: 'player-n1', nickName: 'Ace' })]);
    expect(close).toHaveBeenCalledWith(expect.objectContaining({ nickName: 'Ace' }));
  });
});
