import { FormControl, FormGroup } from '@angular/forms';
import { beforeAll, describe, expect, it } from 'vitest';

import { loadTestEngine } from '../../../storage/testing';
import { TagManager, type LocalDBPlayer } from '../../../players';
import { IntermediateTagManager, playerFromForm, playerNameValidator, type PlayerFormValue } from './player-form';

beforeAll(loadTestEngine);

const empty: PlayerFormValue = {
  firstName: '',
  lastName: '',
  nickName: '',
  chineseName: '',
  rating: 0,
  member: false,
  memberId: '',
  comment: '',
};
const player: LocalDBPlayer = {
  _id: 'player-ab12',
  firstName: 'Old',
  lastName: 'Name',
  rating: 3,
  member: true,
  memberId: 'M1',
  comment: 'old',
  tags: [],
  categories: ['men'],
  refs: [{ _id: 'R1', source: 'fed' }],
  source: 'local',
};

describe('player name rule', () => {
  it.each([
    [{}, { noName: true }],
    [{ firstName: '   ' }, { noName: true }],
    [{ nickName: 'Ace' }, null],
    [{ chineseName: '张伟' }, null],
    [{ lastName: 'Berg' }, null],
  ])('%j gives %j', (names, errors) => {
    const group = new FormGroup(
      Object.fromEntries(Object.entries({ ...empty, ...names }).map(([k, v]) => [k, new FormControl(v)])),
    );
    expect(playerNameValidator(group)).toEqual(errors);
  });

  it('counts a disabled (linked) name', () => {
    const group = new FormGroup({
      firstName: new FormControl({ value: 'Anna', disabled: true }),
      lastName: new FormControl(''),
    });
    expect(playerNameValidator(group)).toBeNull();
  });
});

describe('playerFromForm', () => {
  it('removes empty fields, rating 0 and member false, and keeps the rest of the record', () => {
    const saved = playerFromForm(player, { ...empty, nickName: ' Ace ' }, [], []);
    expect(saved).toEqual({
      _id: 'player-ab12',
      nickName: 'Ace',
      tags: [],
      categories: ['men'],
      refs: [],
      source: 'local',
    });
  });

  it('sets every filled field, the tags and the links', () => {
    const tag = { _id: 'zel:t', name: 'juniors', color: 'red' as const };
    const saved = playerFromForm(
      player,
      { ...empty, firstName: 'Anna', lastName: 'Berg', rating: 4.5, member: true, memberId: 'M9', comment: 'a\nb' },
      [tag],
      [{ _id: 'R2', source: 'fed' }],
    );
    expect(saved).toMatchObject({
      firstName: 'Anna',
      lastName: 'Berg',
      rating: 4.5,
      member: true,
      memberId: 'M9',
      comment: 'a\nb',
      tags: [tag],
      refs: [{ _id: 'R2', source: 'fed' }],
    });
  });
});

describe('IntermediateTagManager', () => {
  const registryWith = () => {
    const registry = new TagManager();
    registry.collectTags(
      [
        { tags: [{ _id: 'zel:j', name: 'juniors', color: 'lila' }] },
        {
          tags: [
            { _id: 'zel:j', name: 'juniors', color: 'lila' },
            { _id: 'zel:s', name: 'seniors', color: 'turquise' },
          ],
        },
      ],
      true,
    );
    return registry;
  };

  it('finds a known tag by its trimmed, lower-cased name and makes new tags lower case', () => {
    const registry = registryWith();
    const copy = new IntermediateTagManager(registry, []);
    expect(copy.newTag('  Juniors ')._id).toBe('zel:j');
    const fresh = copy.newTag(' Masters ');
    expect(fresh).toMatchObject({ name: 'masters', color: 'red' });
    expect(copy.currentTags()).toEqual([fresh]);
    expect(registry.allTags().map((t) => t.name)).toEqual(['juniors', 'seniors']);
  });

  it('leaves the registry unchanged for a tag typed and removed before saving', () => {
    const registry = registryWith();
    const copy = new IntermediateTagManager(registry, []);
    const typed = copy.newTag('temp');
    copy.removeTag(typed._id);
    copy.commit();
    expect(registry.allTags().map((t) => t.name)).toEqual(['juniors', 'seniors']);
  });

  it('commits removed, added and new tags to the registry on save', () => {
    const registry = registryWith();
    const juniors = registry.allTags()[0];
    const copy = new IntermediateTagManager(registry, [juniors]);
    copy.removeTag('zel:j');
    copy.addTag('zel:s');
    const fresh = copy.newTag('masters');
    expect(registry.referenceCount('zel:s')).toBe(1);
    copy.commit();
    expect(registry.referenceCount('zel:j')).toBe(1);
    expect(registry.referenceCount('zel:s')).toBe(2);
    expect(registry.referenceCount(fresh._id)).toBe(1);
    expect(() => copy.addTag('zel:unknown')).toThrow('Tag not found');
  });

  it('goes back to the player’s tags on reset', () => {
    const registry = registryWith();
    const copy = new IntermediateTagManager(registry, [registry.allTags()[0]]);
    copy.newTag('masters');
    copy.removeTag('zel:j');
    copy.reset();
    expect(copy.currentTags().map((t) => t._id)).toEqual(['zel:j']);
    expect(copy.allTags().map((t) => t.name)).toEqual(['juniors', 'seniors']);
  });
});
