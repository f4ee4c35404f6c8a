import { ErrorHandler } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppStateService, SyncState, TournamentDbService, type StoredTransaction } from '../../../storage';
import { chain, freshIndexedDb, loadTestEngine, storageProviders, tx } from '../../../storage/testing';
import { provideKitTesting } from '../../../ui-kit/testing';
import { ConflictResulutionDialogComponent } from './conflict-resulution-dialog.component';
import { BRANCH_HAS_MULTIPLE_CHILDREN, BRANCH_NOT_FROM_ZERO } from './timeline-layout';

const T = 'zel:conflictDialog1';
let db: TournamentDbService;
let close: ReturnType<typeof vi.fn>;
let handleError: ReturnType<typeof vi.fn>;
let syncs: string[];

/** 0-1-2-3a-4a stored here; 3b from machine B. */
async function forked(): Promise<void> {
  await db.saveTournament(T, [...chain(T, 3), tx(T, 3, 'a3', 'i2'), tx(T, 4, 'a4', 'a3')]);
  await db.saveAllTransactionsFromSync([
    {
      ...tx(T, 3, 'b3', 'i2'),
      _rev: '1-' + 'c'.repeat(64),
      sync: { timestamp: 1, deleted: 0, userId: 'u', machineId: 'B' },
    } as StoredTransaction,
  ]);
}

beforeAll(loadTestEngine);
beforeEach(() => {
  freshIndexedDb();
  storageProviders();
  close = vi.fn();
  handleError = vi.fn();
  TestBed.configureTestingModule({
    providers: [
      provideKitTesting(),
      { provide: MatDialogRef, useValue: { close } },
      { provide: MAT_DIALOG_DATA, useValue: { tournamentId: T } },
      { provide: ErrorHandler, useValue: { handleError } },
    ],
  });
  TestBed.inject(AppStateService).markApplicationReady();
  db = TestBed.inject(TournamentDbService);
  syncs = [];
  TestBed.inject(SyncState).triggerFullTournamentSync$.subscribe((id) => syncs.push(id));
});
afterEach(async () => {
  await db.close();
  TestBed.resetTestingModule();
});

async function settle(fixture: { detectChanges(): void; whenStable(): Promise<unknown> }): Promise<void> {
  fixture.detectChanges();
  await fixture.whenStable();
}

async function open() {
  const fixture = TestBed.createComponent(ConflictResulutionDialogComponent);
  for (let i = 0; i < 20 && fixture.componentInstance.transactions().length === 0; i++) {
    await new Promise((r) => setTimeout(r, 10));
  }
  await settle(fixture);
  const element = fixture.nativeElement as HTMLElement;
  const node = (id: string) => element.querySelector<SVGGElement>(`g.node[data-internal-id="${id}"]`)!;
  const resolveButton = () => element.querySelector<HTMLButtonElement>('[data-testid="conflict-resolve"] button')!;
  return { fixture, element, node, resolveButton };
}

const click = (target: Element) => target.dispatchEvent(new MouseEvent('click', { bubbles: true }));

describe('ConflictResulutionDialogComponent', () => {
  it('resolves with exactly the chosen path and asks for a full synchronisation', async () => {
    await forked();
    const { fixture, node, resolveButton } = await open();
    expect(resolveButton().disabled).toBe(true);
    click(node('b3'));
    await settle(fixture);
    expect(fixture.componentInstance.path()).toEqual(['i0', 'i1', 'i2', 'b3']);
    expect(resolveButton().disabled).toBe(false);
    await fixture.componentInstance.resolve();
    const [[result]] = close.mock.calls;
    expect(result.action).toBe('resolved');
    expect(result.transactions.map((row: StoredTransaction) => row.internalId).sort()).toEqual([
      'b3',
      'i0',
      'i1',
      'i2',
    ]);
    expect((await db.getTransactions(T)).map((row) => row.internalId).sort()).toEqual(['b3', 'i0', 'i1', 'i2']);
    expect(syncs).toEqual([T]);
  });

  it('selects nothing for a node above the fork and keeps Resolve disabled', async () => {
    await forked();
    const { fixture, element, node, resolveButton } = await open();
    click(node('i1'));
    await settle(fixture);
    expect(handleError).toHaveBeenCalledWith(new Error(BRANCH_HAS_MULTIPLE_CHILDREN));
    expect(element.querySelectorAll('g.node.selected')).toHaveLength(0);
    expect(resolveButton().disabled).toBe(true);
  });

  it('refuses a path in a log without transaction 0', async () => {
    await db.saveTournament(T, chain(T, 4).slice(1));
    const { fixture, element, node, resolveButton } = await open();
    click(node('i3'));
    await settle(fixture);
    expect(handleError).toHaveBeenCalledWith(new Error(BRANCH_NOT_FROM_ZERO));
    expect(element.querySelectorAll('g.node.selected')).toHaveLength(0);
    expect(resolveButton().disabled).toBe(true);
  });

  it('clears the selection on a click beside the nodes and closes with cancel', async () => {
    await forked();
    const { fixture, element, node, resolveButton } = await open();
    click(node('a3'));
    await settle(fixture);
    expect(element.querySelectorAll('g.node.selected')).toHaveLength(5);
    click(element.querySelector('svg')!);
    await settle(fixture);
    expect(element.querySelectorAll('g.node.selected')).toHaveLength(0);
    expect(resolveButton().disabled).toBe(true);
    click(element.querySelector('[data-testid="conflict-cancel"] button')!);
    expect(close).toHaveBeenCalledWith({ action: 'cancel' });
  });
});
