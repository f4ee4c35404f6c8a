// Whist schedules: every player partners every other player once and meets
// every other player twice as an opponent, from a fixed table per player count
// (every n from 4 to 97 with n mod 4 = 0 or 1, and 101).
import { engineCommands } from './bridge';

const whistCommands = engineCommands('whist', ['calculateWhist', 'schedule', 'scheduleCounts', 'isCheckInValid']);

export interface WhistSchedule {
  type: 'cyclical' | 'direct';
  table: number[];
}

export type WhistTeam<P> = [P, P];
export type WhistMatch<P> = [WhistTeam<P>, WhistTeam<P>];

export class WhistService {
  /**
   * Every round of the schedule for these players (in rank order), each a list
   * of matches [team A, team B]. A count without a schedule throws "no Whist schedule found".
   */
  static calculateWhist<P>(players: readonly P[]): WhistMatch<P>[][] {
    // The engine schedules places; the players themselves stay here.
    const rounds = whistCommands.calculateWhist<WhistMatch<number>[][]>({
      players: players.map((_, index) => index),
    });
    return rounds.map((round) =>
      round.map(
        ([a, b]) =>
          [
            [players[a[0]], players[a[1]]],
            [players[b[0]], players[b[1]]],
          ] as WhistMatch<P>,
      ),
    );
  }

  /** The schedule table of a player count, or null when the count has none. */
  static schedule(playerCount: number): WhistSchedule | null {
    return whistCommands.schedule<WhistSchedule | null>({ playerCount });
  }

  /** The 49 player counts that have a schedule, ascending. */
  static scheduleCounts(): number[] {
    return whistCommands.scheduleCounts<number[]>({});
  }

  /** Check-in admits exactly the entry counts that have a schedule. */
  static isCheckInValid(entryType: string, entries: readonly unknown[]): boolean {
    return whistCommands.isCheckInValid<boolean>({ count: entries.length });
  }
}
