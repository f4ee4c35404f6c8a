import { Component, type Type, viewChild } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { type Entry, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { TournamentServiceBase } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { provideEntryNames } from '../entry-name';
import { CheckInTournament, player } from '../testing';
import {
  CheckInEntryListComponent,
  PreRegistrationEntryListComponent,
  type EntryRemoval,
} from './entry-lists.component';
import { removalAllowed } from './check-in-entry-list-item.component';

const checkInTexts = JSON.parse(readFileSync('../i18n/check-in/en.json', 'utf8')) as Record<string, string>;

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const players = (prefix: string, count: number): Entry[] =>
  Array.from({ length: count }, (_, i) => player(`${prefix}${i + 1}`, `First${i + 1}`, `${prefix}${i + 1}`));

/** The streams answer 10 ms after a change. */
const streamsSettle = () => new Promise((resolve) => setTimeout(resolve, 40));

describe('removalAllowed', () => {
  it.each<[string, Parameters<typeof removalAllowed>, boolean]>([
    ['a planned stage', [{ state: 'planned' }, 'check-in', false], true],
    ['a running stage', [{ state: 'running' }, 'check-in', false], false],
    ['a ready stage', [{ state: 'ready' }, 'pre-registration', true], false],
    ['no stage, tournament in pre-registration', [undefined, 'pre-registration', true], true],
    ['no stage, check-in list in check-in', [undefined, 'check-in', false], true],
    ['no stage, pre-registration list in check-in', [undefined, 'check-in', true], false],
    ['no stage, running tournament', [undefined, 'running', false], false],
  ])('%s', (_, args, allowed) => {
    expect(removalAllowed(...args)).toBe(allowed);
  });
});

@Component({
  imports: [PreRegistrationEntryListComponent],
  template: '<app-pre-registration-entry-list />',
})
class PreRegistrationHost {
  readonly list = viewChild.required(PreRegistrationEntryListComponent);
  get removeEntry() {
    return this.list().removeEntry;
  }
}

describe('entry lists', () => {
  let tournament: CheckInTournament;

  beforeEach(async () => {
    tournament = await new CheckInTournament().create();
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        ...provideEntryNames(),
        { provide: TournamentServiceBase, useValue: tournament.windowService() },
      ],
    });
    useKitTexts({ en: checkInTexts });
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    tournament.destroy();
  });

  async function render<T>(type: Type<T>) {
    const fixture = TestBed.createComponent(type);
    const settle = async () => {
      await streamsSettle();
      await fixture.whenStable();
    };
    await settle();
    const removals: EntryRemoval[] = [];
    (
      fixture.componentInstance as { removeEntry: { subscribe(fn: (r: EntryRemoval) => void): void } }
    ).removeEntry.subscribe((r) => removals.push(r));
    const root = fixture.nativeElement as HTMLElement;
    const rows = () => Array.from(root.querySelectorAll<HTMLElement>('app-check-in-entry-list-item'));
    const selectTab = async (key: string) => {
      root.querySelector<HTMLElement>(`[data-testid="list-tab-${key}"]`)!.click();
      await settle();
    };
    return { fixture, component: fixture.componentInstance, root, rows, settle, selectTab, removals };
  }

  it('counts a pre-registration list over its limit as "16 + 3" and shades the three newest rows', async () => {
    await tournament.manager.switchToPreRegistration();
    const discipline = await tournament.discipline('Singles', 'single');
    await tournament.manager.updateDiscipline(discipline._id, { preRegistrationLimit: 16 });
    await tournament.manager.addPreRegistration(players('p', 19), discipline._id);

    const { root, rows } = await render(PreRegistrationHost);
    expect(root.querySelector('zel-counter-headline')?.textContent).toContain('16 + 3');
    expect(rows().map((r) => r.querySelector('[data-testid="row-number"]')?.textContent?.trim())).toEqual(
      Array.from({ length: 19 }, (_, i) => `${19 - i}`),
    );
    expect(rows()[0].dataset['entryId']).toBe('p19');
    expect(rows().map((r) => r.classList.contains('waitlist'))).toEqual([
      ...Array<boolean>(3).fill(true),
      ...Array<boolean>(16).fill(false),
    ]);
  });

  it('counts a pre-registration list under its limit as "n + 0"', async () => {
    await tournament.manager.switchToPreRegistration();
    const discipline = await tournament.discipline('Singles', 'single');
    await tournament.manager.addPreRegistration(players('p', 5), discipline._id);
    const { root, rows } = await render(PreRegistrationHost);
    expect(root.querySelector('zel-counter-headline')?.textContent).toContain('5 + 0');
    expect(rows().some((r) => r.classList.contains('waitlist'))).toBe(false);
  });

  it('stores the newest row dragged to the bottom of a discipline tab as the first of the order', async () => {
    const singles = await tournament.discipline('Singles', 'single', players('s', 3));
    await tournament.discipline('Open', 'single', players('o', 2));
    const { component, root, rows, selectTab, settle } = await render(CheckInEntryListComponent);

    // "All" first, with the checked-in players; dragging is off there.
    expect(Array.from(root.querySelectorAll('zel-tab')).map((t) => t.textContent?.replace(/\s+/g, ' ').trim())).toEqual(
      ['All 5', '[S] 3', '[O] 2'],
    );
    expect(rows()).toHaveLength(5);
    await component.drop({ previousIndex: 0, currentIndex: 4 });
    expect(tournament.callsOf('saveCheckInOrder')).toEqual([]);

    await selectTab(singles._id);
    expect(rows().map((r) => r.dataset['entryId'])).toEqual(['s3', 's2', 's1']);
    await component.drop({ previousIndex: 0, currentIndex: 2 });
    expect(tournament.callsOf('saveCheckInOrder')).toEqual([
      { name: 'saveCheckInOrder', args: [['s3', 's1', 's2'], singles._id] },
    ]);
    await settle();
    expect(tournament.reader.entriesOfFirstStage(singles._id)).toEqual(['s3', 's1', 's2']);
    expect(rows().map((r) => r.dataset['entryId'])).toEqual(['s2', 's1', 's3']);
  });

  it('shows the only discipline without tabs, with the row count on the headline', async () => {
    await tournament.discipline('Singles', 'single', players('s', 2));
    const { root, rows } = await render(CheckInEntryListComponent);
    expect(root.querySelector('zel-tabs')).toBeNull();
    expect(rows().map((r) => r.dataset['entryId'])).toEqual(['s2', 's1']);
    expect(root.querySelector('zel-counter-headline zel-counter-badge')?.textContent?.trim()).toBe('2');
  });

  it('shows three chips and "+2" for five disciplines, and all four chips for four', async () => {
    for (const name of ['A', 'B', 'C', 'D', 'E']) {
      await tournament.discipline(name, 'single', [player('five', 'Fay', 'Five')]);
      if (name !== 'E')
        await tournament.manager.addEntriesToDiscipline(
          [player('four', 'Finn', 'Four')],
          (await tournament.reader.disciplinesByTournament(tournament.tournamentId)).at(-1)!._id,
        );
    }
    const { rows } = await render(CheckInEntryListComponent);
    const row = (id: string) => rows().find((r) => r.dataset['entryId'] === id)!;
    const chips = (id: string) =>
      Array.from(row(id).querySelectorAll('[data-testid="discipline-tag"]')).map((c) => c.textContent?.trim());
    expect(chips('five')).toEqual(['[A]', '[B]', '[C]']);
    expect(row('five').querySelector('[data-testid="discipline-tags-more"]')?.textContent?.trim()).toBe('+2');
    expect(chips('four')).toEqual(['[A]', '[B]', '[C]', '[D]']);
    expect(row('four').querySelector('[data-testid="discipline-tags-more"]')).toBeNull();
  });

  it('offers no remove button on the rows of a running stage', async () => {
    const running = await tournament.discipline('Running', 'single', players('r', 4));
    await tournament.discipline('Planned', 'single', players('q', 2));
    await tournament.manager.startStages([tournament.reader.latestStageOrNullByDiscipline(running._id)!._id]);
    const { rows, selectTab } = await render(CheckInEntryListComponent);

    await selectTab(running._id);
    expect(rows()).toHaveLength(4);
    expect(
      rows().every((r) => r.classList.contains('no-delete') && !r.querySelector('[data-testid="row-remove"]')),
    ).toBe(true);

    await selectTab(tournament.reader.disciplinesByTournament(tournament.tournamentId)[1]._id);
    expect(
      rows().every((r) => !r.classList.contains('no-delete') && r.querySelector('[data-testid="row-remove"]')),
    ).toBe(true);
  });

  it('asks before removing, warns about partners, and emits the entry alone in "All" and with the discipline in its tab', async () => {
    const doubles = await tournament.discipline('Doubles', 'byp', [
      player('a', 'Anna', 'Meier'),
      player('b', 'Tom', 'Berg'),
      { _id: 'ab', type: 'team', players: ['a', 'b'] },
    ]);
    await tournament.discipline('Singles', 'single', [player('a', 'Anna', 'Meier')]);
    const { rows, selectTab, removals } = await render(CheckInEntryListComponent);

    const confirmRemoval = async (entryId: string) => {
      rows()
        .find((r) => r.dataset['entryId'] === entryId)!
        .querySelector<HTMLElement>('[data-testid="row-remove"] button, [data-testid="row-remove"]')!
        .click();
      await streamsSettle();
      const popover = document.querySelector('.remove-popover')!;
      const text = popover.textContent?.replace(/\s+/g, ' ').trim();
      document
        .querySelector<HTMLElement>('[data-testid="remove-confirm"] button, [data-testid="remove-confirm"]')!
        .click();
      await streamsSettle();
      return text;
    };

    const allText = await confirmRemoval('a');
    expect(allText).toContain('Remove Anna Meier?');
    expect(allText).toContain('Partners will also be removed from Disciplines');
    expect(allText).toContain('[D] Tom Berg');
    expect(removals).toEqual([{ entryId: 'a' }]);

    await selectTab(doubles._id);
    await confirmRemoval('ab');
    expect(removals.at(-1)).toEqual({ entryId: 'ab', disciplineId: doubles._id });
  });
});
