import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { TournamentDbService, WizzardRegistry } from '../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../storage/testing';
import { provideTournamentList } from './providers';
import { buildTransactions } from './testing/engine-fixtures';
import { TournamentProcessorService } from './tournament-processor.service';
import { WizzardService } from './wizzard/wizzard.service';

beforeAll(loadTestEngine);
afterEach(async () => TestBed.inject(TournamentDbService).close());

describe('provideTournamentList', () => {
  it('binds the wizards for storage and starts the processor with the application', async () => {
    freshIndexedDb();
    storageProviders();
    TestBed.configureTestingModule({
      providers: [
        { provide: Router, useValue: { url: '/', events: new Subject(), navigate: vi.fn() } },
        provideTournamentList(),
      ],
    });
    expect(TestBed.inject(WizzardRegistry)).toBe(TestBed.inject(WizzardService));
    expect(TestBed.inject(WizzardRegistry).getSettingsUrl('ravk-challenger')).toBe('wizard/ravk-challenger/settings');
    // Nothing asks for the processor, yet a stored tournament gets its summary.
    const db = TestBed.inject(TournamentDbService);
    await db.saveTournament('zel:providedTour1', await buildTransactions('zel:providedTour1'));
    await new Promise((resolve) => setTimeout(resolve, 150));
    await TestBed.inject(TournamentProcessorService).whenIdle();
    expect(await db.getTournamentMeta('zel:providedTour1')).toBeDefined();
  });
});
