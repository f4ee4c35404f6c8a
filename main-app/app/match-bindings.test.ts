import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../engine/ts/src/module';
import { EngineTournament } from '../features/display/testing';
import { TournamentPrintDialogPort } from '../features/matches';
import { PrintDialogComponent } from '../features/print';
import { MatchRowComponent } from '../features/stages';
import { stageServiceOf, type StageService } from '../features/stages/testing';
import { TournamentService, TournamentServiceBase } from '../storage';
import { provideKitTesting } from '../ui-kit/testing';
import { provideMatchBindings } from './match-bindings';
import { provideResultBadge } from './tournament-page-bindings';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

@Component({ imports: [MatchRowComponent], template: '<app-match-row [matchId]="matchId()" />' })
class Host {
  readonly matchId = signal('');
}

describe('match bindings', () => {
  let tournament: EngineTournament;
  let service: StageService;
  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  it("shows a played round-list row with the match pages' result badge pointing to the winner", async () => {
    tournament = await new EngineTournament('zel:match-bindings', true).create();
    const stage = await tournament.startDiscipline('Singles', 'swiss', 4);
    const [first, second] = tournament.rounds(stage.groupId)[0];
    await tournament.manager.saveMatchResult(first._id, [[[3, 7]]], true);
    service = stageServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        ...provideMatchBindings(),
        ...provideResultBadge(),
        { provide: TournamentServiceBase, useValue: service },
        { provide: TournamentService, useValue: service },
      ],
    });
    const fixture = TestBed.createComponent(Host);
    fixture.componentInstance.matchId.set(first._id);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const badge = root.querySelector('[data-testid="match-centre"] zel-match-result');
    expect(badge?.textContent?.replace(/\s+/g, '')).toBe('3:7');
    expect([badge?.classList.contains('right'), badge?.classList.contains('left')]).toEqual([true, false]);

    // an unplayed row keeps its "vs" button
    fixture.componentInstance.matchId.set(second._id);
    await fixture.whenStable();
    expect(root.querySelector('zel-match-result')).toBeNull();
  });

  it("opens the print dialog with the tournament id from the tournament menu's print entry", async () => {
    const open = vi.fn();
    TestBed.configureTestingModule({
      providers: [...provideMatchBindings(), { provide: MatDialog, useValue: { open } }],
    });
    TestBed.inject(TournamentPrintDialogPort).open({ tournamentId: 'zel:cup' });
    await vi.waitFor(() => expect(open).toHaveBeenCalledOnce());
    expect(open.mock.calls[0][0]).toBe(PrintDialogComponent);
    expect(open.mock.calls[0][1]).toMatchObject({ data: { tournamentId: 'zel:cup' } });
  });
});
