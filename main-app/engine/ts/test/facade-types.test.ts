import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { afterAll, describe, expect, it } from 'vitest';

// The declarations the build publishes for the web app (dist/types, written by build-facade).
const engineDir = fileURLToPath(new URL('../..', import.meta.url));
const typesDir = join(engineDir, 'dist', 'types');
const work = mkdtempSync(join(tmpdir(), 'zel-facade-types-'));

afterAll(() => rmSync(work, { recursive: true, force: true }));

function declarationFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory()
      ? declarationFiles(join(dir, entry.name))
      : entry.name.endsWith('.d.ts')
        ? [join(dir, entry.name)]
        : [],
  );
}

describe('the published facade types', () => {
  it('compile a page that uses every interface, and refuse its wrong calls', () => {
    const config = {
      compilerOptions: {
        strict: true,
        noEmit: true,
        skipLibCheck: true,
        target: 'ES2022',
        module: 'preserve',
        moduleResolution: 'bundler',
        lib: ['ES2022', 'dom'],
        types: [],
        baseUrl: engineDir,
        paths: { '@zel/engine': [join(typesDir, 'index.d.ts')] },
      },
      files: [join(engineDir, 'ts', 'test', 'types', 'facade-usage.ts')],
    };
    writeFileSync(join(work, 'tsconfig.json'), JSON.stringify(config));
    const tsc = createRequire(import.meta.url).resolve('typescript/lib/tsc.js');
    const run = spawnSync(process.execPath, [tsc, '-p', join(work, 'tsconfig.json')], { encoding: 'utf8' });
    expect(run.stdout + run.stderr).toBe('');
    expect(run.status).toBe(0);
  }, 120_000);

  it('name no `any`', () => {
    const offending = declarationFiles(typesDir).flatMap((file) =>
      readFileSync(file, 'utf8')
        .split('\n')
        .filter((line) => /\bany\b/.test(line.replace(/\/\/.*|\/\*.*?\*\/|^\s*\*.*$/g, '')))
        .map((line) => `${file.slice(typesDir.length + 1)}: ${line.trim()}`),
    );
    expect(offending).toEqual([]);
  });
});
