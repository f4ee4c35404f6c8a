import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import {
  NO_PARTNER_ENTRY_ID,
  buildDefaultStageOptions,
  loadEngine,
  teamId,
  type BucketAssignment,
  type Discipline,
  type Entry,
} from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { SearchPlayer, PlayerNameSearchItem } from '../../../players';
import { CheckInTournament } from '../testing';
import { buildDisciplineAssignments, type DisciplineSlots } from './discipline-slots';
import {
  CheckInEntryStrategy,
  PreRegistrationEntryStrategy,
  type EntryStrategy,
  type PersistContext,
} from './entry-strategies';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const typed = (name: string) => PlayerNameSearchItem.fromNameString(name).data;
const anna = () => typed('Anna Meier');
const tom = () => typed('Tom Berg');
const noPartner = () => SearchPlayer.fromNoPartner();
const entryOf = (p: SearchPlayer): Entry =>
  p._id === NO_PARTNER_ENTRY_ID
    ? { _id: NO_PARTNER_ENTRY_ID, type: 'pre-registration-no-partner' }
    : { _id: p._id, type: 'player_name', name: `${p.firstName} ${p.lastName}`, paused: false };
const teamOf = (...players: SearchPlayer[]): Entry => {
  const ids = players.map((p) => p._id);
  return { _id: teamId(ids), type: 'team', players: ids };
};
const pro: BucketAssignment[] = [{ categoryId: 'level', bucketId: 'pro' }];
const amateur: BucketAssignment[] = [{ categoryId: 'level', bucketId: 'amateur' }];

interface World {
  tournament: CheckInTournament;
  singles: Discipline;
  doubles: Discipline;
  strategy: EntryStrategy;
}

/** A save's input: the slots of the players as the flow builds them, changed by the case. */
interface Case {
  name: string;
  /** What exists before the save (through the unrecorded manager). */
  before?: (world: World) => Promise<unknown>;
  players: () => SearchPlayer[];
  change: (slots: DisciplineSlots, world: World) => void;
  calls: (world: World) => unknown[][];
  errors?: unknown[][];
}

const slotOf = (slots: DisciplineSlot[], discipline: Discipline) => {
  const slot = slots.find((s) => s.discipline._id === discipline._id);
  if (!slot) throw new Error(`No slot for ${discipline.name}`);
  return slot;
};
type DisciplineSlot = DisciplineSlots['open'][number];

async function persist(world: World, c: Case) {
  await c.before?.(world);
  const players = c.players();
  const slots = buildDisciplineAssignments(world.tournament.reader, world.strategy, players, world.strategy.mode);
  c.change(slots, world);
  const errors: unknown[][] = [];
  const context: PersistContext = {
    openSlots: slots.open,
    checkedInSlots: slots.checkedIn,
    selectedPlayers: players,
    playersPerTeam: 2,
    playerDbActive: false,
    onSavedName: () => undefined,
    onError: (key, params) => errors.push([key, params]),
  };
  await world.strategy.persistAssignments(context);
  return { calls: world.tournament.calls.map((call) => [call.name, ...call.args]), errors };
}

describe('persistAssignments', () => {
  let world: World;

  async function setUp(make: (tournament: CheckInTournament) => EntryStrategy) {
    const tournament = await new CheckInTournament().create();
    const singles = await tournament.discipline('Singles', 'single');
    const doubles = await tournament.manager.addDisciplineWithStage(
      'Doubles',
      'D',
      'Qualification',
      'byp',
      'swiss',
      { ...buildDefaultStageOptions(), numPlayersPerTeam: 2 },
      {},
    );
    world = { tournament, singles, doubles, strategy: make(tournament) };
  }

  afterEach(() => world.tournament.destroy());

  describe('of the check-in', () => {
    beforeEach(() => setUp((t) => new CheckInEntryStrategy(t.windowService())));

    const cases: Case[] = [
      {
        name: 'checks a new single entry in',
        players: () => [anna()],
        change: (slots, w) => (slotOf(slots.open, w.singles).players = [anna()]),
        calls: (w) => [['addEntriesToDiscipline', [entryOf(anna())], w.singles._id]],
      },
      {
        name: 'checks a new team in, then sets its buckets',
        players: () => [anna(), tom()],
        change: (slots, w) =>
          Object.assign(slotOf(slots.open, w.doubles), { players: [anna(), tom()], bucketAssignments: pro }),
        calls: (w) => [
          ['addEntriesToDiscipline', [entryOf(anna()), entryOf(tom()), teamOf(anna(), tom())], w.doubles._id],
          ['updateEntryBuckets', teamOf(anna(), tom())._id, w.doubles._id, pro],
        ],
      },
      {
        name: 'removes an emptied relation before storing the new one, in slot order',
        before: (w) => w.tournament.manager.addEntriesToDiscipline([entryOf(anna())], w.singles._id),
        players: () => [anna()],
        change: (slots, w) => {
          slotOf(slots.checkedIn, w.singles).players = [];
          slotOf(slots.open, w.doubles).players = [anna(), tom()];
        },
        calls: (w) => [
          ['removeEntryFromDiscipline', anna()._id, w.singles._id],
          ['addEntriesToDiscipline', [entryOf(anna()), entryOf(tom()), teamOf(anna(), tom())], w.doubles._id],
        ],
      },
      {
        name: 'updates the buckets of a kept relation',
        before: (w) => w.tournament.manager.addEntriesToDiscipline([entryOf(anna())], w.singles._id),
        players: () => [anna()],
        change: (slots, w) => (slotOf(slots.checkedIn, w.singles).bucketAssignments = amateur),
        calls: (w) => [['updateEntryBuckets', anna()._id, w.singles._id, amateur]],
      },
      {
        name: 'never stores a team with the placeholder',
        players: () => [anna()],
        change: (slots, w) => (slotOf(slots.open, w.doubles).players = [anna(), noPartner()]),
        calls: () => [],
      },
      {
        name: 'refuses an incomplete team and stores nothing of it',
        players: () => [anna()],
        change: (slots, w) => (slotOf(slots.open, w.doubles).players = [anna()]),
        calls: () => [],
        errors: [['CHECK_IN-ERROR-TEAM_INCOMPLETE', { total: 2 }]],
      },
    ];

    it.each(cases)('$name', async (c) => {
      const { calls, errors } = await persist(world, c);
      expect(calls).toEqual(c.calls(world));
      expect(errors).toEqual(c.errors ?? []);
    });

    it('checks a pre-registered entry in with the buckets of its pre-registration', async () => {
      const { tournament, singles } = world;
      await tournament.manager.addPreRegistration([entryOf(anna())], singles._id, { bucketAssignments: pro });
      await world.strategy.completePreRegistration!(singles, entryOf(anna()));
      expect(tournament.calls.map((call) => [call.name, ...call.args])).toEqual([
        ['addEntriesToDiscipline', [entryOf(anna())], singles._id],
        ['updateEntryBuckets', anna()._id, singles._id, pro],
      ]);
      expect(
        tournament.reader.directAssignmentByEntryIdAndDiscipline(tournament.tournamentId, anna()._id, singles._id)
          ?.entryMeta?.bucketAssignments,
      ).toEqual(pro);
    });
  });

  describe('of the pre-registration', () => {
    beforeEach(() => setUp((t) => new PreRegistrationEntryStrategy(t.windowService())));

    const preRegisterAnna = (w: World) =>
      w.tournament.manager.addPreRegistration([entryOf(anna())], w.singles._id, { bucketAssignments: pro });
    const preRegisterAnnaAlone = (w: World) =>
      w.tournament.manager.addPreRegistration(
        [entryOf(anna()), entryOf(noPartner()), teamOf(anna(), noPartner())],
        w.doubles._id,
      );

    const cases: Case[] = [
      {
        name: 'pre-registers a new team with the placeholder, without meta',
        players: () => [anna()],
        change: (slots, w) => (slotOf(slots.open, w.doubles).players = [anna(), noPartner()]),
        calls: (w) => [
          [
            'addPreRegistration',
            [entryOf(anna()), entryOf(noPartner()), teamOf(anna(), noPartner())],
            w.doubles._id,
            undefined,
          ],
        ],
      },
      {
        name: 'pre-registers a new entry with its buckets as meta',
        players: () => [anna()],
        change: (slots, w) =>
          Object.assign(slotOf(slots.open, w.singles), { players: [anna()], bucketAssignments: pro }),
        calls: (w) => [['addPreRegistration', [entryOf(anna())], w.singles._id, { bucketAssignments: pro }]],
      },
      {
        name: 'leaves an unchanged pre-registration alone',
        before: preRegisterAnna,
        players: () => [anna()],
        change: () => undefined,
        calls: () => [],
      },
      {
        name: 'changes only the buckets of the same entry',
        before: preRegisterAnna,
        players: () => [anna()],
        change: (slots, w) => (slotOf(slots.open, w.singles).bucketAssignments = amateur),
        calls: (w) => [['updatePreRegistrationBuckets', anna()._id, w.singles._id, amateur]],
      },
      {
        name: 'replaces a pre-registration whose players changed',
        before: preRegisterAnnaAlone,
        players: () => [anna()],
        change: (slots, w) => (slotOf(slots.open, w.doubles).players = [anna(), tom()]),
        calls: (w) => [
          [
            'replacePreRegistration',
            teamOf(anna(), noPartner())._id,
            [entryOf(anna()), entryOf(tom()), teamOf(anna(), tom())],
            w.doubles._id,
            undefined,
          ],
        ],
      },
      {
        name: 'removes an emptied pre-registration',
        before: preRegisterAnna,
        players: () => [anna()],
        change: (slots, w) => (slotOf(slots.open, w.singles).players = []),
        calls: (w) => [['removePreRegistration', anna()._id, w.singles._id]],
      },
    ];

    it.each(cases)('$name', async (c) => {
      const { calls, errors } = await persist(world, c);
      expect(calls).toEqual(c.calls(world));
      expect(errors).toEqual(c.errors ?? []);
    });

    it('leaves the store as the calls say: the replaced team is gone, the new one pre-registered', async () => {
      const { tournament, doubles } = world;
      await persist(world, cases[4]);
      expect(tournament.reader.preRegistrationEntryIdsByDiscipline(doubles._id)).toEqual([teamOf(anna(), tom())._id]);
      expect(tournament.reader.entryOrNullById(teamOf(anna(), noPartner())._id)).toBeNull();
    });
  });
});
