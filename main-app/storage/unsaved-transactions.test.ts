import { afterEach, describe, expect, it } from 'vitest';

import type { Transaction } from '@zel/engine';

import { UNSAVED_TRANSACTIONS_KEY, UnsavedTransactions } from './unsaved-transactions';

const t = (tournamentId: string, number: number) =>
  ({ tournamentId, number, _id: `${tournamentId}:${number}`, changes: [] }) as unknown as Transaction;

afterEach(() => localStorage.clear());

describe('UnsavedTransactions', () => {
  it('keeps transactions per user and tournament and mirrors them to local storage', () => {
    const pending = new UnsavedTransactions(localStorage);
    pending.add('u1', 'A', [t('A', 1)]);
    pending.add('u2', 'A', [t('A', 2)]);
    pending.add('u1', 'B', [t('B', 3)]);
    pending.add('u1', 'A', [t('A', 1), t('A', 4)]);
    expect(pending.get('u1', 'A').map((x) => x.number)).toEqual([1, 4]);
    const restarted = new UnsavedTransactions(localStorage);
    expect(restarted.get('u2', 'A').map((x) => x.number)).toEqual([2]);
    expect(restarted.get('u1', 'B').map((x) => x.number)).toEqual([3]);
  });

  it('keeps taken transactions mirrored until their save settles', () => {
    const pending = new UnsavedTransactions(localStorage);
    pending.add('u1', 'A', [t('A', 1)]);
    const taken = pending.take('u1', 'A');
    expect(taken.transactions.map((x) => x.number)).toEqual([1]);
    expect(pending.get('u1', 'A')).toEqual([]);
    // A crash now would find them again.
    expect(new UnsavedTransactions(localStorage).get('u1', 'A').map((x) => x.number)).toEqual([1]);
    taken.settle();
    expect(localStorage.getItem(UNSAVED_TRANSACTIONS_KEY)).toBeNull();
  });

  it.each([
    ['not json {'],
    ['{"a":1}'],
    ['[{"userId":"u","tournamentId":"A","transactions":[{"_id":"x","tournamentId":"B"}]}]'],
  ])('replaces an unreadable stored value %s instead of failing', (text) => {
    localStorage.setItem(UNSAVED_TRANSACTIONS_KEY, text);
    const pending = new UnsavedTransactions(localStorage);
    expect(pending.all()).toEqual([]);
    expect(localStorage.getItem(UNSAVED_TRANSACTIONS_KEY)).toBeNull();
    pending.add('u', 'A', [t('A', 0)]);
    expect(new UnsavedTransactions(localStorage).all()).toHaveLength(1);
  });
});
