// Random players for trying a tournament out: database players drawn without repetition, then
// generic "Player n" players.
import { type DisciplineEntryType, type Entry, sha1Hex, teamId } from '@zel/engine';

import type { SearchPlayer } from '../../../players';

/** Players per team of a "bring your partner" discipline when its stage does not say. */
export const DEFAULT_PLAYERS_PER_TEAM = 2;

/** A player entry of a picked player: a database reference when it comes from a database. */
export function pickedPlayerEntry(
  player: Pick<SearchPlayer, '_id' | 'firstName' | 'lastName' | 'categories' | 'source'>,
): Entry {
  const entry: Entry = {
    _id: player._id,
    type: 'player',
    firstName: player.firstName,
    lastName: player.lastName,
    categories: [...(player.categories ?? [])],
  };
  if (player.source) entry.reference = [{ _id: player._id, database: player.source }];
  return entry;
}

/** Draws from one list of database players; counts the generic players over its whole life. */
export class RandomPlayerPicker {
  private generic = 0;

  constructor(private readonly random: () => number = Math.random) {}

  /** `n` player entries: uniformly drawn from `pool` without repetition (the pool shrinks), then generic ones. */
  pickPlayers(n: number, pool: SearchPlayer[]): Entry[] {
    const picked: Entry[] = [];
    for (let i = 0; i < n; i++) {
      if (pool.length > 0) {
        const index = Math.min(pool.length - 1, Math.floor(this.random() * pool.length));
        const [player] = pool.splice(index, 1);
        picked.push(pickedPlayerEntry(player));
      } else {
        this.generic += 1;
        const firstName = `Player ${this.generic}`;
        picked.push(pickedPlayerEntry({ _id: sha1Hex(`${firstName} `), firstName, lastName: '', categories: [] }));
      }
    }
    return picked;
  }

  /** The entries of `amount` random entries of a discipline of the entry type; none for other types. */
  entriesFor(
    entryType: DisciplineEntryType | string,
    amount: number,
    playersPerTeam: number,
    pool: SearchPlayer[],
  ): Entry[] {
    const entries: Entry[] = [];
    for (let unit = 0; unit < amount; unit++) {
      if (entryType === 'byp') {
        const players = this.pickPlayers(playersPerTeam, pool);
        const ids = players.map((p) => p._id);
        entries.push({ _id: teamId(ids), type: 'team', players: ids }, ...players);
      } else if (entryType === 'single' || entryType === 'dyp' || entryType === 'monster_dyp') {
        entries.push(...this.pickPlayers(1, pool));
      }
    }
    return entries;
  }
}
