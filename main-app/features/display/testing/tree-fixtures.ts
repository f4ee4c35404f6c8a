// Knock-out groups built with the real engine for the tests of the trees and brackets.
import { BehaviorSubject, Subject } from 'rxjs';

import {
  EliminationBracket,
  engineTournamentStreams,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  type DrawRounds,
  type Match,
  type StageOptions,
  type TournamentModeId,
} from '@zel/engine';

/** Match-like records of a bracket's rounds: ids "m<round>-<index>", state "planned". */
export function bracketRecords(rounds: DrawRounds): Array<Array<{ _id: string; state: string; entries: unknown[] }>> {
  return rounds.map((round, r) =>
    round.map((sides, i) => ({ _id: `m${r}-${i}`, state: 'planned', entries: sides as unknown[] })),
  );
}

/** The filled single-elimination bracket of `count` entries e1, e2, ... */
export function eliminationRounds(count: number): Array<Array<{ _id: string; state: string; entries: unknown[] }>> {
  const seed = Array.from({ length: Math.max(1, count / 2) }, (_, i) =>
    count >= 2 ? [`e${2 * i + 1}`, `e${2 * i + 2}`] : [`e${i + 1}`],
  );
  return bracketRecords(EliminationBracket.updateBracket(seed));
}

export interface StartedStage {
  groupId: string;
  stageId: string;
  disciplineId: string;
}

/** A tournament in an engine store, with knock-out stages started on demand. */
export class EngineTournament {
  readonly store: TournamentRepos;
  readonly persistence: PersistenceService;
  readonly manager: TournamentManager;
  private players = 0;

  /** `streams`: the store reports its changes, as the tournament streams need. */
  constructor(
    readonly tournamentId = 'zel:trees',
    streams = false,
  ) {
    this.store = new TournamentRepos(tournamentId, streams);
    this.persistence = new PersistenceService(this.store, { manualMode: true });
    this.manager = new TournamentManager(tournamentId, this.persistence);
  }

  get reader() {
    return this.persistence.reader;
  }

  async create(): Promise<this> {
    await this.manager.createTournament('table_soccer', { name: 'Cup' });
    await this.manager.prepareForCheckIn(4);
    return this;
  }

  /** A discipline of `count` new players whose first stage, in `mode`, is started. */
  async startDiscipline(
    name: string,
    mode: TournamentModeId,
    count: number,
    options: StageOptions = {},
    names: (i: number) => string = (i) => `${i}`,
  ): Promise<StartedStage> {
    const discipline = await this.manager.addDisciplineWithStage(
      name,
      name.slice(0, 1),
      'Knock-out',
      'single',
      mode,
      { ...buildDefaultStageOptions(), ...options },
      {},
    );
    const first = this.players;
    this.players += count;
    const players = Array.from({ length: count }, (_, i) => ({
      _id: `p${first + i + 1}`,
      type: 'player' as const,
      firstName: 'Player',
      lastName: names(first + i + 1),
    }));
    await this.manager.addEntriesToDiscipline(players, discipline._id);
    const stageId = this.reader.stagesByDiscipline(discipline._id)[0]._id;
    await this.manager.startStages([stageId]);
    return { groupId: this.reader.groupsByStage(stageId)[0]._id, stageId, disciplineId: discipline._id };
  }

  /** A poule stage of `count` new players filled by hand into one poule group, then started. */
  async startPoule(name: string, count: number): Promise<StartedStage> {
    const discipline = await this.manager.addDisciplineWithStage(
      name,
      name.slice(0, 1),
      'Poules',
      'single',
      'poules',
      buildDefaultStageOptions(),
      {},
    );
    const first = this.players;
    this.players += count;
    const players = Array.from({ length: count }, (_, i) => ({
      _id: `p${first + i + 1}`,
      type: 'player' as const,
      firstName: 'Player',
      lastName: `${first + i + 1}`,
    }));
    await this.manager.addEntriesToDiscipline(players, discipline._id);
    const stageId = this.reader.stagesByDiscipline(discipline._id)[0]._id;
    const group = await this.manager.addGroup(discipline._id, stageId, 'A', buildDefaultStageOptions(), 'poules');
    await this.manager.assignEntriesToGroup(
      players.map((p) => p._id),
      stageId,
      group._id,
    );
    await this.manager.startStages([stageId], { skipGroupCreation: true });
    return { groupId: group._id, stageId, disciplineId: discipline._id };
  }

  /** A group's rounds, each round's matches in order. */
  rounds(groupId: string): Match[][] {
    return this.reader.roundIdsByGroup(groupId).map((roundId) => this.reader.matchesByRound(roundId));
  }

  destroy(): void {
    this.persistence.destroy();
    this.store.destroy();
  }
}

export interface EngineGroup extends StartedStage {
  tournament: EngineTournament;
  /** The group's rounds, each round's matches in order. */
  rounds(): Match[][];
  destroy(): void;
}

/** A started stage of `count` players in the given mode (one group). */
export async function startedGroup(
  mode: TournamentModeId,
  count: number,
  options: StageOptions = {},
  tournamentId = 'zel:trees',
): Promise<EngineGroup> {
  const tournament = await new EngineTournament(tournamentId).create();
  const stage = await tournament.startDiscipline('Singles', mode, count, options);
  return {
    ...stage,
    tournament,
    rounds: () => tournament.rounds(stage.groupId),
    destroy: () => tournament.destroy(),
  };
}

/** The open-tournament service of a test over an engine tournament; `destroy` it before the tournament. */
export function tournamentServiceOf(tournament: EngineTournament) {
  const streams = engineTournamentStreams(tournament.store.handle, tournament.reader);
  return {
    currentTournamentId$: new BehaviorSubject<string>(tournament.tournamentId),
    tournamentDestroyed$: new Subject<string>(),
    reader: tournament.reader,
    streams,
    destroy: () => streams.destroy(),
  };
}
