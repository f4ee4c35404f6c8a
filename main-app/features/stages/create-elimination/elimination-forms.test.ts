import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';

import { QualificationSeeder, buildDefaultStageOptions, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { EngineTournament } from '../../display/testing';
import {
  EliminationTreesForm,
  koModeOptions,
  poulesEliminationDefaults,
  previewMatches,
  spreadPlaces,
  treeCountOptions,
  type EliminationTreesConfig,
} from './elimination-forms';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const NAMES = ['Profi', 'Amateur', 'Hobby', 'Newbie'];
const treeName = (i: number) => NAMES[i] ?? `Tree ${i + 1}`;
const places = (form: EliminationTreesForm) =>
  form.trees.controls.map((t) => [t.controls.fromPlace.value, t.controls.toPlace.value]);

function form(entries: number, initial?: EliminationTreesConfig, singlePlayer = true) {
  return new EliminationTreesForm('d1', entries, singlePlayer, buildDefaultStageOptions(), treeName, initial);
}

describe('tree forms', () => {
  it.each([
    [
      25,
      2,
      [
        [1, 12],
        [13, 25],
      ],
    ],
    [
      25,
      3,
      [
        [1, 8],
        [9, 16],
        [17, 25],
      ],
    ],
    [16, 1, [[1, 16]]],
  ])('%i entries over %i trees get their places spread', (entries, count, expected) => {
    expect(spreadPlaces(entries, count)).toEqual(expected);
    const f = form(entries);
    f.main.controls.numberOfTrees.setValue(count);
    expect(places(f)).toEqual(expected);
    expect(f.trees.controls.map((t) => t.controls.name.value)).toEqual(NAMES.slice(0, count));
  });

  it('names trees beyond the list by their number and removes trees from the end', () => {
    const f = form(60);
    f.main.controls.numberOfTrees.setValue(6);
    expect(f.trees.controls.map((t) => t.controls.name.value)).toEqual([...NAMES, 'Tree 5', 'Tree 6']);
    f.main.controls.numberOfTrees.setValue(2);
    expect(f.trees.controls.map((t) => t.controls.name.value)).toEqual(['Profi', 'Amateur']);
    expect(places(f)).toEqual([
      [1, 30],
      [31, 60],
    ]);
  });

  it('moves the following trees when a tree ends later, giving an emptied range two places', () => {
    const f = form(25);
    f.main.controls.numberOfTrees.setValue(3);
    f.trees.at(0).controls.toPlace.setValue(15);
    expect(places(f)).toEqual([
      [1, 15],
      [16, 16],
      [17, 25],
    ]);
    f.trees.at(0).controls.toPlace.setValue(20);
    expect(places(f)).toEqual([
      [1, 20],
      [21, 22],
      [23, 25],
    ]);
  });

  it('disables the third place for double elimination and direct playoffs, enables it again', () => {
    const f = form(16);
    const c = f.trees.at(0).controls;
    for (const mode of ['double_elimination', 'direct_playoffs'] as const) {
      c.koMode.setValue(mode);
      expect(c.thirdPlace.disabled, mode).toBe(true);
    }
    c.koMode.setValue('elimination');
    expect(c.thirdPlace.enabled).toBe(true);
  });

  it('forces teams of two for lord have mercy and turns team seeding on with teams', () => {
    const f = form(16);
    const c = f.trees.at(0).controls;
    expect(c.teamSeeding.disabled).toBe(true);
    c.koMode.setValue('lord_have_mercy');
    expect([c.createTeams.value, c.createTeams.disabled, c.teamSeeding.enabled]).toEqual([true, true, true]);
    const [group] = f.transitionGroups();
    expect([group.createTeams, group.options.numPlayersPerTeam, group.entrySeedingMode]).toEqual([
      true,
      2,
      'elimination',
    ]);
    c.koMode.setValue('elimination');
    expect(c.createTeams.enabled).toBe(true);
    c.createTeams.setValue(false);
    expect(c.teamSeeding.disabled).toBe(true);
  });

  it('offers lord have mercy to single-player disciplines only', () => {
    expect(koModeOptions(true).map((o) => o.value)).toContain('lord_have_mercy');
    expect(koModeOptions(false).map((o) => o.value)).toEqual(['elimination', 'double_elimination', 'direct_playoffs']);
  });

  it('keeps immutable fields disabled whatever the mode does, and reads them with the raw value', () => {
    const f = form(14, {
      trees: [{ name: 'Principale', poulesSeeding: 'poules-principale', fromPlace: 1, toPlace: 8, thirdPlace: true }],
      mutable: true,
      immutableFields: ['fromPlace', 'toPlace', 'koMode', 'createTeams'],
    });
    const c = f.trees.at(0).controls;
    expect([c.toPlace.disabled, c.koMode.disabled, c.createTeams.disabled, c.name.enabled]).toEqual([
      true,
      true,
      true,
      true,
    ]);
    c.koMode.setValue('lord_have_mercy');
    c.koMode.setValue('elimination');
    expect(c.createTeams.disabled).toBe(true);
    const [group] = f.transitionGroups();
    expect([group.entrySeedingMode, group.fromPlace, group.options.eliminationThirdPlace]).toEqual([
      'poules-principale',
      undefined,
      true,
    ]);
  });

  it('leaves a form that is not mutable disabled except the named fields, and patches without spreading', () => {
    const f = form(20, {
      trees: [
        { name: 'A-Division', fromPlace: 1, toPlace: 10 },
        { name: 'B-Division', fromPlace: 11, toPlace: 20 },
      ],
      mutable: false,
      mutableFields: ['thirdPlace'],
    });
    expect(f.main.controls.numberOfTrees.value).toBe(2);
    expect(places(f)).toEqual([
      [1, 10],
      [11, 20],
    ]);
    const c = f.trees.at(1).controls;
    expect([c.name.disabled, c.toPlace.disabled, c.thirdPlace.enabled]).toEqual([true, true, true]);
    expect(f.transitionGroups().map((g) => [g.name, g.fromPlace, g.toPlace])).toEqual([
      ['A-Division', 1, 10],
      ['B-Division', 11, 20],
    ]);
  });

  it.each([
    [5, [1]],
    [59, Array.from({ length: 19 }, (_, i) => i + 1)],
    [60, Array.from({ length: 20 }, (_, i) => i + 1)],
  ])('a discipline of %i entries offers tree counts %j', async (entries, expected) => {
    const tournament = await new EngineTournament('zel:counts').create();
    try {
      const stage = await tournament.startDiscipline('Singles', 'swiss', entries);
      expect(treeCountOptions(tournament.reader.maxNumEliminationTrees(stage.disciplineId, 20))).toEqual(expected);
    } finally {
      tournament.destroy();
    }
  });

  it('marks preview matches as bye, planned or open by their sides', () => {
    expect(previewMatches([[['a', 'b'], ['c'], ['d', null]]]).map((r) => r.map((m) => [m._id, m.state]))).toEqual([
      [
        ['0-0', 'open'],
        ['0-1', 'bye'],
        ['0-2', 'planned'],
      ],
    ]);
  });
});

describe('poule defaults of a knock-out stage', () => {
  let tournament: EngineTournament;
  afterEach(() => tournament?.destroy());

  it('offers Principale and Complémentaire over 4 poules of 14 entries with fixed places', async () => {
    tournament = await new EngineTournament('zel:poule-defaults').create();
    const discipline = await tournament.manager.addDisciplineWithStage(
      'P',
      'P',
      'Poules',
      'single',
      'poules',
      buildDefaultStageOptions(),
      {},
    );
    const players = Array.from({ length: 14 }, (_, i) => ({
      _id: `q${i + 1}`,
      type: 'player' as const,
      firstName: 'P',
      lastName: `${i + 1}`,
    }));
    await tournament.manager.addEntriesToDiscipline(players, discipline._id);
    const stageId = tournament.reader.stagesByDiscipline(discipline._id)[0]._id;
    for (const name of ['A', 'B', 'C', 'D'])
      await tournament.manager.addGroup(discipline._id, stageId, name, buildDefaultStageOptions(), 'poules');
    const texts: Record<string, string> = {
      'COMMON-POULES-PRINCIPALE': 'Principale',
      'COMMON-POULES-COMPLEMENTAIRE': 'Complémentaire',
    };
    const defaults = poulesEliminationDefaults(tournament.reader, (k) => texts[k], stageId, true)!;
    expect(defaults.trees.map((t) => [t.name, t.poulesSeeding, t.fromPlace, t.toPlace, t.thirdPlace])).toEqual([
      ['Principale', 'poules-principale', 1, 8, true],
      ['Complémentaire', 'poules-complementaire', 9, 14, false],
    ]);
    expect([defaults.mutable, defaults.immutableFields]).toEqual([
      true,
      ['fromPlace', 'toPlace', 'koMode', 'createTeams'],
    ]);
    expect(poulesEliminationDefaults(tournament.reader, (k) => k, stageId, false)).toBeUndefined();
  });

  it('seeds both trees of a finished swiss stage from their places', async () => {
    tournament = await new EngineTournament('zel:seed-trees').create();
    const stage = await tournament.startDiscipline('Singles', 'swiss', 16);
    for (const match of tournament.rounds(stage.groupId)[0])
      if (match.state !== 'bye') await tournament.manager.saveMatchResult(match._id, [[[7, 3]]], true);
    const f = new EliminationTreesForm(stage.disciplineId, 16, true, buildDefaultStageOptions(), treeName);
    f.main.controls.numberOfTrees.setValue(2);
    const seeder = new QualificationSeeder(tournament.reader, stage.stageId);
    const seeds = f.transitionGroups().map((g) => seeder.getSeed(g).seed.flat());
    expect(seeds.map((s) => s.length)).toEqual([8, 8]);
    expect(new Set([...seeds[0], ...seeds[1]]).size).toBe(16);
  });
});
