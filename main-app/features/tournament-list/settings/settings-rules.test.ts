import { describe, expect, it } from 'vitest';

import type { EntryTypeOption } from '../setup/entry-type-options';
import { byeChoice, selectedEntryTypeRow, setsLabel } from './discipline-options.component';
import { chosenTournamentName } from './tournament-name-dialog.component';
import { settingsNavItems } from './tournament-settings.component';

// The rules the settings pages apply between what the form stores and what they show.
describe('settings pages', () => {
  it.each([
    [true, ['./info', './settings', './expert']],
    [false, ['./info', './settings']],
  ])('a user with qvr %s sees the navigation items %j', (qvr, links) => {
    const items = settingsNavItems(qvr);
    expect(items.filter((item) => !item.hidden).map((item) => item.link)).toEqual(links);
    expect(items.map((item) => item.label)).toEqual([
      'TOURNAMENT_SETUP-NAV-COMMON_INFO',
      'TOURNAMENT_SETUP-NAV-TOURNAMENT_SETTINGS',
      'TOURNAMENT_SETUP-NAV-TOURNAMENT_EXPERT_SETTINGS',
    ]);
  });

  it.each([
    [false, false, 'none'],
    [true, false, 'rating'],
    [false, true, 'prevent'],
    [true, true, 'prevent'],
  ] as const)('byeRating %s and preventByes %s show the bye choice %s', (byeRating, preventByes, choice) => {
    expect(byeChoice(byeRating, preventByes)).toBe(choice);
  });

  it.each([
    [1, '1'],
    [2, '3'],
    [3, '5'],
    [10, '19'],
  ])('%i winning sets are labelled %s', (n, label) => {
    expect(setsLabel(n)).toBe(label);
  });

  const row = (value: string, numPlayersPerTeam?: number): EntryTypeOption => ({
    value,
    label: value,
    explanation: '',
    numPlayersPerTeam,
    radioValue: numPlayersPerTeam ? `${value}:${numPlayersPerTeam}` : value,
  });
  const rows = [row('single'), row('byp', 2), row('byp', 3)];
  it.each([
    ['byp', 3, 'byp:3'],
    ['byp', 2, 'byp:2'],
    // no row for four players: the first row of the same type
    ['byp', 4, 'byp:2'],
    ['single', 1, 'single'],
    ['team', 2, undefined],
  ])('entry type %s with %i players per team shows the row %s', (entryType, players, radioValue) => {
    expect(selectedEntryTypeRow(rows, entryType, players)?.radioValue).toBe(radioValue);
  });

  it.each([
    ['  Club Open  ', 'Club Open'],
    ['', '17 Dec 2026'],
    ['   ', '17 Dec 2026'],
    [null, '17 Dec 2026'],
  ])('the name dialog turns %j into %j', (name, chosen) => {
    expect(chosenTournamentName(name, '17 Dec 2026')).toBe(chosen);
  });
});
