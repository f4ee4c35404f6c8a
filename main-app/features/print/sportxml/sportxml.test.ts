import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import type { TournamentReader } from '@zel/engine';
import { loadTestEngine } from '../../../storage/testing';
import { createSportXMLPlayerMap, type SportXMLPlayerSource } from './player-map';
import { SportXMLExporter, getSystem } from './sportxml-exporter';
import { attribute, type SportXMLElement } from './sportxml-model';
import { SportXMLWriter, xmlSafeText } from './sportxml-writer';

beforeAll(loadTestEngine);

const DTD = resolve('features/print/sportxml/sport.dtd');
const work = mkdtempSync(join(tmpdir(), 'sportxml-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

/** Validates a document against the element table's DTD; throws with xmllint's message when invalid. */
function validate(xml: string): void {
  const file = join(work, `doc-${Math.random().toString(36).slice(2)}.xml`);
  writeFileSync(file, xml);
  execFileSync('xmllint', ['--noout', '--dtdvalid', DTD, file], { stdio: 'pipe' });
}

type Rec = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any -- records of every kind, read field by field

/** A reader over fixed records, answering the queries the exporter asks. */
function fakeReader(data: {
  tournament?: Rec;
  disciplines: Rec[];
  stages: Rec[];
  groups: Rec[];
  entries: Rec[];
  standings: Rec[];
  rounds?: Rec[];
  matches?: Rec[];
}): TournamentReader {
  const entries = new Map(data.entries.map((e) => [e['_id'], e]));
  return {
    tournamentById: () => data.tournament ?? { options: {} },
    disciplinesByTournament: () => data.disciplines,
    stagesByDiscipline: (id: string) => data.stages.filter((s) => s['disciplineIds'].includes(id)),
    groupsByStage: (id: string) => data.groups.filter((g) => g['stageId'] === id),
    standingsByGroup: (id: string) => data.standings.filter((r) => r['groupId'] === id),
    roundsByGroup: (id: string) => (data.rounds ?? []).filter((r) => r['groupId'] === id),
    matchesByRound: (id: string) => (data.matches ?? []).filter((m) => m['roundId'] === id),
    entryOrNullById: (id: string) => entries.get(id) ?? null,
  } as unknown as TournamentReader;
}

const player = (id: string, firstName: string, lastName: string, reference: Rec[] = []) => ({
  _id: id,
  type: 'player',
  firstName,
  lastName,
  reference,
});

const disziplin = (doc: SportXMLElement) => doc.children[0];
const attrs = (el: SportXMLElement) => Object.fromEntries(el.attributes);

describe('SportXMLExporter', () => {
  it.each([
    ['whist', 'Monster-DYP'],
    ['monster_dyp', 'Monster-DYP'],
    ['rounds', 'Schweizer System'],
    ['round_robin', 'Schweizer System'],
    ['swiss', 'Schweizer System'],
    ['elimination', 'KO-System'],
    ['double_elimination', 'KO-System'],
    ['direct_playoffs', 'KO-System'],
    ['poules', 'KO-System'],
  ])('system of %s is %s', (mode, system) => expect(getSystem(mode)).toBe(system));

  it.each(['last_one_standing', 'lord_have_mercy', 'snake_draw', 'toString'])('mode %s stops the export', (mode) => {
    expect(() => getSystem(mode)).toThrow('SportXMLExporter: Unknown mode: ' + mode);
  });

  it('converts entries: teams by players sorted by id (one meldung each in singles), typed names split, N.N., named teams', () => {
    const reader = fakeReader({
      disciplines: [{ _id: 'd1', name: 'Open', entryType: 'monster_dyp' }],
      stages: [{ _id: 's1', disciplineIds: ['d1'], name: 'Qualifying', tournamentMode: 'monster_dyp' }],
      groups: [{ _id: 'g1', stageId: 's1', order: 0 }],
      entries: [
        player('pB', 'Ben', 'Jones', [{ _id: 'x' }, { _id: 'dbB' }]),
        player('pA', 'Anna', 'Smith'),
        { _id: 'pB_pA', type: 'team', players: ['pB', 'pA', 'gone'] },
        { _id: 'n1', type: 'player_name', name: 'Anna Maria van der Berg' },
        { _id: 'n2', type: 'player_name', name: 'Taviro' },
        { _id: 't1', type: 'team_name', name: 'The Rockets' },
      ],
      standings: [
        { groupId: 'g1', entryId: 'pB_pA', rank: 1 },
        { groupId: 'g1', entryId: 'n1', rank: 2 },
        { groupId: 'g1', entryId: 'n2', rank: 3 },
        { groupId: 'g1', entryId: '<zel-no-partner>', rank: 4 },
        { groupId: 'g1', entryId: 't1', rank: 5 },
      ],
    });
    const map = new Map([['dbB', { verein: 'KC Kicker', spielerpass: 'L-77' }]]);
    const [doc] = new SportXMLExporter(reader, map).convertAll('t');
    expect(attrs(disziplin(doc))).toEqual({ name: 'Qualifying', system: 'Monster-DYP' });
    const meldungen = disziplin(doc).children;
    expect(meldungen.map(attrs)).toEqual([
      { name: 'Smith, Anna', platz: '1' },
      { name: 'Jones, Ben', platz: '1' },
      { name: 'van der Berg, Anna Maria', platz: '2' },
      { name: 'Taviro', platz: '3' },
      { name: 'N.N.', platz: '4' },
      { name: 'The Rockets', platz: '5' },
    ]);
    expect(attrs(meldungen[1].children[0])).toEqual({
      name: 'Jones, Ben',
      nachname: 'Jones',
      vorname: 'Ben',
      verein: 'KC Kicker',
      spielerpass: 'L-77',
    });
    expect(attrs(meldungen[2].children[0])).toEqual({
      name: 'van der Berg, Anna Maria',
      nachname: 'van der Berg',
      vorname: 'Anna Maria',
      verein: '',
      spielerpass: '',
    });
    expect(attrs(meldungen[3].children[0])).toMatchObject({ name: 'Taviro, ', nachname: 'Taviro', vorname: '' });
    expect(meldungen[4].children).toEqual([]);
    expect(meldungen[5].children).toEqual([]);
  });

  it('a team in a team discipline is one meldung with its players joined by " / "', () => {
    const reader = fakeReader({
      disciplines: [{ _id: 'd1', name: 'Doubles', entryType: 'dyp' }],
      stages: [{ _id: 's1', disciplineIds: ['d1'], name: 'KO', tournamentMode: 'elimination' }],
      groups: [{ _id: 'g1', stageId: 's1', order: 0 }],
      entries: [
        player('b', 'Ben', 'Jones'),
        player('a', 'Anna', 'Smith'),
        { _id: 'a_b', type: 'team', players: ['b', 'a'] },
      ],
      standings: [{ groupId: 'g1', entryId: 'a_b', rank: 1 }],
    });
    const meldung = disziplin(new SportXMLExporter(reader, new Map()).convertAll('t')[0]).children[0];
    expect(attrs(meldung)).toEqual({ name: 'Smith, Anna / Jones, Ben', platz: '1' });
    expect(meldung.children.map((s) => attribute(s, 'nachname'))).toEqual(['Smith', 'Jones']);
  });

  it('names documents discipline, stage and group in multi-discipline tournaments, with the keys translated', () => {
    const reader = fakeReader({
      disciplines: [
        { _id: 'd1', name: 'Singles', entryType: 'single' },
        { _id: 'd2', name: 'Doubles', entryType: 'dyp' },
      ],
      stages: [
        { _id: 's1', disciplineIds: ['d1', 'd2'], name: 'COMMON-QUALIFICATION', tournamentMode: 'swiss' },
        { _id: 's2', disciplineIds: ['d2'], name: 'Finals', tournamentMode: 'poules' },
      ],
      groups: [
        { _id: 'g1', stageId: 's1', order: 0, name: 'A' },
        { _id: 'g2', stageId: 's2', order: 0, name: 'COMMON-ELIMINATION' },
        { _id: 'g3', stageId: 's2', order: 1, tournamentMode: 'elimination' },
      ],
      entries: [],
      standings: [],
    });
    const translations = {
      'COMMON-QUALIFICATION': 'Qualifikation',
      'COMMON-ELIMINATION': 'KO-Runde',
      'COMMON-TOURNAMENT-GROUP_NAME': 'Gruppe {index}',
    };
    const docs = new SportXMLExporter(reader, new Map(), translations).convertAll('t');
    expect(docs.map((d) => attrs(disziplin(d)))).toEqual([
      { name: 'Singles_Qualifikation', system: 'Schweizer System' },
      { name: 'Doubles_Qualifikation', system: 'Schweizer System' },
      { name: 'Doubles_Finals_KO-Runde', system: 'KO-System' },
      { name: 'Doubles_Finals_Gruppe 2', system: 'KO-System' },
    ]);
  });

  it('numbers elimination rounds up to 19999 and others by order; matches and rounds without sets are left out', () => {
    const rounds = (groupId: string, n: number) =>
      Array.from({ length: n }, (_, i) => ({ _id: `${groupId}r${i}`, groupId, order: n - 1 - i }));
    const set = (roundId: string, order: number, encounters: unknown[]) => ({
      _id: `${roundId}m${order}`,
      roundId,
      order,
      entries: ['a', ['b', 'c']],
      encounters,
    });
    const reader = fakeReader({
      disciplines: [{ _id: 'd1', name: 'Open', entryType: 'single' }],
      stages: [
        { _id: 'ko', disciplineIds: ['d1'], name: 'KO', tournamentMode: 'elimination' },
        { _id: 'sw', disciplineIds: ['d1'], name: 'Swiss', tournamentMode: 'swiss' },
      ],
      groups: [
        { _id: 'gk', stageId: 'ko', order: 0 },
        { _id: 'gs', stageId: 'sw', order: 0 },
      ],
      entries: [
        player('a', 'Anna', 'Smith'),
        player('b', 'Ben', 'Jones'),
        { _id: 'c', type: 'player_name', name: 'Carl' },
      ],
      standings: [],
      rounds: [...rounds('gk', 4), ...rounds('gs', 3)],
      matches: [
        ...['gkr0', 'gkr1', 'gkr2', 'gkr3'].map((r) => set(r, 0, [[[7, 3]]])),
        set('gsr2', 0, [
          [
            [7, 1],
            [null, 2],
          ],
          [[5, 7]],
        ]),
        set('gsr2', 1, []),
        set('gsr1', 0, [[[7, 5]]]),
        set('gsr0', 0, [[[null, null]]]),
      ],
    });
    const [ko, swiss] = new SportXMLExporter(reader, new Map()).convertAll('t');
    const runden = (doc: SportXMLElement) => disziplin(doc).children.filter((c) => c.tag === 'runde');
    expect(runden(ko).map((r) => attribute(r, 'no'))).toEqual(['19996', '19997', '19998', '19999']);
    expect(runden(swiss).map((r) => attribute(r, 'no'))).toEqual(['1', '2']);
    const spiel = runden(swiss)[0].children;
    expect(spiel).toHaveLength(1);
    expect(attrs(spiel[0])).toEqual({ heim: 'Smith, Anna', gast: 'Jones, Ben / Carl', no: '0' });
    expect(spiel[0].children.map(attrs)).toEqual([
      { heim: '7', gast: '1' },
      { heim: '5', gast: '7' },
    ]);
  });
});

describe('SportXMLWriter', () => {
  it('writes declaration, document type and two-space indentation, escaped and valid under the DTD', async () => {
    const reader = fakeReader({
      disciplines: [{ _id: 'd1', name: 'Open', entryType: 'single' }],
      stages: [{ _id: 's1', disciplineIds: ['d1'], name: 'Cup "A" & <B>', tournamentMode: 'swiss' }],
      groups: [{ _id: 'g1', stageId: 's1', order: 0 }],
      entries: [{ _id: 'n', type: 'player_name', name: "Zoë O'Neil\u0001\uFFFE\uD800 Smith" }],
      standings: [{ groupId: 'g1', entryId: 'n', rank: 1 }],
    });
    const [doc] = new SportXMLExporter(reader, new Map()).convertAll('t');
    const xml = await new SportXMLWriter(doc).export();
    expect(xml.split('\n').slice(0, 5)).toEqual([
      '<?xml version="1.0" encoding="UTF-8"?>',
      '<!DOCTYPE sport SYSTEM "sport.dtd">',
      '<sport>',
      '  <disziplin name="Cup &quot;A&quot; &amp; &lt;B&gt;" system="Schweizer System">',
      '    <meldung name="Smith, Zoë O\'Neil" platz="1">',
    ]);
    expect(xml).not.toMatch(/[\u0001\uFFFE\uD800]/); // eslint-disable-line no-control-regex -- a forbidden control character must be gone
    validate(xml);
  });

  it.each([
    ['tab\tline\ncr\r', 'tab\tline\ncr\r'],
    ['a\u0000b\u001Fc\u000Bd', 'abcd'],
    ['\uFFFF\uFFFEok', 'ok'],
    ['pair \uD83D\uDE00 kept, lone \uDE00 and \uD83D dropped', 'pair \uD83D\uDE00 kept, lone  and  dropped'],
  ])('xmlSafeText(%j)', (input, output) => expect(xmlSafeText(input)).toBe(output));
});

describe('createSportXMLPlayerMap', () => {
  it('takes club and national id from the federation record, else the player id', async () => {
    const source: SportXMLPlayerSource = {
      load: async () => [{ _id: 'p1', source: 'local' }, { _id: 'p2', source: 'local' }, { _id: 'p3' }],
      getExternalPlayer: async (id: string, _source: string | undefined, db: string) => {
        expect(db).toBe('playerdb-table_soccer-ravk');
        if (id === 'p1')
          return { _id: 'f1', nationalId: 'DE-1', clubMemberships: [{ club: 'TFC' }, { club: 'Other' }] };
        if (id === 'p2') return { _id: 'f2', clubMemberships: [] };
        return undefined;
      },
    };
    const map = await createSportXMLPlayerMap(source);
    expect(Object.fromEntries(map)).toEqual({
      p1: { verein: 'TFC', spielerpass: 'DE-1' },
      p2: { verein: '', spielerpass: 'f2' },
      p3: { verein: '', spielerpass: 'p3' },
    });
  });
});
