import { TestBed } from '@angular/core/testing';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';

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
import { PassiveMatchRowComponent } from './passive-match-row.component';

describe('passive match row', () => {
  let service: TournamentService;
  beforeAll(loadTestEngine);
  afterEach(async () => closeTestTournament(service));

  it.each([
    ['interactive', false, { button: true, inert: [null, null] }],
    ['without interaction', true, { button: false, inert: ['', ''] }],
  ])('%s: result button and the names as they react', async (_, nonInteractive, expected) => {
    service = await openTestTournament('zel:passiveRow01', [
      ...provideEntryNames(),
      { provide: TournamentServiceBase, useExisting: TournamentService },
    ]);
    await service.manager.prepareForCheckIn(0);
    const d = await startDiscipline(service, await addDiscipline(service, 'Singles', 2));
    const match = service.reader.matchesByGroup(d.groupId)[0];
    const fixture = TestBed.createComponent(PassiveMatchRowComponent);
    fixture.componentRef.setInput('matchId', match._id);
    fixture.componentRef.setInput('nonInteractive', nonInteractive);
    const host = fixture.nativeElement as HTMLElement;
    await until(() => {
      fixture.detectChanges();
      return host.querySelectorAll('.entry-names .names-button').length === 2;
    }, 'both names');
    expect(!!host.querySelector('[data-testid="enter-result"]')).toBe(expected.button);
    expect(!!host.querySelector('.vs')).toBe(!expected.button);
    // inert sides take the names' menus out of reach of pointer and keyboard alike
    expect(Array.from(host.querySelectorAll('.side'), (side) => side.getAttribute('inert'))).toEqual(expected.inert);
  });
});
