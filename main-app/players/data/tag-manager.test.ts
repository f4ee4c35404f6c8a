import { TestBed } from '@angular/core/testing';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import type { PlayerTag, TagColor } from './player-records';
import { TagManager } from './tag-manager';
import { loadTestEngine } from '../testing/memory-db';

beforeAll(loadTestEngine);

let tags: TagManager;
beforeEach(() => {
  TestBed.resetTestingModule();
  tags = TestBed.inject(TagManager);
});

const tag = (id: string, name: string, color: TagColor): PlayerTag => ({ _id: id, name, color });

describe('TagManager', () => {
  it('gives the least used colour, ties to the earlier one', () => {
    tags.collectTags([
      { tags: [tag('t1', 'a', 'lila'), tag('t2', 'b', 'turquise')] },
      { tags: [tag('t1', 'a', 'lila'), tag('t3', 'c', 'lila')] },
    ]);
    expect(tags.getNextColor()).toBe('red');
    expect(tags.referenceCount('t1')).toBe(2);
    expect(tags.allTags().map((t) => t._id)).toEqual(['t1', 't2', 't3']);
  });

  it('finds an existing tag by its trimmed, lower-cased name', () => {
    tags.collectTags([{ tags: [tag('t1', 'juniors', 'lila')] }]);
    expect(tags.newTag('  Juniors ')).toEqual(tag('t1', 'juniors', 'lila'));
    const fresh = tags.newTag(' Seniors');
    expect(fresh).toMatchObject({ name: 'seniors', color: 'turquise' });
    expect(fresh._id).toMatch(/^zel:/);
    expect(tags.referenceCount(fresh._id)).toBe(1);
  });

  it('drops a tag and frees its colour at the last reference', () => {
    tags.collectTags([{ tags: [tag('t1', 'a', 'lila')] }, { tags: [tag('t1', 'a', 'lila')] }]);
    tags.removeTag('t1');
    expect(tags.allTags()).toHaveLength(1);
    expect(tags.getNextColor()).toBe('turquise');
    tags.removeTag('t1');
    expect(tags.allTags()).toEqual([]);
    expect(tags.getNextColor()).toBe('lila');
  });

  it('counts added and imported tags; an unknown id fails to add and is reported on removal', () => {
    tags.importTag(tag('t9', 'x', 'red'));
    tags.importTag(tag('t9', 'x', 'red'));
    tags.addTag('t9');
    expect(tags.referenceCount('t9')).toBe(2);
    expect(() => tags.addTag('nope')).toThrow('Tag not found');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    tags.removeTag('nope');
    expect(warn).toHaveBeenCalledWith('Tag not found', 'nope');
  });

  it('starts from nothing on reset', () => {
    tags.collectTags([{ tags: [tag('t1', 'a', 'lila')] }]);
    tags.collectTags([{ tags: [tag('t2', 'b', 'turquise')] }], true);
    expect(tags.allTags().map((t) => t._id)).toEqual(['t2']);
    expect(tags.referenceCount('t1')).toBe(0);
    expect(tags.getNextColor()).toBe('lila');
  });
});
