import { Component, signal, viewChild } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { BehaviorSubject } from 'rxjs';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { loadTestEngine } from '../../../storage/testing';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import {
  PlayerDbLoaderService,
  UserSettingsService,
  type DBPlayer,
  type LocalDatabaseSettings,
  type LocalDBPlayer,
} from '../../../players';
import { EditPlayerFormComponent } from './edit-player-form.component';
import { externalRecordState } from './external-player-details.component';

const FED = 'playerdb-table_soccer-ravk';
const OTHER = 'playerdb-table_soccer-velkor';
const records = new Map<string, DBPlayer>([
  [`${FED}/R1`, { _id: 'R1', firstName: '', lastName: 'Müller', source: FED }],
  [`${FED}/R2`, { _id: 'R2', firstName: 'Eva', lastName: 'Lind', source: FED }],
  [`${OTHER}/R1`, { _id: 'R1', firstName: 'Eva', lastName: 'Lind', source: OTHER }],
]);

const base: LocalDBPlayer = {
  _id: 'player-ab12',
  firstName: 'Jörg',
  lastName: 'Meier',
  rating: 3,
  tags: [],
  categories: [],
  refs: [],
  source: 'local',
};

@Component({
  imports: [EditPlayerFormComponent],
  template: `<app-edit-player-form [player]="player()" [settings]="settings()" (playerSaved)="saved.push($event)" />`,
})
class FormHost {
  readonly player = signal<LocalDBPlayer | undefined>(base);
  readonly settings = signal<LocalDatabaseSettings>({
    useExternalDatabase: true,
    usePlayerRating: true,
    useMemberStatus: false,
    useMemberId: false,
  });
  readonly saved: LocalDBPlayer[] = [];
  readonly form = viewChild.required(EditPlayerFormComponent);
}

beforeAll(loadTestEngine);

describe('external record state', () => {
  it.each([
    [[FED], [FED], true, 'found'],
    [[FED], [FED], false, 'missing'],
    [[], [FED], false, 'loading'],
    [[], [], false, 'unavailable'],
  ] as const)('loaded %j, available %j, record %s: %s', (loaded, available, present, state) => {
    expect(externalRecordState({ _id: 'R1', source: FED }, loaded, available, present ? {} : undefined)).toBe(state);
  });
});

describe('app-edit-player-form', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        {
          provide: PlayerDbLoaderService,
          useValue: {
            getExternalPlayer: async (id: string, source: string) => records.get(`${source}/${id}`),
            getPlayer: (source: string, id: string) => records.get(`${source}/${id}`),
            allPlayers: new BehaviorSubject([]),
            loadedExternalDatabases: signal([FED, OTHER]),
          },
        },
        { provide: UserSettingsService, useValue: { availablePlayerDBs: signal([FED, OTHER]) } },
      ],
    });
    useKitTexts();
  });

  async function mount() {
    const fixture = TestBed.createComponent(FormHost);
    await fixture.whenStable();
    return { fixture, host: fixture.componentInstance, form: fixture.componentInstance.form() };
  }

  it('takes the names from a linked record and locks them, and unlocks them after unlinking', async () => {
    const { fixture, host, form } = await mount();
    await form.linkPlayer({ _id: 'R1', source: FED });
    await fixture.whenStable();
    expect(form.form.controls.firstName.disabled).toBe(true);
    expect(form.form.controls.lastName.disabled).toBe(true);
    expect(form.form.getRawValue()).toMatchObject({ firstName: '', lastName: 'Müller' });
    form.save();
    expect(host.saved[0]).toMatchObject({ lastName: 'Müller', refs: [{ _id: 'R1', source: FED }] });
    expect(host.saved[0].firstName).toBeUndefined();
    form.unlinkPlayer({ _id: 'R1', source: FED });
    await fixture.whenStable();
    expect(form.form.controls.firstName.enabled).toBe(true);
  });

  it('unlinks exactly one of two links, also when they share the database or the id', async () => {
    const { form } = await mount();
    await form.linkPlayer({ _id: 'R1', source: FED });
    await form.linkPlayer({ _id: 'R1', source: FED });
    await form.linkPlayer({ _id: 'R2', source: FED });
    await form.linkPlayer({ _id: 'R1', source: OTHER });
    expect(form.links()).toHaveLength(3);
    form.unlinkPlayer({ _id: 'R1', source: FED });
    expect(form.links()).toEqual([
      { _id: 'R2', source: FED },
      { _id: 'R1', source: OTHER },
    ]);
    form.unlinkPlayer({ _id: 'R1', source: OTHER });
    expect(form.links()).toEqual([{ _id: 'R2', source: FED }]);
  });

  it('saves nothing without a name, stores a nickname-only player, and drops a cleared rating', async () => {
    const { fixture, host, form } = await mount();
    form.form.patchValue({ firstName: '', lastName: '', nickName: '' });
    form.save();
    expect(form.form.hasError('noName')).toBe(true);
    expect(host.saved).toEqual([]);
    form.form.patchValue({ nickName: 'Ace', rating: 0 });
    form.save();
    expect(host.saved).toHaveLength(1);
    expect(host.saved[0]).toMatchObject({ _id: 'player-ab12', nickName: 'Ace' });
    expect('rating' in host.saved[0]).toBe(false);
    expect('firstName' in host.saved[0]).toBe(false);
    host.player.set(undefined);
    await fixture.whenStable();
    form.form.patchValue({ nickName: 'Ace' });
    form.save();
    expect(host.saved).toHaveLength(1);
  });
});
