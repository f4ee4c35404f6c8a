// The built app's symbol font is cut down to the icons the app names: every icon its sources
// name is a ligature of the font the build wrote, icons it never names are not.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

// @ts-expect-error plain ES module without types
import { ICON_SOURCE_ROOTS, candidateWords, fontIconNames, openFont, usedIconNames } from '../scripts/icon-font.mjs';

const MEDIA = join(import.meta.dirname, '..', 'dist', 'browser', 'media');

interface OpenFont {
  glyph(text: string): number | undefined;
  close(): void;
}

describe('the icon font of the built app', () => {
  let font: OpenFont;
  let used: string[];

  beforeAll(async () => {
    used = (await usedIconNames()) as string[];
    const files = readdirSync(MEDIA).filter((f) => /^material-symbols-rounded.*\.woff2$/.test(f));
    expect(files).toHaveLength(1);
    font = (await openFont(readFileSync(join(MEDIA, files[0])))) as OpenFont;
  });
  afterAll(() => font?.close());

  it("reads every folder of the app's sources", () => {
    const app = JSON.parse(readFileSync(join(import.meta.dirname, '..', 'tsconfig.app.json'), 'utf8')) as {
      include: string[];
    };
    // the engine's facade names no icons
    const folders = app.include.map((glob) => glob.split('/')[0]).filter((folder) => folder !== 'engine');
    const roots = (ICON_SOURCE_ROOTS as string[]).map((root) => root.split(/[\\/]/).pop());
    expect(folders.filter((folder) => !roots.includes(folder))).toEqual([]);
  });

  it('holds every icon the sources name', () => {
    expect(used.length).toBeGreaterThan(50);
    expect(used).toEqual(
      expect.arrayContaining(['downloading', 'published_with_changes', 'expand_more', 'warning', 'keyboard_return']),
    );
    expect(used.filter((name) => font.glyph(name) === undefined)).toEqual([]);
  });

  it('leaves out the icons no source names, also those spelt with letters it keeps', () => {
    const letters = new Set(used.join(''));
    const unused = [...(fontIconNames() as Set<string>)].filter(
      (name) => !used.includes(name) && [...name].every((c) => letters.has(c)),
    );
    expect(unused.length).toBeGreaterThan(1000);
    // A few names are other names of a kept picture (the font writes both as one glyph).
    const kept = new Set(used.map((name) => font.glyph(name)));
    const others = unused.filter((name) => font.glyph(name) !== undefined);
    expect(others.filter((name) => !kept.has(font.glyph(name)))).toEqual([]);
    expect(others.length).toBeLessThan(used.length / 4);
  });

  it.each([
    [`<zel-icon icon="print" />`, ['print']],
    [`[icon]="open() ? 'expand_more' : 'chevron_right'"`, ['expand_more', 'chevron_right']],
    [`<span class="material-icons">\n  home\n</span>`, ['home']],
    [`{ icon: "groups", label: 'Teams' }`, ['groups']],
    ['const title = `search`; search(home); // settings', ['search']],
  ])('finds the names in %j', (text, names) => {
    expect([...(candidateWords(text) as Set<string>)]).toEqual(names);
  });
});
