import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { type Match, NO_PARTNER_ENTRY_ID, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { TournamentServiceBase } from '../../../storage';
import { ContextMenuService, ZelEntryNamePlaceholder } from '../../../ui-kit';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { CheckInTournament, player, team } from '../testing';
import { type EntryNameMenuData, entryMenuItems } from './entry-name-context-menu.component';
import { EntryNameComponent } from './entry-name.component';
import type { NamedEntry } from '../../../players';
import { provideEntryNames } from './provide-entry-names';

const tournamentTexts = JSON.parse(readFileSync('../i18n/tournament/en.json', 'utf8')) as Record<string, string>;

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const named = (fields: Partial<NamedEntry['data']> = {}): NamedEntry => ({
  data: { _id: 'a', type: 'player', firstName: 'Anna', lastName: 'Meier', ...fields },
  names: ['Anna Meier'],
});
const menuData = (fields: Partial<EntryNameMenuData> = {}): EntryNameMenuData => ({
  entry: named(),
  entryFeeEnabled: false,
  deactivated: false,
  assignments: [],
  checkIn: false,
  ...fields,
});
const running = { _id: 'm', state: 'running' } as Match;
const planned = { _id: 'm', state: 'planned' } as Match;
const discipline = { _id: 'd', tournamentId: 't', order: 0, entryType: 'single' as const };

describe('entry menu items', () => {
  it.each<[string, EntryNameMenuData, NamedEntry, string[]]>([
    ['a plain entry', menuData(), named(), ['pause', 'mark', 'remove']],
    [
      'fees, a running match with reannouncements, a discipline',
      menuData({ entryFeeEnabled: true, match: running, numReannouncements: 2, discipline }),
      named(),
      ['fees', 'clearReannounce', 'reannounce', 'pauseSendBack', 'mark', 'edit', 'remove'],
    ],
    ['a planned match', menuData({ match: planned }), named(), ['pauseSendBack', 'mark', 'remove']],
    [
      'a running match without reannouncements',
      menuData({ match: running, numReannouncements: 0 }),
      named(),
      ['reannounce', 'pauseSendBack', 'mark', 'remove'],
    ],
    ['a paused, marked entry', menuData(), named({ paused: true, color: 'red' }), ['unpause', 'unmark', 'remove']],
    [
      'a deactivated entry',
      menuData({ deactivated: true, match: running }),
      named(),
      ['reannounce', 'mark', 'reactivate'],
    ],
    ['a check-in list', menuData({ checkIn: true, discipline }), named(), ['mark', 'edit', 'remove']],
  ])('%s', (_, data, entry, actions) => {
    expect(entryMenuItems(data, entry).map((item) => item.action)).toEqual(actions);
  });

  it('says "Edit Players" for a team and "Edit Player" otherwise', () => {
    const teamEntry: NamedEntry = { data: { _id: 't', type: 'team', players: [] }, names: [] };
    const label = (entry: NamedEntry) =>
      entryMenuItems(menuData({ discipline }), entry).find((item) => item.action === 'edit')?.label;
    expect([label(teamEntry), label(named())]).toEqual([
      'TOURNAMENT-ENTRY_MENU-EDIT_PLAYERS',
      'TOURNAMENT-ENTRY_MENU-EDIT_PLAYER',
    ]);
  });
});

@Component({
  imports: [EntryNameComponent, ZelEntryNamePlaceholder],
  template: `
    <app-entry-name
      class="direct"
      [entryId]="ids()"
      [disciplineId]="disciplineId()"
      [checkIn]="checkIn()"
      [entryFeeEnabled]="fees()"
    />
    <zel-entry-name-placeholder class="through-kit" [entryId]="'a'" />
  `,
})
class NamesHost {
  readonly ids = signal<string | string[]>(['a']);
  readonly disciplineId = signal<string | undefined>(undefined);
  readonly checkIn = signal(false);
  readonly fees = signal(false);
}

describe('app-entry-name', () => {
  let tournament: CheckInTournament;
  let disciplineId: string;

  beforeEach(async () => {
    tournament = await new CheckInTournament().create();
    disciplineId = (
      await tournament.discipline('Doubles', 'dyp', [
        player('a', 'Anna', 'Meier', { color: 'red', colorGlow: true }),
        player('b', 'Tom', 'Berg', { paused: true }),
        player('c', 'Eva', 'Roth'),
        team('t', ['b', 'c']),
      ])
    )._id;
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        ...provideEntryNames(),
        { provide: TournamentServiceBase, useValue: tournament.windowService() },
      ],
    });
    useKitTexts({ en: tournamentTexts });
  });

  afterEach(() => {
    TestBed.inject(ContextMenuService).close();
    TestBed.resetTestingModule();
    tournament.destroy();
  });

  async function render() {
    const fixture = TestBed.createComponent(NamesHost);
    await fixture.whenStable();
    return { fixture, host: fixture.componentInstance, root: fixture.nativeElement as HTMLElement };
  }
  const names = (root: HTMLElement) =>
    Array.from(root.querySelectorAll('app-entry-name.direct .name')).map((el) => [
      el.textContent?.trim(),
      Array.from(el.classList).sort().join(' '),
    ]);
  const menuActions = () =>
    Array.from(document.querySelectorAll('[data-testid="entry-menu"] [data-action]')).map((el) =>
      el.getAttribute('data-action'),
    );

  it('draws marks and states as classes; the kit placeholder draws the same component', async () => {
    const { fixture, host, root } = await render();
    expect(names(root)).toEqual([['Anna Meier', 'clickable highlight-font-red highlight-glow name single']]);
    // The window's component comes through the kit's placeholder once its module has loaded.
    await vi.waitFor(() => {
      fixture.detectChanges();
      expect(root.querySelector('.through-kit + .entry-names .name')?.textContent?.trim()).toBe('Anna Meier');
    }, 10_000);

    host.ids.set(['a', 't']);
    await fixture.whenStable();
    expect(names(root)).toEqual([
      ['Anna Meier', 'clickable highlight-font-red highlight-glow name'],
      ['Tom Berg', 'clickable name paused'],
      ['Eva Roth', 'clickable name'],
    ]);
    expect(root.querySelector('app-entry-name.direct')?.textContent).toContain(
      'Anna Meier / pause_circleTom Berg / Eva Roth',
    );
  });

  it('strikes deactivated entries through, marks unpaid players and mutes the no-partner placeholder', async () => {
    await tournament.manager.deactivateEntry('a', [disciplineId]);
    await tournament.manager.markDisciplinesAsPaid('b', [{ disciplineId, paid: true }]);
    await tournament.manager.addPreRegistration(
      [
        player('d', 'Ida', 'Wolf'),
        { _id: NO_PARTNER_ENTRY_ID, type: 'pre-registration-no-partner' },
        team('u', ['d', NO_PARTNER_ENTRY_ID]),
      ],
      disciplineId,
    );
    const { fixture, host, root } = await render();
    host.disciplineId.set(disciplineId);
    host.fees.set(true);
    host.ids.set(['a', 't', 'u']);
    await fixture.whenStable();
    const first = root.querySelector('app-entry-name.direct .entry-name[data-entry-id="a"]')!;
    expect(first.querySelector('.name')?.classList.contains('deactivated')).toBe(true);
    expect(first.querySelector('.state-icon')?.textContent).toContain('highlight_off');
    const nameAfter = (icon: Element) => {
      let next = icon.nextElementSibling;
      while (next && !next.classList.contains('name')) next = next.nextElementSibling;
      return next?.textContent?.trim();
    };
    // Tom paid in this discipline; the others did not.
    expect(Array.from(root.querySelectorAll('app-entry-name.direct .unpaid-icon')).map(nameAfter)).toEqual([
      'Anna Meier',
      'Eva Roth',
      'Ida Wolf',
    ]);
    const placeholder = root.querySelector('app-entry-name.direct .entry-name[data-entry-id="u"] .name.dummy');
    expect(placeholder?.textContent?.trim()).toBe('N.N.');
  });

  it('ignores an empty id list and opens the entry menu on a click', async () => {
    const { fixture, host, root } = await render();
    host.ids.set([]);
    await fixture.whenStable();
    expect(names(root).map(([name]) => name)).toEqual(['Anna Meier']);

    root.querySelector<HTMLElement>('app-entry-name.direct .names-button')!.click();
    await fixture.whenStable();
    expect(document.querySelector('[data-testid="entry-menu-title"]')?.textContent).toBe('Anna Meier');
    expect(menuActions()).toEqual(['pause', 'unmark', 'remove']);
  });

  it('opens the entry menu on a name the kit draws, which follows the change made there', async () => {
    const { fixture, root } = await render();
    const drawn = () => root.querySelector<HTMLElement>('.through-kit + .entry-names');
    await vi.waitFor(() => {
      fixture.detectChanges();
      expect(drawn()?.querySelector('.name')?.textContent?.trim()).toBe('Anna Meier');
    }, 10_000);
    drawn()!.querySelector<HTMLElement>('.names-button')!.click();
    await fixture.whenStable();
    expect(document.querySelector('[data-testid="entry-menu-title"]')?.textContent).toBe('Anna Meier');
    expect(menuActions()).toEqual(['pause', 'unmark', 'remove']);

    document.querySelector<HTMLElement>('[data-action="pause"]')!.click();
    await vi.waitFor(() => expect(tournament.callsOf('pauseEntry').map((call) => call.args)).toEqual([['a']]));
    await vi.waitFor(() => {
      fixture.detectChanges();
      expect(drawn()?.querySelector('.name')?.classList.contains('paused')).toBe(true);
    });
    expect(drawn()?.querySelector('.state-icon')?.textContent).toContain('pause_circle');
  });

  it('keeps the menu open while choosing colours and closes it after pausing; check-in lists offer no pause', async () => {
    const { fixture, host, root } = await render();
    host.ids.set('c');
    await fixture.whenStable();
    root.querySelector<HTMLElement>('app-entry-name.direct .names-button')!.click();
    await fixture.whenStable();
    expect(menuActions()).toEqual(['pause', 'mark', 'remove']);

    document.querySelector<HTMLElement>('[data-action="mark"]')!.click();
    await fixture.whenStable();
    document.querySelector<HTMLElement>('app-color-selector [data-testid="mark-glow"]')!.click();
    document.querySelector<HTMLElement>('app-color-selector [data-color="green"]')!.click();
    await fixture.whenStable();
    await new Promise((resolve) => setTimeout(resolve));
    expect(tournament.callsOf('markParticipant').map((call) => call.args)).toEqual([['c', 'green', false, true]]);
    expect(tournament.reader.entryById('c')).toMatchObject({ color: 'green', colorGlow: true });
    await fixture.whenStable();
    // Still open, now offering to remove the mark.
    expect(menuActions()).toEqual(['pause', 'unmark', 'remove']);
    expect(names(root)[0][1]).toContain('highlight-font-green');

    document.querySelector<HTMLElement>('[data-action="pause"]')!.click();
    await new Promise((resolve) => setTimeout(resolve));
    expect(tournament.callsOf('pauseEntry').map((call) => call.args)).toEqual([['c']]);
    expect(document.querySelector('[data-testid="entry-menu"]')).toBeNull();

    host.checkIn.set(true);
    await fixture.whenStable();
    root.querySelector<HTMLElement>('app-entry-name.direct .names-button')!.click();
    await fixture.whenStable();
    expect(menuActions()).toEqual(['unpause', 'unmark', 'remove']);
  });
});
