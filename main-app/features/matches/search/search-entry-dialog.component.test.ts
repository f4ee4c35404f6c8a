import { TestBed } from '@angular/core/testing';
import { MatDialogRef } from '@angular/material/dialog';
import { Router } from '@angular/router';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { buildDefaultStageOptions, teamId, type StandingsEntry } from '@zel/engine';

import { TournamentDbService, TournamentService } from '../../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../../storage/testing';
import { provideKitTesting } from '../../../ui-kit/testing';
import { SearchEntryDialogComponent, followStageIndex } from './search-entry-dialog.component';
import { standingsLine, tournamentEntriesSearchSource } from './tournament-entries-source';

const T = 'zel:entrySearch01';
let service: TournamentService;

beforeAll(loadTestEngine);
beforeEach(async () => {
  freshIndexedDb();
  storageProviders();
  TestBed.configureTestingModule({
    providers: [
      provideKitTesting(),
      { provide: Router, useValue: { url: '/', events: new Subject(), navigate: vi.fn(), navigateByUrl: vi.fn() } },
      { provide: MatDialogRef, useValue: { close: vi.fn() } },
    ],
  });
  service = TestBed.inject(TournamentService);
  await service.newTournament({ id: T });
});
afterEach(async () => {
  await service.destroy();
  await TestBed.inject(TournamentDbService).close();
});

/** A running swiss of four two-player teams (p1+p2, p3+p4, ...). */
async function teams(): Promise<{ stageId: string; teamOf1: string }> {
  const m = service.manager;
  const d = await m.addDisciplineWithStage('Doubles', 'D', 'Prelim', 'byp', 'swiss', buildDefaultStageOptions(), {});
  await m.prepareForCheckIn(2);
  const players = [1, 2, 3, 4, 5, 6, 7, 8].map((i) => ({
    _id: `p${i}`,
    type: 'player' as const,
    firstName: 'P',
    lastName: `${i}`,
  }));
  const pairs = [0, 2, 4, 6].map((i) => [players[i]._id, players[i + 1]._id]);
  await m.addEntriesToDiscipline(
    [...players, ...pairs.map((pair) => ({ _id: teamId(pair), type: 'team' as const, players: pair }))],
    d._id as string,
  );
  const [stage] = service.reader.stagesByDiscipline(d._id as string);
  await m.startStages([stage._id]);
  return { stageId: stage._id, teamOf1: teamId(pairs[0]) };
}

async function settle(fixture: { detectChanges(): void; whenStable(): Promise<unknown> }): Promise<void> {
  for (let i = 0; i < 3; i++) {
    await new Promise((r) => setTimeout(r, 30));
    fixture.detectChanges();
    await fixture.whenStable();
  }
}

describe('SearchEntryDialogComponent', () => {
  it("shows a player inside a team with the team's matches and standings line", async () => {
    const { stageId, teamOf1 } = await teams();
    const fixture = TestBed.createComponent(SearchEntryDialogComponent);
    const dialog = fixture.componentInstance;
    await settle(fixture);
    dialog.choose({ query: 'P 1', item: { id: 'p1', searchText: 'P 1', renderer: 'player-name', data: {} } });
    await settle(fixture);
    const teamMatches = service.reader.matchesByEntryAndStage([teamOf1], stageId);
    expect(teamMatches.length).toBeGreaterThan(0);
    expect(dialog.matches().map((match) => match._id)).toEqual(teamMatches.map((match) => match._id));
    expect(dialog.standings()?.entryId).toBe(teamOf1);
    const element = fixture.nativeElement as HTMLElement;
    expect(element.querySelectorAll('[data-testid="entry-search-match"]')).toHaveLength(teamMatches.length);
    expect(element.querySelector('[data-testid="entry-search-standings"]')).not.toBeNull();
    // One discipline and one stage: no tabs.
    expect(element.querySelectorAll('zel-tabs')).toHaveLength(0);
  });

  it("shows the entry's court as a court row and its matches as next, then previous matches rows", async () => {
    const { teamOf1 } = await teams();
    const fixture = TestBed.createComponent(SearchEntryDialogComponent);
    const dialog = fixture.componentInstance;
    await settle(fixture);
    dialog.choose({ query: 'P 1', item: { id: 'p1', searchText: 'P 1', renderer: 'player-name', data: {} } });
    await settle(fixture);
    const element = fixture.nativeElement as HTMLElement;
    const [active] = service.reader.activeMatchesByEntry(teamOf1);
    expect(active).toBeDefined();
    const courtRows = element.querySelectorAll('app-active-match-row[data-testid="entry-search-active"]');
    expect(courtRows).toHaveLength(1);
    const court = service.reader.courtsByTournament(T).find((c) => c._id === active.courtId)!;
    expect(courtRows[0].querySelector('[data-testid="court-name"]')?.textContent?.trim()).toBe(
      court.name || String(court.number),
    );
    expect(element.querySelectorAll('app-next-matches-row[data-testid="entry-search-match"]')).toHaveLength(1);
    expect(element.querySelector('app-previous-matches-row')).toBeNull();

    await service.manager.saveMatchResult(active.matchId, [[[7, 3]]], true);
    await settle(fixture);
    // played: the court row goes, the match is a previous-matches row with its result
    expect(element.querySelector('app-active-match-row')).toBeNull();
    expect(element.querySelector('app-next-matches-row')).toBeNull();
    const previous = element.querySelectorAll('app-previous-matches-row[data-testid="entry-search-match"]');
    expect(previous).toHaveLength(1);
    // the chosen entry's side is on the left: a win at home reads 7:3, the same result away 3:7
    const home = service.reader.matchById(active.matchId)!.entryIds?.[0] === teamOf1;
    expect(previous[0].querySelector('zel-match-result')?.textContent?.replace(/\s+/g, '')).toBe(home ? '7:3' : '3:7');
  });

  it('lists the assigned entries (here the teams) by name, and opens with no list before typing', async () => {
    await teams();
    const source = tournamentEntriesSearchSource(service.reader, T);
    const found = source.search('').items.map((item) => item.id);
    expect(found.sort()).toEqual(['p1_p2', 'p3_p4', 'p5_p6', 'p7_p8'].map((id) => teamId(id.split('_'))).sort());
    const team = source.search('').items.find((item) => item.id === teamId(['p1', 'p2']))!;
    expect(team.searchText).toBe('P 1 / P 2');
    const fixture = TestBed.createComponent(SearchEntryDialogComponent);
    await settle(fixture);
    expect((fixture.nativeElement as HTMLElement).querySelector('.search-field-results')).toBeNull();
  });
});

describe('standingsLine', () => {
  const row = (values: Partial<StandingsEntry>) => ({ result: 0, points: 0, ...values }) as StandingsEntry;

  it.each([
    ['a result of 0 as "-"', row({ result: 0, points: 12 }), 'swiss', '-', '12.00'],
    ['the place and corrected points', row({ result: 3, points: 7.5 }), 'swiss', '3', '7.50'],
    [
      'the corrected points per match in a monster DYP',
      row({ result: 1, correctedPointsPerMatch: 2.345 }),
      'monster_dyp',
      '1',
      '2.35',
    ],
  ])('shows %s', (_name, entry, mode, place, points) => {
    const line = standingsLine(entry, mode);
    expect(line.place).toBe(place);
    expect(line.values[0]).toBe(points);
  });

  it('gives floats two decimals and counts none', () => {
    const line = standingsLine(
      row({
        result: 1,
        bh1: 4,
        averageBh1: 1.5,
        bh2: 10,
        averageBh2: 2,
        matches: 3,
        matchesDraw: 0,
        matchesLost: 1,
        matchesWon: 2,
      }),
      'swiss',
    );
    expect(line.values).toEqual(['0.00', '4.00', '1.50', '10.00', '2.00', '3', '0', '1', '2']);
  });
});

describe('followStageIndex', () => {
  it.each([
    [0, false, 3, 2],
    [2, false, 4, 3],
    [1, true, 4, 1],
    [3, true, 2, 1],
    [0, false, 0, 0],
  ])('from %i (picked %s) over %i stages gives %i', (current, picked, count, expected) => {
    expect(followStageIndex(current, picked, count)).toBe(expected);
  });
});
