import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import ts from 'typescript';
import { describe, expect, it } from 'vitest';

import { engineCommandList } from '../../dist/index.mjs';

// The facade's method signatures as written in its interfaces (names and parameter names in order).
function interfaceMethods(file: string, name: string): Map<string, string[]> {
  const path = fileURLToPath(new URL(`../src/${file}`, import.meta.url));
  const source = ts.createSourceFile(path, readFileSync(path, 'utf8'), ts.ScriptTarget.ES2022, true);
  const methods = new Map<string, string[]>();
  source.forEachChild((node) => {
    if (!ts.isInterfaceDeclaration(node) || node.name.text !== name) return;
    for (const member of node.members)
      if (ts.isMethodSignature(member))
        methods.set(
          member.name.getText(source),
          member.parameters.map((p) => p.name.getText(source)),
        );
  });
  return methods;
}

// The engine's declarations of the commands `<prefix>.<method>` (argument names in order).
function declared(prefix: string, except: string[] = []): Map<string, string[]> {
  const out = new Map<string, string[]>();
  for (const command of engineCommandList()) {
    if (!command.name.startsWith(`${prefix}.`)) continue;
    const method = command.name.slice(prefix.length + 1);
    if (except.includes(method)) continue;
    out.set(
      method,
      (command.args ?? []).map((arg) => arg.name),
    );
  }
  return out;
}

describe('the facade interfaces and the engine declarations', () => {
  it.each([
    ['reader-queries.ts', 'TournamentReaderQueries', 'reader', []],
    ['writer-operations.ts', 'TournamentWriterOperations', 'writer', []],
    ['manager.ts', 'TournamentManagerOperations', 'tournamentManager', ['buildDefaultStageOptions', 'notSetBucket']],
  ])('%s %s names every %s command with its arguments in order', (file, name, prefix, except) => {
    const written = interfaceMethods(file, name);
    const engine = declared(prefix, except);
    expect([...written.keys()].sort()).toEqual([...engine.keys()].sort());
    for (const [method, params] of written) expect(params, method).toEqual(engine.get(method));
  });

  it('finds a declaration for every engine command', () => {
    expect(
      engineCommandList()
        .filter((command) => !command.args)
        .map((command) => command.name),
    ).toEqual([]);
  });
});
