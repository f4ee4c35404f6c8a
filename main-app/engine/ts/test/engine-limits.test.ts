// Bad counts and huge arguments through the facade: refused at once with a
// named error, read in linear time, and whatever the module itself throws
// arrives as a named Error; the engine keeps answering afterwards.
import { afterEach, describe, expect, it } from 'vitest';

import {
  EliminationBracket,
  EngineModuleError,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  callEngineModule,
  padEncounters,
} from '../../dist/index.mjs';

const T = 'zel:engineLimits1';
const open: Array<{ repos: TournamentRepos; service: PersistenceService }> = [];

function manager() {
  const repos = new TournamentRepos(T);
  const service = new PersistenceService(repos, { manualMode: true });
  open.push({ repos, service });
  return new TournamentManager(T, service);
}

afterEach(() => {
  for (const { repos, service } of open.splice(0)) {
    service.destroy();
    repos.destroy();
  }
});

const hugeSets = {
  ...buildDefaultStageOptions(),
  byeRating: true,
  matchConfigurations: [{ numPoints: 7, numSets: 1e9 }],
};

describe('engine limits through the facade', () => {
  it('refuses counts beyond the limits with a RangeError and goes on', async () => {
    const m = manager();
    await m.createTournament('table_soccer');
    const courts = 'A tournament can have at most 1000 courts';
    const sets = 'numSets must be from 1 to 100';
    const cases: Array<[string, () => unknown, string]> = [
      ['addCourts(1e6)', () => m.addCourts(1e6), courts],
      ['prepareForCheckIn(1e5)', () => m.prepareForCheckIn(1e5), courts],
      ['prepareForCheckIn(1e9)', () => m.prepareForCheckIn(1e9), courts],
      [
        'numSets 1e9 with a rated bye',
        () => m.addDisciplineWithStage('S', 'S', 'Q', 'single', 'swiss', hugeSets, {}),
        sets,
      ],
      ['padEncounters', () => padEncounters([], hugeSets), sets],
      [
        'powerOfTwoAtLeast(2^30 + 1)',
        () => EliminationBracket.powerOfTwoAtLeast(2 ** 30 + 1),
        'No power of two at least 1073741825 fits in a 32-bit whole number',
      ],
    ];
    for (const [what, run, message] of cases) {
      let caught: unknown;
      try {
        await run();
      } catch (error) {
        caught = error;
      }
      expect(caught, what).toBeInstanceOf(RangeError);
      expect((caught as RangeError).message, what).toBe(message);
    }
    expect(m.persistence.reader.tournamentById(T).state).toBe('planned');
    expect(await m.addCourts(2)).toHaveLength(2);
    expect(EliminationBracket.powerOfTwoAtLeast(2 ** 30)).toBe(2 ** 30);
  });

  // Reading is linear: 60,000 keys took seconds with a search per key. The time-out only
  // keeps a busy machine from failing the test.
  it('reads an argument object of 60,000 keys', { timeout: 60_000 }, async () => {
    const m = manager();
    await m.createTournament('table_soccer');
    const patch: Record<string, number> = {};
    for (let i = 0; i < 60_000; ++i) patch[`k${i}`] = i;
    await m.updateTournament(patch);
    const stored = m.persistence.reader.tournamentById(T);
    expect(stored['k0']).toBe(0);
    expect(stored['k59999']).toBe(59_999);
    expect(Object.keys(stored).slice(-2)).toEqual(['k59998', 'k59999']);
  });

  it('turns whatever the module throws into an EngineModuleError', () => {
    const wasm = WebAssembly as unknown as {
      Tag: new (type: { parameters: string[] }) => object;
      Exception: new (tag: object, payload: unknown[]) => unknown;
    };
    const cases: Array<[unknown, string]> = [
      [new wasm.Exception(new wasm.Tag({ parameters: [] }), []), 'WebAssembly.Exception'],
      [new WebAssembly.RuntimeError('unreachable'), 'RuntimeError: unreachable'],
      ['aborted', 'aborted'],
    ];
    for (const [thrown, text] of cases) {
      const module = {
        call(): string {
          throw thrown;
        },
      };
      let caught: unknown;
      try {
        callEngineModule(module, 'ids.teamId', { members: ['a'] });
      } catch (error) {
        caught = error;
      }
      expect(caught).toBeInstanceOf(EngineModuleError);
      expect((caught as Error).name).toBe('EngineModuleError');
      expect((caught as Error).message).toBe(`The engine module failed in ids.teamId: ${text}`);
      expect((caught as Error).cause).toBe(thrown);
    }
  });
});
