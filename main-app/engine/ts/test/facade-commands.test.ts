import { describe, expect, it } from 'vitest';

import { engineCommandList, facadeEngineCommands } from '../../dist/index.mjs';

describe('the facade and the engine command registry', () => {
  it('gives every engine command exactly one facade entry and every facade entry a command', () => {
    const registry = engineCommandList().map((command) => command.name);
    const declared = new Map<string, number>();
    for (const name of facadeEngineCommands()) declared.set(name, (declared.get(name) ?? 0) + 1);
    expect([...declared].filter(([, times]) => times > 1).map(([name]) => name)).toEqual([]);
    expect(registry.filter((name) => !declared.has(name))).toEqual([]);
    expect([...declared.keys()].filter((name) => !registry.includes(name))).toEqual([]);
  });
});
