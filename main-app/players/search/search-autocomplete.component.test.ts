import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { sha1Hex } from '@zel/engine';

import { loadTestEngine } from '../../storage/testing';
import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import type { SearchPlayer } from '../data';
import { DbPlayerSearchService } from './db-player-search.service';
import { SearchAutocompleteComponent } from './search-autocomplete.component';
import { CommandSearchItem, DbPlayerSearchItem } from './search-items';
import { createSearchSource } from './search-sources';

const players: SearchPlayer[] = [
  { _id: 'p1', firstName: 'Jörg', lastName: 'Müller', categories: [], type: 'player', source: 'local' },
  { _id: 'p2', firstName: 'Anna', lastName: 'Berg', categories: [], type: 'player', source: 'local' },
];

@Component({
  imports: [SearchAutocompleteComponent],
  template: `<app-search-autocomplete
    [playerDbEnabled]="enabled()"
    [showNN]="true"
    (entryChanged)="entries.push($event)"
  />`,
})
class AutocompleteHost {
  readonly enabled = signal(true);
  readonly entries: SearchPlayer[] = [];
}

beforeAll(loadTestEngine);

describe('app-search-autocomplete', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        {
          provide: DbPlayerSearchService,
          useValue: {
            source: signal(
              createSearchSource({ id: 'db-players', items: players.map((p) => DbPlayerSearchItem.fromPlayer(p)) }),
            ),
            loaded: signal(true),
            noDatabaseCommand: CommandSearchItem.fromData('no-database', 'link_off', 'Without Database', 'muted'),
          },
        },
      ],
    });
    useKitTexts();
  });

  async function mount(enabled = true) {
    const fixture = TestBed.createComponent(AutocompleteHost);
    fixture.componentInstance.enabled.set(enabled);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const input = root.querySelector<HTMLInputElement>('input')!;
    const type = async (text: string) => {
      input.value = text;
      input.dispatchEvent(new Event('input'));
      await fixture.whenStable();
    };
    const key = async (k: string) => {
      input.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
      await fixture.whenStable();
    };
    const rows = () => Array.from(root.querySelectorAll('.search-list-row')).map((r) => r.getAttribute('data-row-id'));
    return { fixture, host: fixture.componentInstance, root, input, type, key, rows };
  }

  it('lists the no-partner row only while empty and the command only while typing', async () => {
    const { input, fixture, type, rows } = await mount();
    input.dispatchEvent(new FocusEvent('focus'));
    await fixture.whenStable();
    expect(rows()).toEqual(['i:db-players:<zel-no-partner>', 'i:db-players:p1', 'i:db-players:p2']);
    await type('mul');
    expect(rows()).toEqual(['i:db-players:p1', 'i:db-players:no-database']);
  });

  it('writes a chosen player into the field and emits it; the command emits the typed name', async () => {
    const { host, input, type, key } = await mount();
    await type('mul');
    await key('Enter');
    expect(input.value).toBe('Jörg Müller');
    expect(host.entries).toEqual([players[0]]);
    await type('Eva Lind');
    await key('Enter');
    expect(host.entries[1]).toMatchObject({
      _id: sha1Hex('eva lind'),
      firstName: 'Eva Lind',
      lastName: '',
      type: 'player_name',
    });
  });

  it('never opens without the player database and emits the typed name when the field is left', async () => {
    const { host, input, type, key, rows } = await mount(false);
    await type('Eva');
    await key('ArrowDown');
    expect(rows()).toEqual([]);
    input.dispatchEvent(new FocusEvent('blur'));
    expect(host.entries).toEqual([
      expect.objectContaining({ _id: sha1Hex('eva'), firstName: 'Eva', type: 'player_name' }),
    ]);
  });
});
