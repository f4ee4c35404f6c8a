import { TestBed } from '@angular/core/testing';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';

import type { TournamentService } from '../../../storage';
import {
  addDiscipline,
  closeTestTournament,
  loadTestEngine,
  openTestTournament,
  startDiscipline,
  until,
} from '../testing/live-tournament';
import { ActiveMatchListComponent } from './active-match-list.component';

// The replace button of a court row, its change-match dialog over the real engine, and the
// choice reaching the court manager.
describe('change-match dialog', () => {
  let service: TournamentService;
  beforeAll(loadTestEngine);
  afterEach(async () => {
    document.querySelectorAll('.cdk-overlay-container').forEach((overlay) => (overlay.innerHTML = ''));
    await closeTestTournament(service);
  });

  it('lists the waiting matches of the court without the one on it; a choice goes to the court, a close changes nothing', async () => {
    service = await openTestTournament('zel:changeMatch01');
    const m = service.manager;
    await m.prepareForCheckIn(0);
    await m.updateTournamentSettings({ matchAnnouncement: 'manual' });
    await m.addCourts(1);
    const [court] = service.reader.courtsByTournament(service.tournamentId);
    await m.saveCourts([{ ...court, name: 'Centre' }]);
    const d = await startDiscipline(service, await addDiscipline(service, 'Singles', 8));
    const onCourt = () => service.reader.activeMatchByCourt(service.tournamentId, court._id)?.matchId;
    await until(() => !!onCourt(), 'a match on the court');
    const current = onCourt()!;
    const waiting = service.reader.matchesByGroup(d.groupId).filter((match) => match._id !== current);
    expect(waiting).toHaveLength(3);

    const fixture = TestBed.createComponent(ActiveMatchListComponent);
    fixture.componentRef.setInput('tournamentId', service.tournamentId);
    const host = fixture.nativeElement as HTMLElement;
    const replace = () => host.querySelector<HTMLElement>('app-active-match-row [data-testid="replace"] button');
    await until(() => {
      fixture.detectChanges();
      return !!replace();
    }, 'the replace button');
    const dialog = () => document.querySelector<HTMLElement>('app-change-match-modal');
    const rows = () => Array.from(dialog()?.querySelectorAll<HTMLElement>('[data-testid="change-match-row"]') ?? []);
    const open = async () => {
      replace()!.click();
      await until(() => {
        fixture.detectChanges();
        return rows().length > 0;
      }, 'the dialog rows');
    };

    await open();
    expect(dialog()!.querySelector('zel-dialog-header')!.textContent).toContain('Change the match on court Centre');
    // the names come from the app's entry-name binding, not bound here: one row per waiting match
    expect(rows()).toHaveLength(waiting.length);

    dialog()!.querySelector<HTMLElement>('zel-dialog-header .close-btn button')!.click();
    await until(() => {
      fixture.detectChanges();
      return !dialog();
    }, 'the dialog to close');
    expect(onCourt()).toBe(current);

    await open();
    rows()[1].click();
    await until(() => onCourt() !== current, 'another match on the court');
    expect(waiting.map((match) => match._id)).toContain(onCourt());
    await until(() => {
      fixture.detectChanges();
      return !dialog();
    }, 'the dialog to close');
  }, 30_000);
});
