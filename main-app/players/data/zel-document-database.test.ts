import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger } from '@zel/engine';

import { MemoryDatabaseFactory } from '../testing/memory-db';
import { ZelDocumentDatabase } from './zel-document-database';

let db: ZelDocumentDatabase;

beforeEach(() => {
  db = new MemoryDatabaseFactory().open('docs');
});

afterEach(async () => {
  vi.restoreAllMocks();
  await db.close();
});

const conflict = () => Object.assign(new Error('Document update conflict'), { status: 409, name: 'conflict' });

describe('convertUserNameToHex', () => {
  it.each([
    ['ab-1', '61622d31'],
    ['', ''],
    ['A', '41'],
    ['\n', 'a'],
    ['é', 'e9'],
    ['9d1e5c3a-0b7f', '39643165356333612d30623766'],
  ])('%j → %j', (name, hex) => expect(ZelDocumentDatabase.convertUserNameToHex(name)).toBe(hex));
});

describe('isDocumentDbError', () => {
  it.each([
    [{ status: 404, name: 'not_found' }, true],
    [{ status: 409 }, true],
    [{ status: '' }, false],
    [{ name: 'conflict' }, false],
    [new Error('x'), false],
    [null, false],
    ['404', false],
  ])('%j → %s', (value, expected) => expect(ZelDocumentDatabase.isDocumentDbError(value)).toBe(expected));
});

describe('upsert', () => {
  it('creates a document and replaces it without a revision given', async () => {
    await db.upsert('doc', { value: 1 });
    await db.upsert('doc', { value: 2, _id: 'other' });
    const stored = await db.get('doc');
    expect(stored['value']).toBe(2);
    expect(stored._rev).toMatch(/^2-/);
    await expect(db.get('other')).rejects.toMatchObject({ status: 404 });
  });

  it('retries a write with a stale revision against the fresh one: the last writer wins', async () => {
    const first = await db.upsert('doc', { value: 1 });
    await db.upsert('doc', { value: 2 });
    const warn = vi.spyOn(AppLogger.get('ZelDocumentDatabase'), 'warn');
    await db.upsert('doc', { value: 3, _rev: first.rev });
    expect((await db.get('doc'))['value']).toBe(3);
    expect(warn).toHaveBeenCalledWith('Document write conflict, retrying', 'doc', 0);
  });

  it.each([
    [3, 'succeeds on the fourth write', true],
    [4, 'fails with the store error after the fourth write', false],
  ])('with %i conflicts in a row it %s', async (conflicts, _what, succeeds) => {
    const put = db.db.put.bind(db.db);
    let failures = 0;
    const spy = vi.spyOn(db.db, 'put').mockImplementation(async (...args) => {
      if (failures < conflicts) {
        failures += 1;
        throw conflict();
      }
      return put(...args);
    });
    const result = db.upsert('doc', { value: 1 });
    if (succeeds) {
      await result;
      expect((await db.get('doc'))['value']).toBe(1);
    } else {
      await expect(result).rejects.toMatchObject({ status: 409, name: 'conflict' });
    }
    expect(spy).toHaveBeenCalledTimes(4);
  });

  it('passes other write failures on at once', async () => {
    const spy = vi.spyOn(db.db, 'put').mockRejectedValue(Object.assign(new Error('Forbidden'), { status: 403 }));
    await expect(db.upsert('doc', {})).rejects.toMatchObject({ status: 403 });
    expect(spy).toHaveBeenCalledTimes(1);
  });
});

describe('removeById', () => {
  it('deletes the current revision; a missing document is no failure', async () => {
    await db.upsert('doc', { value: 1 });
    await db.upsert('doc', { value: 2 });
    await db.removeById('doc');
    await expect(db.get('doc')).rejects.toMatchObject({ status: 404 });
    await expect(db.removeById('doc')).resolves.toBeUndefined();
    await expect(db.removeById('never')).resolves.toBeUndefined();
  });
});

describe('allDocsWithPrefix', () => {
  it('lists the ids from the prefix up to the prefix and U+FFFF, in id order', async () => {
    for (const id of [
      'player',
      'player-',
      'player-B',
      'player-A',
      'player-\uffef',
      'playerx',
      'plaz',
      'zel-user-settings',
    ])
      await db.upsert(id, { v: id });
    const ids = (await db.allDocsWithPrefix('player-')).map((d) => d._id);
    expect(ids).toEqual(['player-', 'player-A', 'player-B', 'player-\uffef']);
  });

  it('lists conflicting revisions when asked', async () => {
    await db.db.bulkDocs(
      [
        { _id: 'player-AAAA', _rev: '1-aaa', v: 1 },
        { _id: 'player-AAAA', _rev: '1-bbb', v: 2 },
      ],
      { new_edits: false },
    );
    const [plain] = await db.allDocsWithPrefix('player-');
    const [withConflicts] = await db.allDocsWithPrefix('player-', { conflicts: true });
    expect(plain._conflicts).toBeUndefined();
    expect(withConflicts._rev).toBe('1-bbb');
    expect(withConflicts._conflicts).toEqual(['1-aaa']);
  });
});
