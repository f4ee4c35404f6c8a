import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

// A style that reads a custom property nobody writes falls back to its second argument, which
// is usually a light-theme colour: white cards with the dark theme's light texts on them. Every
// property the app's styles read must be declared in a style sheet or written by the app.

const FOLDERS = ['app', 'features', 'players', 'shell', 'storage', 'ui-kit', 'styles'];
const TOP_FILES = ['styles.css', 'index.html'];
// Written at start from the edition's colours, one property per shade (the theme service).
const WRITTEN_BY_PREFIX = ['--theme-primary-', '--theme-secondary-'];

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { recursive: true, encoding: 'utf8' })
    .filter((name) => /\.(ts|css|scss|html)$/.test(name) && !name.endsWith('.test.ts'))
    .map((name) => join(folder, name));
}

function propertyNames(texts: readonly string[]): { read: Set<string>; written: Set<string> } {
  const read = new Set<string>();
  const written = new Set<string>();
  for (const text of texts) {
    for (const [, name] of text.matchAll(/var\(\s*(--[\w-]+)/g)) {
      if (!name.endsWith('-')) read.add(name); // `var(--modi-${colour})`: made up at run time
    }
    for (const [, name] of text.matchAll(/(--[\w-]*\w)\s*:/g)) written.add(name);
    for (const [, name] of text.matchAll(/['"`](--[\w-]*\w)['"`]/g)) written.add(name);
    for (const [, name] of text.matchAll(/style\.(--[\w-]*\w)/g)) written.add(name);
  }
  return { read, written };
}

describe('theme properties', () => {
  it('every custom property the styles read is declared or written by the app', () => {
    const texts = [...FOLDERS.flatMap(sourceFiles), ...TOP_FILES].map((path) => readFileSync(path, 'utf8'));
    const { read, written } = propertyNames(texts);
    expect(read.size).toBeGreaterThan(50);
    const missing = [...read].filter(
      (name) => !written.has(name) && !WRITTEN_BY_PREFIX.some((prefix) => name.startsWith(prefix)),
    );
    expect(missing).toEqual([]);
  });

  it('finds a property read but never written, and one written by a binding or in code', () => {
    const { read, written } = propertyNames([
      '.card { background: var(--background-card, #fff); color: var(--foreground-fg-default); }',
      ':root { --foreground-fg-default: #000; }',
      "host: { '[style.--row-height]': 'rowHeight()' }, el.style.setProperty('--long-match-alpha', '1')",
      'background: rgb(var(--modi-${colour}))',
    ]);
    expect([...read].sort()).toEqual(['--background-card', '--foreground-fg-default']);
    expect(written).toEqual(new Set(['--foreground-fg-default', '--row-height', '--long-match-alpha']));
  });
});
