import { describe, expect, it } from 'vitest';

// The built Node entry, exactly as scripts import it.
import { EngineError, engineCall, newId, teamId } from '../../dist/index.mjs';

describe('newId', () => {
  it('gives "zel:" followed by 13 characters of 0-9A-Za-z, all different', () => {
    const ids = Array.from({ length: 200 }, () => newId());
    for (const id of ids) expect(id).toMatch(/^zel:[0-9A-Za-z]{13}$/);
    expect(new Set(ids).size).toBe(ids.length);
  });
});

describe('teamId', () => {
  it.each([
    [['b', 'a'], 'a_b'],
    [[null, 'a'], 'a_<null>'],
    [['only'], 'only'],
    [['c', undefined, 'a'], 'a_c_<null>'],
  ])('%j gives %s', (members, expected) => {
    expect(teamId(members)).toBe(expected);
  });

  it('gives a single entry id back unchanged', () => {
    expect(teamId('e1')).toBe('e1');
    expect(teamId('b_a')).toBe('b_a');
  });
});

describe('engineCall', () => {
  it('raises engine failures as errors with the engine text', () => {
    let caught: unknown;
    try {
      engineCall('nope.nothing');
    } catch (e) {
      caught = e;
    }
    expect(caught).toBeInstanceOf(EngineError);
    expect((caught as EngineError).message).toBe('Unknown engine command: nope.nothing');
    expect((caught as EngineError).name).toBe('Error');
  });
});
