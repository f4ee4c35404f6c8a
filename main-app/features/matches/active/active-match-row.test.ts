import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { TranslateService } from '@ngx-translate/core';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';

import type { Reannouncement, TournamentStatisticsSnapshot } from '@zel/engine';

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
import { ZelLongMatchIndicator, longMatchAlpha } from './long-match-indicator.directive';
import { averageMatchDurationOf, disciplineText, sideReannouncement } from './match-texts';

const MIN = 60_000;

describe('long-match colour', () => {
  it.each([
    ['14:00', 0, 14 * MIN],
    ['15:00', 0, 15 * MIN],
    ['17:30', 0.2, 17.5 * MIN],
    ['20:00', 0.4, 20 * MIN],
    ['30:00', 0.4, 30 * MIN],
  ])('at average 10 and threshold 5, %s gives alpha %s', (_, alpha, elapsed) => {
    expect(longMatchAlpha(elapsed, 10 * MIN, 5)).toBe(alpha);
  });

  @Component({
    imports: [ZelLongMatchIndicator],
    template: `<div
      [zelLongMatchIndicator]="start()"
      [averageMatchDuration]="average()"
      [thresholdMinutes]="5"
      [enabled]="enabled()"
    ></div>`,
  })
  class Host {
    readonly start = signal<unknown>(undefined);
    readonly average = signal(10 * MIN);
    readonly enabled = signal(true);
  }

  it.each([
    ['on', true, () => Date.now() - 17.5 * MIN, 10 * MIN, '0.2'],
    ['on, as an ISO text', true, () => new Date(Date.now() - 20 * MIN).toISOString(), 10 * MIN, '0.4'],
    ['off', false, () => Date.now() - 30 * MIN, 10 * MIN, ''],
    ['without a start', true, () => undefined, 10 * MIN, ''],
    ['with a start of 0', true, () => 0, 10 * MIN, ''],
    ['at average 0', true, () => Date.now() - 30 * MIN, 0, ''],
  ])('colours the cell %s', async (_, enabled, start, average, alpha) => {
    TestBed.configureTestingModule({});
    const fixture = TestBed.createComponent(Host);
    // a coloured cell first: every case must also take a colour away
    fixture.componentInstance.start.set(Date.now() - 30 * MIN);
    fixture.detectChanges();
    const cell = (fixture.nativeElement as HTMLElement).querySelector('div')!;
    expect(cell.style.getPropertyValue('--long-match-alpha')).toBe('0.4');
    fixture.componentInstance.enabled.set(enabled);
    fixture.componentInstance.start.set(start());
    fixture.componentInstance.average.set(average);
    fixture.detectChanges();
    expect(cell.style.getPropertyValue('--long-match-alpha')).toBe(alpha);
    expect(cell.style.transition).toBe('background-color 0.3s linear');
    fixture.destroy();
  });
});

describe('row values', () => {
  const record = (entryId: string, calls: number): Reannouncement => ({
    _id: `r-${entryId}`,
    tournamentId: 't',
    stageId: 's',
    groupId: 'g',
    matchId: 'm',
    entryId,
    active: true,
    reannouncements: Array.from({ length: calls }, (_, i) => ({ time: `2026-12-16T10:0${i}:00Z`, cleared: false })),
  });

  it('shows the team member with the most calls', () => {
    expect(sideReannouncement([record('a', 1), record('b', 2), record('x', 5)], ['a', 'b'])).toEqual({
      num: 2,
      time: '2026-12-16T10:01:00Z',
    });
    expect(sideReannouncement([record('x', 5)], ['a', 'b'])).toBeNull();
  });

  const statistics = (group: number, stage: number, tournament: number) =>
    ({
      averageMatchDuration: tournament,
      stages: [{ stageId: 's', averageMatchDuration: stage, groups: [{ groupId: 'g', averageMatchDuration: group }] }],
    }) as unknown as TournamentStatisticsSnapshot;

  it.each([
    ['the group', statistics(3, 2, 1), 's', 'g', 3],
    ['the stage without the group', statistics(3, 2, 1), 's', 'other', 2],
    ['the stage when the group has none yet', statistics(0, 2, 1), 's', 'g', 2],
    ['the tournament without both', statistics(3, 2, 1), 'other', 'other', 1],
    ['0 without statistics', undefined, 's', 'g', 0],
  ])('averages fall back: %s', (_, stats, stageId, groupId, average) => {
    expect(averageMatchDurationOf(stats, stageId, groupId)).toBe(average);
  });
});

describe('active match list', () => {
  let service: TournamentService;
  beforeAll(loadTestEngine);
  afterEach(async () => closeTestTournament(service));

  it('shows every court by number, deactivated ones too, with the match on it', async () => {
    service = await openTestTournament('zel:activeList01');
    const m = service.manager;
    await m.prepareForCheckIn(0);
    await m.updateTournamentSettings({ matchAnnouncement: 'manual' });
    await m.addCourts(3);
    // numbers against the order of creation: rows go by number
    const created = service.reader.courtsByTournament(service.tournamentId);
    await m.saveCourts(created.map((court, i) => ({ ...court, name: `C${3 - i}`, number: 3 - i })));
    const deactivated = service.reader.courtsByTournament(service.tournamentId).find((c) => c.number === 2)!;
    const assignments = service.reader.courtAssignmentsByTournament(service.tournamentId);
    await m.saveCourtAssignments([
      {
        _id: deactivated._id,
        tournamentId: service.tournamentId,
        disciplineIds: [],
        groupIds: [],
        ...(assignments[deactivated._id] as object | undefined),
        courtId: deactivated._id,
        active: false,
      },
    ]);
    const d = await startDiscipline(service, await addDiscipline(service, 'Singles', 4));
    expect(d.groupId).not.toBe('');

    TestBed.inject(TranslateService);
    const fixture = TestBed.createComponent(ActiveMatchListComponent);
    fixture.componentRef.setInput('tournamentId', service.tournamentId);
    const host = fixture.nativeElement as HTMLElement;
    const rows = () => Array.from(host.querySelectorAll<HTMLElement>('app-active-match-row'));
    await until(() => {
      fixture.detectChanges();
      return rows().length === 3 && rows().filter((r) => r.querySelector('zel-entry-name-placeholder')).length === 2;
    }, 'three court rows, two with matches');
    expect(rows().map((r) => r.querySelector('[data-testid="court-name"]')!.textContent!.trim())).toEqual([
      'C1',
      'C2',
      'C3',
    ]);
    expect(rows()[0].classList).toContain('first');
    expect(rows()[2].classList).toContain('last');
    // the deactivated court has an empty row with only the replace button
    const empty = rows()[1];
    expect(empty.querySelector('zel-entry-name-placeholder')).toBeNull();
    expect(empty.querySelector('[data-testid="replace"]')).not.toBeNull();
    expect(empty.querySelector('[data-testid="announce"]')).toBeNull();
    // matches not yet announced: the campaign button, no result button
    const playing = rows()[0];
    expect(playing.querySelector('[data-testid="announce"]')).not.toBeNull();
    expect(playing.querySelector('[data-testid="enter-result"]')).toBeNull();
    expect(playing.querySelector('[data-testid="discipline"]')!.textContent!.trim()).toBe(
      disciplineText(TestBed.inject(TranslateService), false, 'S', service.reader.groupById(d.groupId)),
    );

    playing.querySelector<HTMLElement>('[data-testid="announce"] button')!.click();
    await until(() => {
      fixture.detectChanges();
      return !!rows()[0].querySelector('[data-testid="enter-result"]');
    }, 'the announced match');
    expect(rows()[0].querySelector('zel-duration')).not.toBeNull();
    expect(rows()[0].classList).toContain('active');
  });

  it("draws a court's change in the next render, before its quiet period is over", async () => {
    service = await openTestTournament('zel:activeList02');
    const m = service.manager;
    await m.prepareForCheckIn(0);
    await m.updateTournamentSettings({ matchAnnouncement: 'manual' });
    await m.addCourts(2);
    await startDiscipline(service, await addDiscipline(service, 'Singles', 4));
    TestBed.inject(TranslateService);
    const fixture = TestBed.createComponent(ActiveMatchListComponent);
    fixture.componentRef.setInput('tournamentId', service.tournamentId);
    const host = fixture.nativeElement as HTMLElement;
    const row = (n: number) => host.querySelector<HTMLElement>(`app-active-match-row[data-court="${n}"]`);
    const announced = (n: number) => !!row(n)?.querySelector('[data-testid="enter-result"]');
    await until(() => {
      fixture.detectChanges();
      return !!row(1)?.querySelector('[data-testid="announce"]') && !!row(2)?.querySelector('[data-testid="announce"]');
    }, 'two courts with matches to announce');

    const court = service.reader.courtsByTournament(service.tournamentId).find((c) => c.number === 1)!;
    await m.announceMatch(service.reader.activeMatchByCourt(service.tournamentId, court._id)!.matchId);
    fixture.detectChanges();
    expect(announced(1)).toBe(true);
    expect(announced(2)).toBe(false);
  });
});
