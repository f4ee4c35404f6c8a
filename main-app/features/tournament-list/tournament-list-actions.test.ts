import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { ConfirmationPort, SyncState, TournamentDbService, TournamentService, WizzardRegistry } from '../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../storage/testing';
import { buildTransactions } from './testing/engine-fixtures';
import { DELETE_ERROR_DIALOG, TournamentListActions } from './tournament-list-actions';
import { TournamentProcessorService } from './tournament-processor.service';
import { WizzardService } from './wizzard/wizzard.service';

const ID = 'zel:listActions01';
let navigate: ReturnType<typeof vi.fn>;
let confirm: ReturnType<typeof vi.fn>;
let actions: TournamentListActions;
let db: TournamentDbService;

beforeAll(loadTestEngine);
beforeEach(() => {
  freshIndexedDb();
  storageProviders();
  navigate = vi.fn(async () => true);
  confirm = vi.fn(async () => true);
  TestBed.configureTestingModule({
    providers: [
      { provide: Router, useValue: { url: '/', events: new Subject(), navigate, navigateByUrl: navigate } },
      { provide: ConfirmationPort, useValue: { confirm } },
      { provide: WizzardRegistry, useExisting: WizzardService },
    ],
  });
  actions = TestBed.inject(TournamentListActions);
  db = TestBed.inject(TournamentDbService);
});
afterEach(async () => {
  await TestBed.inject(TournamentService).destroy();
  await db.close();
});

describe('TournamentListActions', () => {
  it('opens a tournament whose id holds ":" as one address segment', async () => {
    await actions.openTournament({ _id: ID });
    expect(navigate).toHaveBeenCalledWith(['/', ID]);
  });

  it('creates a tournament and opens its settings, the challenger on the wizard page', async () => {
    await actions.newTournament();
    const service = TestBed.inject(TournamentService);
    expect(navigate).toHaveBeenLastCalledWith(`/${service.tournamentId}/settings`, { replaceUrl: true });
    await actions.createRavkChallenger();
    expect(navigate).toHaveBeenLastCalledWith(`/${service.tournamentId}/wizard/ravk-challenger/settings`, {
      replaceUrl: true,
    });
  });

  it('deletes a tournament: its row goes once the processor finds nothing left', async () => {
    TestBed.inject(TournamentProcessorService);
    const synced: string[] = [];
    TestBed.inject(SyncState).triggerFullTournamentSync$.subscribe((id) => synced.push(id));
    await db.saveTournament(ID, await buildTransactions(ID));
    await vi.waitFor(async () => expect(await db.getTournamentMeta(ID)).toBeDefined());
    await actions.onDelete({ _id: ID });
    expect(synced).toEqual([ID]);
    await vi.waitFor(async () => expect(await db.getTournamentMeta(ID)).toBeUndefined());
    expect(confirm).not.toHaveBeenCalled();
  });

  it('shows the delete error dialog with the error text', async () => {
    vi.spyOn(db, 'deleteAllTransactions').mockRejectedValueOnce(new Error('disk full'));
    await actions.onDelete({ _id: ID });
    expect(confirm).toHaveBeenCalledWith({ ...DELETE_ERROR_DIALOG, messageParams: { error: 'disk full' } });
  });
});
