import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { of } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger } from '@zel/engine';

import type { TournamentService } from '../../../storage';
import { WizzardRegistry } from '../../../storage';
import {
  addDiscipline,
  closeTestTournament,
  loadTestEngine,
  openTestTournament,
  startDiscipline,
  until,
} from '../testing/live-tournament';
import { LAYOUT_KEY_PREFIX, readLayout } from './active-matches-layout';
import { ActiveMatchesComponent } from './active-matches.component';
import { ActiveMatchesSettingsComponent, activeMatchesSettings } from './active-matches-settings.component';
import { plannedRoundChoices } from './manager/current-round-widget-group-row.component';
import { unannouncedLines } from './manager/unannounced-matches-widget.component';

let service: TournamentService | undefined;
beforeAll(loadTestEngine);
beforeEach(() => sessionStorage.clear());
afterEach(async () => {
  if (service) await closeTestTournament(service);
  service = undefined;
});

describe('layout per tab', () => {
  it.each([
    [null, 'default'],
    ['noheader', 'noheader'],
    ['default', 'default'],
    ['compact', 'default'],
    ['', 'default'],
  ])('a stored %j gives %s', (stored, layout) => {
    if (stored !== null) sessionStorage.setItem(LAYOUT_KEY_PREFIX + 'zel:t1', stored);
    expect(readLayout(sessionStorage, 'zel:t1')).toBe(layout);
    expect(readLayout(sessionStorage, 'zel:other')).toBe('default');
  });

  it('keeps the chosen layout for the tournament when the page opens again', async () => {
    service = await openTestTournament('zel:activePage01');
    const page = () => {
      const fixture = TestBed.createComponent(ActiveMatchesComponent);
      fixture.detectChanges();
      return fixture;
    };
    const first = page();
    await until(() => !!first.componentInstance.tournament(), 'the tournament');
    first.detectChanges();
    expect((first.nativeElement as HTMLElement).querySelector('zel-header')).not.toBeNull();
    first.componentInstance.setLayout('noheader');
    first.detectChanges();
    const host = first.nativeElement as HTMLElement;
    expect(host.querySelector('zel-header')).toBeNull();
    expect(host.querySelector('[data-testid="floating-bar"]')).not.toBeNull();
    expect(host.querySelector('.courts-card .zel-card-headline')).toBeNull();
    first.destroy();
    const again = page();
    await until(() => !!again.componentInstance.tournament(), 'the tournament');
    expect(again.componentInstance.layout()).toBe('noheader');
    expect(sessionStorage.getItem(LAYOUT_KEY_PREFIX + service.tournamentId)).toBe('noheader');
  });
});

describe('developer buttons', () => {
  it.each([
    [{ action: 'resolved', transactions: [] }, 1],
    [{ action: 'cancel' }, 0],
    [undefined, 0],
  ] as const)('the conflict dialog closing with %j reloads the tournament %i time(s)', async (result, reloads) => {
    const open = vi.fn(() => ({ afterClosed: () => of(result) }));
    service = await openTestTournament('zel:activePage09', [{ provide: MatDialog, useValue: { open } }]);
    const reload = vi.spyOn(service, 'reloadTournament').mockResolvedValue();
    const info = vi.spyOn(AppLogger.get('ActiveMatchesComponent'), 'info');
    const fixture = TestBed.createComponent(ActiveMatchesComponent);
    fixture.detectChanges();
    await until(() => !!fixture.componentInstance.tournament(), 'the tournament');
    fixture.detectChanges();
    const opened = vi.spyOn(fixture.componentInstance, 'openConflictResolutionDialog');
    // the developer buttons show while Alt is held
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Alt', altKey: true }));
    fixture.detectChanges();
    const host = fixture.nativeElement as HTMLElement;
    const button = host.querySelector<HTMLElement>('[data-testid="conflicts"] button, [data-testid="conflicts"]');
    expect(button).not.toBeNull();
    button!.click();
    expect(opened).toHaveBeenCalledTimes(1);
    await opened.mock.results[0].value;
    expect(open).toHaveBeenCalledTimes(1);
    expect((open.mock.calls[0] as unknown[])[1]).toMatchObject({ data: { tournamentId: service.tournamentId } });
    expect(info).toHaveBeenCalledWith('openConflictResolutionDialog()');
    expect(reload).toHaveBeenCalledTimes(reloads);
    info.mockRestore();
  });
});

describe('page settings', () => {
  it.each([
    [
      {},
      {
        matchAnnouncement: 'manual',
        activeMatchSize: 'normal',
        longMatchIndicatorEnabled: true,
        longMatchIndicatorThreshold: 0,
      },
    ],
    [
      {
        matchAnnouncement: 'automatic',
        activeMatchSize: 'tiny',
        longMatchIndicatorEnabled: false,
        longMatchIndicatorThreshold: 10,
      },
      {
        matchAnnouncement: 'automatic',
        activeMatchSize: 'tiny',
        longMatchIndicatorEnabled: false,
        longMatchIndicatorThreshold: 10,
      },
    ],
  ] as const)('read %j as %j', (options, settings) => {
    expect(activeMatchesSettings(options)).toEqual(settings);
  });

  it('write all four options in one call on a change, and nothing on load', async () => {
    service = await openTestTournament('zel:activePage02');
    const update = vi.spyOn(service.manager, 'updateTournamentSettings');
    const fixture = TestBed.createComponent(ActiveMatchesSettingsComponent);
    fixture.componentRef.setInput('options', { activeMatchSize: 'small' });
    fixture.detectChanges();
    await fixture.whenStable();
    expect(update).not.toHaveBeenCalled();
    expect(fixture.componentInstance.longMatch.value).toBe(true);
    expect(fixture.componentInstance.threshold.value).toBe(0);

    fixture.componentInstance.size.setValue('tiny');
    await until(() => update.mock.calls.length > 0, 'the settings call');
    expect(update).toHaveBeenCalledExactlyOnceWith({
      matchAnnouncement: 'manual',
      activeMatchSize: 'tiny',
      longMatchIndicatorEnabled: true,
      longMatchIndicatorThreshold: 0,
    });
    const options = service.reader.tournamentById(service.tournamentId).options;
    expect(options).toMatchObject({
      activeMatchSize: 'tiny',
      longMatchIndicatorEnabled: true,
      matchAnnouncement: 'manual',
    });
  });
});

describe('manager widgets', () => {
  it.each([
    [1, undefined, undefined, 1, 20],
    [3, 1, 5, 3, 5],
    [6, 2, 5, 6, 6],
    [2, 4, 8, 4, 8],
  ])('planned rounds at round %s (min %s, max %s) offer %s to %s', (current, min, max, from, to) => {
    const choices = plannedRoundChoices(current, min, max);
    expect(choices[0]).toBe(from);
    expect(choices[choices.length - 1]).toBe(to);
    expect(choices.length).toBe(to - from + 1);
  });

  it('list unannounced matches by court number, not by id', () => {
    const courts: Record<string, { _id: string; number: number }> = {
      a: { _id: 'a', number: 3 },
      b: { _id: 'b', number: 1 },
      c: { _id: 'c', number: 2 },
    };
    const active = (courtId: string) => ({
      courtId,
      matchId: 'm' + courtId,
      tournamentId: 't',
      stageId: 's',
      groupId: 'g',
      entryIds: [],
      announced: false,
    });
    const lines = unannouncedLines([active('a'), active('b'), active('c')], (id) => courts[id] ?? null);
    expect(lines.map((line) => line.court?.number)).toEqual([1, 2, 3]);
  });
});

describe('Start widget', () => {
  async function page() {
    const fixture = TestBed.createComponent(ActiveMatchesComponent);
    fixture.detectChanges();
    const host = fixture.nativeElement as HTMLElement;
    const find = (id: string) => {
      fixture.detectChanges();
      return host.querySelectorAll<HTMLElement>(`[data-testid="${id}"]`);
    };
    return { fixture, host, find };
  }

  it('starts every stage of a single discipline and disappears once none is ready', async () => {
    service = await openTestTournament('zel:activePage03', [{ provide: MatDialog, useValue: { open: vi.fn() } }]);
    await service.manager.prepareForCheckIn(2);
    await service.manager.updateTournamentSettings({ matchAnnouncement: 'manual' });
    const d = await addDiscipline(service, 'Singles', 4);
    await service.manager.updateStage(d.stageId, { state: 'ready' });
    const { find } = await page();
    await until(() => find('start-all').length === 1, 'the Start widget');
    const start = vi.spyOn(service, 'startStages');
    find('start-all')[0].click();
    await until(() => service!.reader.stageById(d.stageId).state === 'running', 'the running stage');
    expect(start).toHaveBeenCalledExactlyOnceWith([d.stageId], {});
    await until(() => find('start-all').length === 0, 'the widget to go');
    await until(() => find('court-row').length === 2, 'the court rows');
  });

  it('offers the stage of a checked-in discipline as it stands after check-in (planned) and starts it', async () => {
    service = await openTestTournament('zel:activePage06', [{ provide: MatDialog, useValue: { open: vi.fn() } }]);
    await service.manager.prepareForCheckIn(2);
    await service.manager.updateTournamentSettings({ matchAnnouncement: 'manual' });
    const d = await addDiscipline(service, 'Singles', 4);
    expect(service.reader.stageById(d.stageId).state).toBe('planned');
    const { find } = await page();
    await until(() => find('start-all').length === 1, 'the Start widget');
    expect(find('start-all')[0].textContent).toContain('Prelim');
    find('start-all')[0].click();
    await until(() => service!.reader.stageById(d.stageId).state === 'running', 'the running stage');
    await until(() => find('start-all').length === 0, 'the widget to go');
    await until(() => find('court-row').length === 2, 'the court rows');
  });

  it('starts a wizard tournament stage by stage through check-in', async () => {
    const hook = vi.fn(async () => ({}));
    service = await openTestTournament('zel:activePage04', [
      { provide: WizzardRegistry, useValue: { getBeforePreliminaryHook: () => hook } },
    ]);
    await service.manager.updateTournament({ wizzard: 'ravk-challenger' });
    await service.manager.prepareForCheckIn(2);
    const d = await addDiscipline(service, 'Singles', 4);
    await service.manager.updateStage(d.stageId, { state: 'ready' });
    const { find } = await page();
    await until(() => find('start-all').length === 1, 'the Start widget');
    const startStages = vi.spyOn(service, 'startStages');
    const check = vi.spyOn(service, 'checkPrerequisitesForNextStage');
    const finish = vi.spyOn(service, 'finishCheckInForStage');
    find('start-all')[0].click();
    await until(() => finish.mock.calls.length === 1, 'the stage to start');
    await until(() => service!.reader.stageById(d.stageId).state === 'running', 'the running stage');
    expect(check).toHaveBeenCalledWith(d.stageId);
    expect(finish).toHaveBeenCalledWith(d.stageId, false);
    expect(check.mock.invocationCallOrder[0]).toBeLessThan(finish.mock.invocationCallOrder[0]);
    expect(hook).toHaveBeenCalledOnce();
    expect(startStages).not.toHaveBeenCalled();
  });

  it('lists the stages of a multi-discipline tournament with their own buttons', async () => {
    service = await openTestTournament('zel:activePage05');
    await service.manager.prepareForCheckIn(2);
    await service.manager.updateTournamentSettings({ matchAnnouncement: 'manual', multiDisciplineTournament: true });
    const singles = await addDiscipline(service, 'Singles', 4, { prefix: 's' });
    const doubles = await addDiscipline(service, 'Open', 4, { prefix: 'o' });
    await service.manager.updateStage(doubles.stageId, { state: 'ready' });
    await startDiscipline(service, singles);
    const { find } = await page();
    await until(() => find('start-row').length >= 1 && find('start-stage').length === 1, 'the stage rows');
    const rows = Array.from(find('start-row')).map((row) => row.textContent!.replace(/\s+/g, ' ').trim());
    expect(rows.some((row) => row.startsWith('[O]') && row.includes('Start [O]'))).toBe(true);
    find('start-stage')[0].click();
    await until(() => service!.reader.stageById(doubles.stageId).state === 'running', 'the second stage');
    await until(() => find('start-all').length === 0, 'the widget to go');
  });
});
