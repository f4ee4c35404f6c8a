// Qualification seeding (the first round of a new group from the standings of
// a finished stage) and the list operations that deal entries into groups.
// Both run in the engine; the seeder reads the store of the reader it is given.
import { engineCommands } from './bridge';
import type { TournamentReader } from './core';
import type { DisciplineId, EntryId, GroupId, StageId } from './ids';
import type { MatchSides, TournamentModeId } from './modes';
import type { StageOptions } from './records';

const qualificationSeederCommands = engineCommands('qualificationSeeder', ['getSeedOnStore', 'poulesFinishedOnStore']);
const groupDistributionCommands = engineCommands('groupDistribution', [
  'addRandomTeamsToGroups',
  'addOrderedTeamsToGroupsWhere',
  'addOrderedTeamsToGroups',
  'shuffleGroups',
]);

export type TeamSeedingMode =
  'firstWithLast' | 'firstWithMiddle' | 'firstWithSecond' | 'firstHalfWithRandom' | 'random' | 'lhm';

export type EntrySeedingMode =
  'normal' | 'crossGroupElimination' | 'elimination' | 'directPlayoffs' | 'poules-principale' | 'poules-complementaire';

/** Which standings rows of the source stage count. */
export interface SeedSource {
  disciplineId?: DisciplineId;
  groupId?: GroupId;
}

/** The input of one seed: one group of the new stage. */
export interface StageTransitionGroup {
  name: string;
  mode: TournamentModeId;
  options: StageOptions;
  createTeams: boolean;
  teamSeedingMode?: TeamSeedingMode;
  entrySeedingMode: EntrySeedingMode;
  source: SeedSource;
  /** 1-based, inclusive. */
  fromPlace?: number;
  toPlace?: number;
}

/** A team entry built from qualified players, added before the stage is created. */
export interface SeedTeamEntry {
  _id: EntryId;
  type: 'team';
  players: EntryId[];
}

/** What the seeder gives: the first round (an absent side is a bye slot) and the teams to add. */
export interface QualificationSeed {
  seed: MatchSides[];
  newEntries: SeedTeamEntry[];
}

/** One seeded group of a new stage (input of `createStageFromSeeds`). */
export interface GroupSeed extends QualificationSeed {
  name: string;
  tournamentMode: TournamentModeId;
  options: StageOptions;
}

export class QualificationSeeder {
  constructor(
    private readonly reader: TournamentReader,
    private readonly sourceStageId: StageId,
  ) {}

  getSeed(transitionGroup: StageTransitionGroup): QualificationSeed {
    return qualificationSeederCommands.getSeedOnStore<QualificationSeed>({
      store: this.reader.store.handle,
      sourceStageId: this.sourceStageId,
      transitionGroup,
    });
  }

  /**
   * Every group of the source stage (only the named group, when `source` names one) has
   * standings rows, and every row a final poule place.
   */
  poulesFinished(source: SeedSource = {}): boolean {
    return qualificationSeederCommands.poulesFinishedOnStore<boolean>({
      store: this.reader.store.handle,
      sourceStageId: this.sourceStageId,
      source,
    });
  }
}

interface Distribution {
  items: string[];
  groups: string[][];
}

// The engine's answer laid into the caller's lists (the page keeps references to them).
function apply(items: string[], groups: string[][], answer: Distribution, inPlace: boolean): string[][] {
  groups.forEach((group, i) => group.splice(0, group.length, ...(answer.groups[i] ?? [])));
  if (inPlace) items.splice(0, items.length, ...answer.items);
  return groups;
}

export class GroupDistribution {
  /**
   * Until no item is left, the group with the fewest members (the first of equal ones) receives an
   * item from a uniformly random position of the list; the list is consumed unless `inPlace` is false.
   */
  static addRandomTeamsToGroups(items: string[], groups: string[][], inPlace = true): string[][] {
    const answer = groupDistributionCommands.addRandomTeamsToGroups<Distribution>({ items, groups, inPlace });
    return apply(items, groups, answer, inPlace);
  }

  /**
   * Walks the items from the front: those failing the predicate stay in the list, every other one
   * goes to the group with the fewest members. What stays in the list was not distributed.
   */
  static addOrderedTeamsToGroups(
    items: string[],
    groups: string[][],
    inPlace = true,
    predicate?: (item: string) => boolean,
  ): string[][] {
    const answer = predicate
      ? groupDistributionCommands.addOrderedTeamsToGroupsWhere<Distribution>({
          items,
          groups,
          inPlace,
          accepted: items.filter((item) => predicate(item)),
        })
      : groupDistributionCommands.addOrderedTeamsToGroups<Distribution>({ items, groups, inPlace });
    return apply(items, groups, answer, inPlace);
  }

  /** Pools the members of all groups, shuffles them and deals them anew. */
  static shuffleGroups(groups: string[][]): string[][] {
    const answer = groupDistributionCommands.shuffleGroups<Distribution>({ groups });
    return apply([], groups, answer, false);
  }
}
