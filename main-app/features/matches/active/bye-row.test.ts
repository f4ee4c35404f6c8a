import { TestBed } from '@angular/core/testing';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';

import type { Match } from '@zel/engine';

import { TournamentService, TournamentServiceBase } from '../../../storage';
import { provideEntryNames } from '../../check-in';
import {
  addDiscipline,
  closeTestTournament,
  loadTestEngine,
  openTestTournament,
  startDiscipline,
  until,
} from '../testing/live-tournament';
import { PreviousMatchesRowComponent } from './match-lists.component';

// A stage of three players leaves one of them without an opponent. The previous-match row (as
// the entry search lists an entry's matches) shows that bye as "-" against "Bye", without the
// reset menu a played match has.
describe('bye row of the previous matches', () => {
  let service: TournamentService;
  beforeAll(loadTestEngine);
  afterEach(async () => closeTestTournament(service));

  it.each([
    ['the bye', true, { centre: '-', result: false, right: 'Bye', names: 1, menu: false }],
    ['the played match', false, { centre: '7:3', result: true, right: 'P S', names: 2, menu: true }],
  ])(
    '%s of an odd stage',
    async (_, isBye, expected) => {
      service = await openTestTournament('zel:byeRow01', [
        ...provideEntryNames(),
        { provide: TournamentServiceBase, useExisting: TournamentService },
      ]);
      await service.manager.prepareForCheckIn(0);
      const d = await startDiscipline(service, await addDiscipline(service, 'Singles', 3));
      const round = service.reader.matchesByGroup(d.groupId);
      expect(round.map((match) => match.state === 'bye').sort()).toEqual([false, true]);
      const played = round.find((match) => match.state !== 'bye')!;
      await service.manager.saveMatchResult(played._id, [[[7, 3]]], true);
      const match = service.reader.matchById(round.find((m) => (m.state === 'bye') === isBye)!._id) as Match;

      const fixture = TestBed.createComponent(PreviousMatchesRowComponent);
      fixture.componentRef.setInput('match', match);
      const host = fixture.nativeElement as HTMLElement;
      await until(
        () => {
          fixture.detectChanges();
          return host.querySelectorAll('.entry-names .names-button').length === expected.names;
          // The names come through the kit's placeholder once the entry-name module has loaded.
        },
        'the names',
        15_000,
      );

      expect(host.classList.contains('bye')).toBe(isBye);
      const centre = host.querySelector('[data-testid="previous-result"]')!;
      expect(centre.textContent!.replace(/\s/g, '')).toBe(expected.centre);
      expect(!!centre.querySelector('zel-match-result')).toBe(expected.result);
      expect(host.querySelector('.side.right')!.textContent!.trim()).toContain(expected.right);
      expect(host.querySelector('.side.left .entry-names')).not.toBeNull();
      expect(!!host.querySelector('[data-testid="previous-menu"]')).toBe(expected.menu);
    },
    30_000,
  );
});
