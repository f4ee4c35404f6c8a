import { afterEach, describe, expect, it } from 'vitest';

import { SportService, resolveConfigurationId } from './sport.service';

describe('resolveConfigurationId', () => {
  const table = { 'boulvia.example': 'petanque', 'ravk.example': 'ravk' };
  it.each([
    ['the bridge names an id', 'petanque', 'ravk.example', 'petanque'],
    ['an empty bridge id falls through to the host table', '', 'ravk.example', 'ravk'],
    ['a bridge id that is no string counts as absent', 42, 'boulvia.example', 'petanque'],
    ['no bridge: the host table', undefined, 'boulvia.example', 'petanque'],
    ['an unknown host: the default', undefined, 'localhost', 'table_soccer'],
    ['an empty bridge id and an unknown host: the default', '', 'localhost', 'table_soccer'],
    ['inherited object keys are no hosts', undefined, 'constructor', 'table_soccer'],
  ])('%s', (_name, bridge, host, id) => {
    expect(resolveConfigurationId(bridge, host, table)).toBe(id);
  });
});

describe('SportService.value', () => {
  afterEach(() => {
    delete (window as { __ZEL_DESKTOP__?: unknown }).__ZEL_DESKTOP__;
  });

  it('reads the bridge afresh on every call', () => {
    const service = new SportService();
    expect(service.value).toBe('table_soccer');
    window.__ZEL_DESKTOP__ = Object.freeze({ sport: 'petanque', updates: false });
    expect(service.value).toBe('petanque');
    window.__ZEL_DESKTOP__ = Object.freeze({ sport: '', updates: false });
    expect(service.value).toBe('table_soccer');
  });
});
