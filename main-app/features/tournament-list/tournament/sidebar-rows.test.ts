import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

import { routeKey, sidebarRows } from './sidebar-rows';

const icons = (state: string, isPublic = false, route = '') =>
  sidebarRows(state, isPublic, route).map((row) => (row.separator ? '|' : row.icon));

describe('tournament sidebar', () => {
  it.each([
    ['planned', false, ['foosball', 'tv', 'settings']],
    ['check-in', false, ['add-player', 'foosball', 'tv', 'settings']],
    ['pre-registration', true, ['add-player', 'foosball', 'chat', 'tv', 'settings']],
    ['ready', false, ['star', 'emoji_events', '|', 'add-player', 'foosball', 'tv', 'settings']],
    ['running', true, ['star', 'emoji_events', '|', 'add-player', 'foosball', 'chat', 'tv', 'settings']],
    ['finished', false, ['star', 'emoji_events', '|', 'add-player', 'foosball', 'tv', 'settings']],
    ['cancelled', true, ['star', 'emoji_events', '|', 'add-player', 'foosball', 'chat', 'tv', 'settings']],
  ])('a %s tournament (shared %s) shows %j', (state, isPublic, expected) => {
    expect(icons(state, isPublic)).toEqual(expected);
  });

  it.each([
    ['active', 'star'],
    ['main', 'emoji_events'],
    ['check-in', 'add-player'],
    ['pre-registration', 'add-player'],
    ['courts', 'foosball'],
    ['messages', 'chat'],
    ['displays', 'tv'],
    ['settings', 'settings'],
    ['edit-groups', undefined],
  ])('on the page %s the active entry is %s', (route, icon) => {
    const active = sidebarRows('running', true, route).filter((row) => row.active);
    expect(active.map((row) => row.icon)).toEqual(icon ? [icon] : []);
  });

  it('runs the frame operation of each entry; the separator runs none', () => {
    expect(sidebarRows('running', true, '').map((row) => row.action ?? null)).toEqual([
      'navigateActiveMatches',
      'navigateTournament',
      null,
      'navigateCheckIn',
      'navigateCourts',
      'navigateMessages',
      'navigateScreens',
      'navigateSettings',
    ]);
  });

  it.each([
    ['info', 'settings'],
    ['expert', 'settings'],
    ['settings', 'settings'],
    ['check-in', 'check-in'],
    [undefined, ''],
  ])('the page key of %s is %s', (segment, key) => {
    expect(routeKey(segment)).toBe(key);
  });
});

describe('tournament sidebar names', () => {
  const shared = (lang: string) =>
    JSON.parse(readFileSync(`../i18n/shared/${lang}.json`, 'utf8')) as Record<string, string>;

  it('gives every icon a tooltip and accessible name with a text in all five languages', () => {
    const rows = sidebarRows('running', true, '').filter((row) => !row.separator);
    const labels = rows.map((row) => row.label);
    expect(new Set(labels).size).toBe(rows.length);
    for (const lang of ['en', 'de', 'nl', 'it', 'da']) {
      const texts = shared(lang);
      for (const label of labels) expect(texts[label!]?.trim(), `${lang} ${label}`).toBeTruthy();
    }
  });
});
