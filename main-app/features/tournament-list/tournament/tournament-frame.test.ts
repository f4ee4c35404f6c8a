import { Component } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { RouterTestingHarness } from '@angular/router/testing';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import type { TournamentManager } from '@zel/engine';

import { AuthenticationService } from '../../account';
import { AppConfigService, SportService } from '../../../shell';
import { provideKitTesting } from '../../../ui-kit/testing';
import { TournamentDbService, TournamentService } from '../../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../../storage/testing';
import { ProDisplayService, RecordingProDisplayService } from './pro-display.service';
import { TournamentComponent } from './tournament.component';
import { ViewStateStore } from './view-state.store';

@Component({ template: 'page' })
class Blank {}

let service: TournamentService;
let displays: RecordingProDisplayService;
let router: Router;

beforeAll(loadTestEngine);

beforeEach(() => {
  freshIndexedDb();
  sessionStorage.clear();
  document.title = 'Morvalen';
  harness = undefined;
  storageProviders();
  displays = new RecordingProDisplayService();
  TestBed.configureTestingModule({
    providers: [
      ...provideKitTesting(),
      { provide: SportService, useValue: { value: 'table_soccer' } },
      provideRouter([
        { path: '', pathMatch: 'full', component: Blank },
        { path: 'list', component: Blank },
        {
          path: ':tournamentId',
          component: TournamentComponent,
          children: [
            { path: ':disciplineId/:stageId/:view', component: Blank },
            { path: '**', component: Blank },
          ],
        },
      ]),
      { provide: AuthenticationService, useValue: { whenReady: Promise.resolve() } },
      { provide: AppConfigService, useValue: { getAppName: () => 'Morvalen' } },
      { provide: ProDisplayService, useValue: displays },
    ],
  });
  service = TestBed.inject(TournamentService);
  router = TestBed.inject(Router);
});

afterEach(async () => {
  await service.destroy();
  await TestBed.inject(TournamentDbService).close();
});

/** Stores a tournament built by the steps and closes it again. */
async function storeTournament(id: string, steps: (m: TournamentManager) => Promise<unknown> = async () => undefined) {
  await service.newTournament({ id });
  await service.manager.updateTournament({ name: 'Frame ' + id });
  await steps(service.manager);
  await service.persistTournament();
  await service.destroy();
}

/** A discipline with one stage in the given state; gives both ids. */
async function discipline(m: TournamentManager, name: string, stageState: string) {
  const d = await m.addDisciplineWithStage(name, name, 'Preliminary', 'single', 'swiss', {}, {});
  const stage = service.reader.stagesByDiscipline(d._id)[0];
  if (stageState !== 'planned') await m.updateStage(stage._id, { state: stageState } as never);
  return { disciplineId: d._id, stageId: stage._id };
}

let harness: RouterTestingHarness | undefined;

/** Opens the address in the test's one harness. */
async function open(url: string) {
  harness ??= await RouterTestingHarness.create();
  await harness.navigateByUrl(url);
  return harness;
}

const landed = (expected: string) => vi.waitFor(() => expect(router.url).toBe(expected), { timeout: 3000 });

// Each case stores, loads and routes a real tournament: slow on a busy machine.
describe('tournament frame: landing', { timeout: 20_000 }, () => {
  it.each([
    ['planned', 'settings', async () => undefined],
    ['check-in', 'entries/check-in', (m: TournamentManager) => m.prepareForCheckIn(4)],
    [
      'running',
      'active',
      async (m: TournamentManager) => {
        await discipline(m, 'A', 'running');
        await m.updateTournament({ state: 'running' });
      },
    ],
    [
      'ready without a running discipline',
      'active',
      async (m: TournamentManager) => {
        await discipline(m, 'A', 'planned');
        await m.updateTournament({ state: 'ready' });
      },
    ],
    [
      'finished without a running discipline',
      'active',
      async (m: TournamentManager) => {
        await discipline(m, 'A', 'planned');
        await m.updateTournament({ state: 'finished' });
      },
    ],
  ])('opens a %s tournament on its %s page', async (_name, page, steps) => {
    const id = 'zel:frameLanding1';
    await storeTournament(id, steps);
    await open('/' + id);
    await landed(`/${id}/${page}`);
    expect(service.tournamentId).toBe(id);
  });

  it('opens a finished tournament on the last running discipline chosen in this tab, else the first', async () => {
    const id = 'zel:frameFinish01';
    let first = { disciplineId: '', stageId: '' };
    let second = { disciplineId: '', stageId: '' };
    await storeTournament(id, async (m) => {
      first = await discipline(m, 'A', 'finished');
      second = await discipline(m, 'B', 'running');
      await discipline(m, 'C', 'planned');
      await m.updateTournament({ state: 'finished' });
    });
    await open('/' + id);
    await landed(`/${id}/${first.disciplineId}/${first.stageId}/main`);

    // Visiting a discipline page remembers it for this tab.
    await router.navigateByUrl(`/${id}/${second.disciplineId}/${second.stageId}/main`);
    expect(sessionStorage.getItem('lastDiscipline_' + id)).toBe(second.disciplineId);
    await router.navigateByUrl('/list');
    await open('/' + id);
    await landed(`/${id}/${second.disciplineId}/${second.stageId}/main`);

    // A remembered discipline that no longer runs is passed over.
    TestBed.inject(ViewStateStore).saveLastSelectedDiscipline(id, 'zel:notRunning');
    await router.navigateByUrl('/list');
    await open('/' + id);
    await landed(`/${id}/${first.disciplineId}/${first.stageId}/main`);
  });

  it('sends an unknown tournament address to the start', async () => {
    await open('/zel:noSuchTourn1');
    await landed('/');
  });
});

describe('tournament frame: displays, reloads and leaving', { timeout: 20_000 }, () => {
  it('initialises once per load and hands each transaction to the displays once, also after a reload', async () => {
    const id = 'zel:frameReload1';
    await storeTournament(id);
    const navigate = vi.spyOn(router, 'navigateByUrl');
    await open('/' + id);
    await landed(`/${id}/settings`);
    await service.reloadTournament();
    await landed(`/${id}/settings`);
    await vi.waitFor(() => expect(displays.calls.filter((c) => c.call === 'initTournament')).toHaveLength(2));
    const settingsVisits = navigate.mock.calls.filter(([url]) => String(url) === `/${id}/settings`);
    expect(settingsVisits).toHaveLength(2);

    displays.calls.length = 0;
    await service.manager.updateTournament({ name: 'Renamed' });
    const updates = () => displays.calls.filter((c) => c.call === 'sendTournamentUpdate');
    await vi.waitFor(() => expect(updates()).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 250));
    expect(updates()).toHaveLength(1);
    expect(updates()[0]).toMatchObject({
      tournamentId: id,
      transactions: [expect.objectContaining({ tournamentId: id })],
    });
  });

  it('answers full-tournament requests for its own or no tournament and sends stored transactions on request', async () => {
    const id = 'zel:frameDisplay1';
    await storeTournament(id, (m) => m.updateTournament({ description: 'two' }));
    await open('/' + id);
    await landed(`/${id}/settings`);
    displays.calls.length = 0;

    displays.fullTournamentUpdateRequestedSubject.next({ tournamentId: 'zel:someOtherOne' });
    displays.fullTournamentUpdateRequestedSubject.next(undefined);
    displays.fullTournamentUpdateRequestedSubject.next({ tournamentId: id });
    const full = displays.calls.filter((c) => c.call === 'sendFullTournamentUpdate');
    expect(full).toHaveLength(2);
    expect(full[0]).toMatchObject({ tournamentId: id, snapshot: expect.any(Object) });

    const sent = () =>
      displays.calls.flatMap((c) => (c.call === 'sendTournamentUpdate' ? [c.transactions.map((t) => t.number)] : []));
    displays.transactionsRequestedSubject.next({ tournamentId: 'zel:someOtherOne', transactionNumber: -1 });
    displays.transactionsRequestedSubject.next({ tournamentId: id, transactionNumber: -1 });
    await vi.waitFor(() => expect(sent()).toHaveLength(1));
    const all = sent()[0];
    expect(all[0]).toBe(0);
    const last = all[all.length - 1];
    displays.transactionsRequestedSubject.next({ tournamentId: id, transactionNumber: last - 1 });
    await vi.waitFor(() => expect(sent()).toHaveLength(2));
    expect(sent()[1]).toEqual([last]);
  });

  it('sets the window title, and on leaving closes the tournament, tells the displays once and restores the title', async () => {
    const id = 'zel:frameLeave001';
    await storeTournament(id);
    await open('/' + id);
    await landed(`/${id}/settings`);
    expect(document.title).toBe('Frame ' + id);
    await router.navigateByUrl('/list');
    await vi.waitFor(() => expect(service.tournamentId).toBe(''));
    expect(displays.calls.filter((c) => c.call === 'closeTournament')).toEqual([
      { call: 'closeTournament', tournamentId: id },
    ]);
    expect(document.title).toBe('Morvalen');
  });

  it('shows the messages entry while the tournament is shared on the result page', async () => {
    const id = 'zel:frameShared01';
    await storeTournament(id, (m) => m.prepareForCheckIn(2));
    const harness = await open('/' + id);
    await landed(`/${id}/entries/check-in`);
    const icons = () =>
      Array.from((harness.routeNativeElement?.ownerDocument ?? document).querySelectorAll('[data-icon]')).map((e) =>
        e.getAttribute('data-icon'),
      );
    await vi.waitFor(() => expect(icons()).toEqual(['add-player', 'foosball', 'tv', 'settings']));
    await service.manager.updateTournamentSettings({ shareOnResultPage: true });
    await vi.waitFor(() => {
      harness.detectChanges();
      expect(icons()).toEqual(['add-player', 'foosball', 'chat', 'tv', 'settings']);
    });
  });
});
