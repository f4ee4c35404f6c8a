import { describe, expect, it } from 'vitest';

import { RecordHasher, sha1Hex, sha256Hex } from '../../dist/index.mjs';

describe('RecordHasher', () => {
  const record = { _id: 'g_e', order: 2, points: 1.5, ratio: 1.0, name: 'Jürgen “J” 😀', tags: ['a\n', null, true] };

  it('hashes the JSON text of the record', () => {
    expect(RecordHasher.hashObject(record)).toBe('2e145a5dc4cd3c0a4f9969d3459ba44b0483f649');
  });

  it('leaves the hash field out and follows the field order', () => {
    expect(RecordHasher.hashObject({ ...record, hash: 'old' })).toBe(RecordHasher.hashObject(record));
    const { order, ...rest } = record;
    expect(RecordHasher.hashObject({ order, ...rest })).toBe('e0df9dc4e09e4ff8bb1788e95825e89c4b5e7f3e');
  });

  it('assigns the hash in place and uses a serializer when given', () => {
    const copy: { a: number; hash?: string } = { a: 1 };
    expect(RecordHasher.assignHash(copy)).toBe(copy);
    expect(copy.hash).toBe(RecordHasher.hashString('{"a":1}'));
    expect(RecordHasher.hashObject(copy, () => 'abc')).toBe('a9993e364706816aba3e25717850c26c9cd0d89d');
  });

  it('feeds characters up to U+00FF as one byte', () => {
    expect(RecordHasher.hashString('é')).toBe('1599e9fa41ec68c80230491902786bee889f5bcb');
  });
});

describe('digests', () => {
  it('give the FIPS values for "abc"', () => {
    expect(sha1Hex('abc')).toBe('a9993e364706816aba3e25717850c26c9cd0d89d');
    expect(sha256Hex('abc')).toBe('ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad');
  });
});
