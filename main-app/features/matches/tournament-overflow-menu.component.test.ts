import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { readFileSync } from 'node:fs';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { buildDefaultStageOptions } from '@zel/engine';

import { TournamentDbService, TournamentService } from '../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../storage/testing';
import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import { TournamentOverflowMenuComponent } from './tournament-overflow-menu.component';
import { TournamentPrintDialogPort } from './tournament-print-dialog.port';

const T = 'zel:overflowMenu01';
const texts = (lang: string) => JSON.parse(readFileSync(`../i18n/tournament/${lang}.json`, 'utf8'));
let service: TournamentService;
let print: ReturnType<typeof vi.fn>;

beforeAll(loadTestEngine);
beforeEach(async () => {
  freshIndexedDb();
  storageProviders();
  print = vi.fn();
  TestBed.configureTestingModule({
    providers: [
      provideKitTesting(),
      { provide: Router, useValue: { url: '/', events: new Subject(), navigate: vi.fn(), navigateByUrl: vi.fn() } },
      { provide: TournamentPrintDialogPort, useValue: { open: print } },
    ],
  });
  useKitTexts({ en: texts('en'), de: texts('de') });
  service = TestBed.inject(TournamentService);
  await service.newTournament({ id: T });
});
afterEach(async () => {
  await service.destroy();
  await TestBed.inject(TournamentDbService).close();
});

/** A running tournament: one swiss discipline with four players, started. */
async function start(): Promise<void> {
  const m = service.manager;
  const d = await m.addDisciplineWithStage('Singles', 'S', 'Prelim', 'single', 'swiss', buildDefaultStageOptions(), {});
  await m.prepareForCheckIn(2);
  await m.addEntriesToDiscipline(
    [1, 2, 3, 4].map((i) => ({ _id: `p${i}`, type: 'player', firstName: 'P', lastName: `${i}` })),
    d._id as string,
  );
  const [stage] = service.reader.stagesByDiscipline(d._id as string) as Array<{ _id: string }>;
  await m.startStages([stage._id]);
}

async function entries(): Promise<string[]> {
  const fixture = TestBed.createComponent(TournamentOverflowMenuComponent);
  await new Promise((resolve) => setTimeout(resolve, 30));
  await fixture.whenStable();
  (fixture.nativeElement as HTMLElement)
    .querySelector<HTMLElement>('[data-testid="overflow-trigger"] button, [data-testid="overflow-trigger"]')!
    .click();
  await fixture.whenStable();
  const items = Array.from(document.querySelectorAll<HTMLElement>('.cdk-overlay-container [data-testid^="menu-"]'));
  const found = items.map((i) => i.dataset['testid']!);
  fixture.destroy();
  return found;
}

describe('app-tournament-overflow-menu', () => {
  it('offers neither print nor end while planned', async () => {
    expect(await entries()).toEqual(['menu-fullscreen']);
  });

  it('offers print and end while running, and print but no end once ended', async () => {
    await start();
    expect(await entries()).toEqual(['menu-print', 'menu-fullscreen', 'menu-end']);
    const fixture = TestBed.createComponent(TournamentOverflowMenuComponent);
    await new Promise((resolve) => setTimeout(resolve, 30));
    await fixture.whenStable();
    (fixture.nativeElement as HTMLElement)
      .querySelector<HTMLElement>('[data-testid="overflow-trigger"] button, [data-testid="overflow-trigger"]')!
      .click();
    await fixture.whenStable();
    document.querySelector<HTMLElement>('.cdk-overlay-container [data-testid="menu-end"]')!.click();
    await vi.waitFor(() => expect(service.reader.tournamentState(T)).toBe('finished'));
    fixture.destroy();
    expect(await entries()).toEqual(['menu-print', 'menu-fullscreen']);
  });

  it('opens the print dialog of the tournament', async () => {
    await start();
    const fixture = TestBed.createComponent(TournamentOverflowMenuComponent);
    await new Promise((resolve) => setTimeout(resolve, 30));
    await fixture.whenStable();
    (fixture.nativeElement as HTMLElement)
      .querySelector<HTMLElement>('[data-testid="overflow-trigger"] button, [data-testid="overflow-trigger"]')!
      .click();
    await fixture.whenStable();
    document.querySelector<HTMLElement>('.cdk-overlay-container [data-testid="menu-print"]')!.click();
    expect(print).toHaveBeenCalledWith({ tournamentId: T });
    fixture.destroy();
  });
});
