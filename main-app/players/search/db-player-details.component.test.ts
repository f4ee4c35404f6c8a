import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { BehaviorSubject } from 'rxjs';
import { beforeEach, describe, expect, it } from 'vitest';

import {
  PlayerDbLoaderService,
  UserSettingsService,
  type DBPlayer,
  type LocalDatabaseSettings,
  type LocalDBPlayer,
  type PlayerRef,
  type SearchPlayer,
} from '../data';
import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import { DbPlayerDetailsComponent, resolvePlayerDetails } from './db-player-details.component';
import { categoryMark, sourceTag } from './db-player-tags.component';
import { DbPlayerSearchItem } from './search-items';
import type { SearchItem } from './search-types';

const FED = 'playerdb-table_soccer-ravk';

const federation: DBPlayer = {
  _id: 'R17',
  firstName: 'Jörg',
  lastName: 'Müller',
  source: FED,
  nationalLicence: 'L-9',
  nationalId: 'N-17',
  categories: ['men', 'senior'],
  clubMemberships: [{ club: 'TFC Nord', clubCity: 'Ostby' }],
};
const local: LocalDBPlayer = {
  _id: 'player-abcd',
  firstName: 'Jörg',
  lastName: 'Müller',
  rating: 4.5,
  member: true,
  tags: [{ _id: 'zel:t1', name: 'juniors', color: 'lila' }],
  categories: [],
  refs: [{ _id: 'R17', source: FED }],
  source: 'local',
};
const orphan: LocalDBPlayer = { ...local, _id: 'player-zzzz', refs: [{ _id: 'GONE', source: FED }], tags: [] };

class FakeLoader {
  readonly records = new Map<string, DBPlayer | LocalDBPlayer>([
    [`${FED}/R17`, federation],
    [`local/${local._id}`, local],
    [`local/${orphan._id}`, orphan],
  ]);
  readonly loadedExternalDatabases = signal([FED]);
  readonly allPlayers = new BehaviorSubject<SearchPlayer[]>([]);
  getPlayer(source: string, id: string) {
    return this.records.get(`${source}/${id}`);
  }
  getLocalPlayerByRefs(refs: readonly PlayerRef[]) {
    return [local, orphan].find((p) => p.refs.some((r) => refs.some((x) => x._id === r._id && x.source === r.source)));
  }
}

const searchPlayer = (id: string, source: string | undefined): SearchPlayer => ({
  _id: id,
  firstName: 'Jörg',
  lastName: 'Müller',
  categories: [],
  type: 'player',
  source,
});

describe('resolvePlayerDetails', () => {
  const loader = new FakeLoader() as unknown as PlayerDbLoaderService;
  it.each([
    ['a federation record linked by a local player', searchPlayer('R17', FED), federation, local, federation, false],
    ['a local player with a found link', searchPlayer(local._id, 'local'), local, local, federation, false],
    ['a local player whose link is missing', searchPlayer(orphan._id, 'local'), orphan, orphan, undefined, true],
    ['a typed name', searchPlayer('abc', undefined), undefined, undefined, undefined, false],
  ])('%s', (_what, selection, shown, expectedLocal, expectedFederation, missing) => {
    const details = resolvePlayerDetails(selection, loader);
    expect(details.shown).toBe(shown ?? selection);
    expect(details.local).toBe(expectedLocal);
    expect(details.federation).toBe(expectedFederation);
    expect(details.missing).toBe(missing);
  });

  it('does not call a link missing while its database is not loaded', () => {
    const notLoaded = new FakeLoader();
    notLoaded.loadedExternalDatabases.set([]);
    const details = resolvePlayerDetails(
      searchPlayer(orphan._id, 'local'),
      notLoaded as unknown as PlayerDbLoaderService,
    );
    expect(details.missing).toBe(false);
  });
});

describe('source tags and categories', () => {
  it.each([
    [{ source: FED, nationalLicence: 'L-9' }, 'RAVK - L-9', 'L-9'],
    [{ source: FED }, 'RAVK', undefined],
    [{ source: 'local' }, 'Local', undefined],
    [{ source: 'playerdb-table_soccer-velkor', nationalLicence: 'X' }, 'VELKOR', undefined],
    [{ source: 'playerdb-table_soccer-drumet' }, 'DRUMET', undefined],
    [{ source: 'playerdb-table_soccer-sanquo' }, 'SANQUO', undefined],
    [{ source: 'playerdb-table_soccer-ferlix' }, 'FERLIX', undefined],
    [{ source: 'playerdb-petanque-gastrel' }, 'GASTREL', undefined],
    [{ source: 'playerdb-petanque-mirandol' }, 'Mirandol', undefined],
  ])('%j is tagged %s', (player, label, license) => {
    expect(sourceTag(player)).toEqual(license ? { label, license } : { label });
  });

  it('has no tag for an unknown database', () => {
    expect(sourceTag({ source: 'playerdb-other' })).toBeUndefined();
  });

  it.each([
    ['men', 'male'],
    ['women', 'female'],
    ['non-binary', 'transgender'],
    ['junior', undefined],
    ['divers', undefined],
  ])('category %s is drawn with symbol %s', (id, symbol) => {
    expect(categoryMark(id)).toEqual({
      id,
      symbol,
      shortKey: `PLAYER_DB-PLAYER_CATEGORY_SHORT-${id}`,
      tooltipKey: `PLAYER_DB-PLAYER_CATEGORY-${id}`,
    });
  });
});

@Component({
  imports: [DbPlayerDetailsComponent],
  template: `<app-db-player-details [selection]="selection()" [showExistingPlayerWarning]="true" />`,
})
class DetailsHost {
  readonly selection = signal<SearchItem<SearchPlayer>>(DbPlayerSearchItem.fromPlayer(searchPlayer('R17', FED)));
}

describe('app-db-player-details', () => {
  const settings = signal<LocalDatabaseSettings | undefined>({
    useExternalDatabase: true,
    usePlayerRating: true,
    useMemberStatus: true,
    useMemberId: false,
  });
  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: PlayerDbLoaderService, useValue: new FakeLoader() },
        { provide: UserSettingsService, useValue: { localPlayerDBSettings: settings } },
      ],
    });
    useKitTexts({
      en: {
        'PLAYER_DB-WARNING-EXISTING_PLAYER': 'Already in your players',
        'PLAYER_DB-TAG-MEMBER': 'Member',
        'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-NATIONAL_ID': 'National ID',
        'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-CLUB': 'Club',
        'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_LABEL-CLUB_CITY': 'City',
        'PLAYER_DB-EXTERNAL_PLAYER_DETAILS_INFO-PLAYER_NOT_FOUND': 'Not found in the federation database',
        'PLAYER_DB-PLAYER_LICENSE': 'Licence {license}',
      },
    });
  });

  async function mount(selection?: SearchPlayer) {
    const fixture = TestBed.createComponent(DetailsHost);
    if (selection) fixture.componentInstance.selection.set(DbPlayerSearchItem.fromPlayer(selection));
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  it('shows the linking local player’s stars, membership and tags with the federation details', async () => {
    const root = await mount();
    const text = root.textContent!.replace(/\s+/g, ' ');
    expect(root.querySelector('[data-testid="existing-player-warning"]')?.textContent).toContain(
      'Already in your players',
    );
    expect(root.querySelector('zel-star-rating')).not.toBeNull();
    expect(text).toContain('Member');
    expect(root.querySelector('.details-tag.bg-modi-lila')?.textContent).toBe('juniors');
    const tag = root.querySelector<HTMLElement>('[data-testid="db-source-tag"]')!;
    expect(tag.textContent).toBe('RAVK - L-9');
    expect(tag.title).toBe('Licence L-9');
    const fields = Array.from(root.querySelectorAll('dt')).map((dt) => [
      dt.textContent,
      dt.nextElementSibling?.textContent,
    ]);
    expect(fields).toEqual([
      ['National ID', 'N-17'],
      ['Club', 'TFC Nord'],
      ['City', 'Ostby'],
    ]);
    expect(text).not.toContain('Not found');
  });

  it('warns when the linked record is missing from its loaded database', async () => {
    const root = await mount(searchPlayer(orphan._id, 'local'));
    expect(root.textContent).toContain('Not found in the federation database');
    expect(root.querySelector('[data-testid="db-source-tag"]')).toBeNull();
  });

  it('shows no local details before the database is set up', async () => {
    settings.set(undefined);
    const root = await mount();
    expect(root.querySelector('zel-star-rating')).toBeNull();
    expect(root.textContent).not.toContain('Member');
    expect(root.querySelector('[data-testid="db-source-tag"]')?.textContent).toBe('RAVK - L-9');
  });
});
