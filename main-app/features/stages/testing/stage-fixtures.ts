// The open-tournament service of the stage page tests: the real engine tournament with its
// manager, spies only for navigation and the start operations of the storage service.
import { vi } from 'vitest';

import { buildDefaultStageOptions, type Match, type StageOptions } from '@zel/engine';

import { EngineTournament, tournamentServiceOf } from '../../display/testing';

export function stageServiceOf(tournament: EngineTournament) {
  const base = tournamentServiceOf(tournament);
  const manager = tournament.manager;
  const service = {
    ...base,
    manager,
    tournamentId: tournament.tournamentId,
    navigate: {
      toDisciplineMain: vi.fn(async () => true),
      toDisciplineView: vi.fn(async () => true),
      toCreateElimination: vi.fn(async () => true),
      toCreatePoules: vi.fn(async () => true),
      toCheckIn: vi.fn(async () => true),
    },
    startStages: vi.fn((stageIds: string[], options: { skipGroupCreation?: boolean } = {}) =>
      manager.startStages(stageIds, { skipGroupCreation: options.skipGroupCreation ?? false }),
    ),
    startAllStages: vi.fn(async () => undefined),
    checkPrerequisitesForNextStage: vi.fn((stageId: string) => manager.checkPrerequisitesForNextStage(stageId)),
    finishCheckInForStage: vi.fn(async (stageId: string) => manager.startStages([stageId])),
    finishGroupCreation: vi.fn(async (stageId: string) => manager.startStages([stageId])),
    finishDiscipline: vi.fn(async (id: string) => manager.finishDiscipline(id)),
    resumeDiscipline: vi.fn(async (id: string) => manager.resumeDiscipline(id)),
    /** The storage service's start of chosen stages, for a tournament without a series wizard. */
    startChosenStages: vi.fn((stageIds: string[], options: { skipGroupCreation?: boolean } = {}) =>
      service.startStages(stageIds, options),
    ),
  };
  return service;
}

export type StageService = ReturnType<typeof stageServiceOf>;

/** Plays every playable match of the group's rounds, the first side winning 7:n. */
export async function playOpenMatches(tournament: EngineTournament, groupId: string, loserPoints = 3): Promise<void> {
  for (const round of tournament.rounds(groupId))
    for (const match of round)
      if (playable(match)) await tournament.manager.saveMatchResult(match._id, [[[7, loserPoints]]], true);
}

const playable = (match: Match) =>
  (match.state === 'open' || match.state === 'running' || match.state === 'planned') &&
  match.entries.length === 2 &&
  match.entries.every((side) => !!side);

/** Plays a group to its end: round after round until nothing playable is left. */
export async function playGroup(tournament: EngineTournament, groupId: string): Promise<void> {
  for (let guard = 0; guard < 64; guard++) {
    const open = tournament.rounds(groupId).flat().filter(playable);
    if (open.length === 0) return;
    for (const match of open) await tournament.manager.saveMatchResult(match._id, [[[7, (guard % 5) + 1]]], true);
  }
}

/** A swiss stage of `count` players with `rounds` rounds played. */
export async function playedSwiss(
  tournament: EngineTournament,
  count: number,
  rounds: number,
  options: StageOptions = {},
) {
  const stage = await tournament.startDiscipline('Singles', 'swiss', count, {
    ...buildDefaultStageOptions(),
    ...options,
  });
  for (let r = 0; r < rounds; r++) {
    if (r > 0) await tournament.manager.newRound(stage.stageId);
    await playOpenMatches(tournament, stage.groupId);
  }
  return stage;
}
