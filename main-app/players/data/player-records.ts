// The player records: the user's own players, the read-only federation records and the rows
// of the merged list that check-in and entry search work with.
import { NO_PARTNER_ENTRY_ID, newId, sha1Hex, type Entry, type EntryType } from '@zel/engine';

import { splitFullName } from '../name-split';

export const LOCAL_SOURCE = 'local';

export const TAG_COLORS = ['lila', 'turquise', 'red', 'petrol', 'orange', 'green', 'blue', 'grey', 'yellow'] as const;
export type TagColor = (typeof TAG_COLORS)[number];

/** A link of a local player to a federation record. */
export interface PlayerRef {
  _id: string;
  /** The federation database name. */
  source: string;
}

export interface PlayerTag {
  _id: string;
  /** Trimmed and lower case. */
  name: string;
  color: TagColor;
}

/** A player of the user, stored in the user document database. */
export interface LocalDBPlayer {
  _id: string;
  _rev?: string;
  firstName?: string;
  lastName?: string;
  nickName?: string;
  chineseName?: string;
  rating?: number;
  member?: boolean;
  memberId?: string;
  comment?: string;
  tags: PlayerTag[];
  categories: string[];
  refs: PlayerRef[];
  source: typeof LOCAL_SOURCE;
  sport?: string;
  updatedAt?: string;
  type?: 'player';
}

export interface ClubMembership {
  club?: string;
  association?: string;
  clubCity?: string;
}

/** A federation record (read only). */
export interface DBPlayer {
  _id: string;
  firstName?: string;
  lastName?: string;
  chineseName?: string;
  birthYear?: number;
  categories?: string[];
  nationalLicence?: string;
  nationalId?: string;
  internationalId?: string;
  clubMemberships?: ClubMembership[];
  /** `playerdb-` + sport + "-" + organisation id. */
  source: string;
}

export type SearchPlayerType = 'player' | 'player_name' | 'team_name' | 'pre-registration-no-partner';

/** One row of the merged player list; also built from tournament entries. */
export interface SearchPlayer {
  _id: string;
  firstName: string;
  lastName: string;
  nickName?: string;
  categories: string[];
  type: SearchPlayerType;
  source?: string;
}

/** A player collected from an ended tournament (typed-name form). */
export interface UnknownPlayerName {
  _id: string;
  name: string;
  disciplineName: string;
  disciplineShortName: string;
  lastStageName: string;
  lastStageResult: number;
}

/** A player collected from an ended tournament (federation form). */
export interface UnknownDBPlayer {
  _id: string;
  firstName: string;
  lastName: string;
  source: string;
  disciplineName: string;
  disciplineShortName: string;
  lastStageName: string;
  lastStageResult: number;
}

export type UnknownPlayer = UnknownPlayerName | UnknownDBPlayer;

export interface UnknownPlayersRecord {
  _id: string;
  _rev?: string;
  tournamentId: string;
  tournamentName: string;
  tournamentDate: string;
  sport?: string;
  type?: 'unknown-players';
  players: UnknownPlayer[];
}

export const isUnknownPlayerName = (player: UnknownPlayer): player is UnknownPlayerName =>
  typeof (player as UnknownPlayerName).name === 'string' && !('source' in player);

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** Operations on local players (no state). */
export const LocalDBPlayer = {
  getDisplayName(player: Partial<LocalDBPlayer>): string {
    if (player.firstName && player.lastName) return `${player.firstName} ${player.lastName}`;
    return player.nickName || player.chineseName || player.firstName || player.lastName || '??';
  },

  withoutRef(id: string): LocalDBPlayer {
    return { _id: id, tags: [], categories: [], refs: [], source: LOCAL_SOURCE };
  },

  fromName(id: string, firstName: string, lastName: string): LocalDBPlayer {
    return { ...LocalDBPlayer.withoutRef(id), firstName, lastName };
  },

  fromDBPlayer(id: string, record: DBPlayer): LocalDBPlayer {
    const player: LocalDBPlayer = {
      ...LocalDBPlayer.withoutRef(id),
      categories: [...(record.categories ?? [])],
      refs: [{ _id: record._id, source: record.source }],
    };
    if (record.firstName !== undefined) player.firstName = record.firstName;
    if (record.lastName !== undefined) player.lastName = record.lastName;
    if (record.chineseName !== undefined) player.chineseName = record.chineseName;
    return player;
  },

  fromSimplePlayer(
    id: string,
    searchPlayer: Pick<SearchPlayer, 'firstName' | 'lastName' | 'categories'>,
  ): LocalDBPlayer {
    let firstName = searchPlayer.firstName ?? '';
    let lastName = searchPlayer.lastName ?? '';
    if (!lastName && firstName.includes(' ')) ({ firstName, lastName } = splitFullName(firstName));
    return { ...LocalDBPlayer.fromName(id, firstName, lastName), categories: [...(searchPlayer.categories ?? [])] };
  },

  fromUnknownPlayer(id: string, unknown: UnknownPlayer): LocalDBPlayer {
    if (isUnknownPlayerName(unknown)) {
      const { firstName, lastName } = splitFullName(unknown.name);
      return LocalDBPlayer.fromName(id, firstName, lastName);
    }
    return LocalDBPlayer.fromName(id, unknown.firstName, unknown.lastName);
  },

  isLocalDBPlayer(value: unknown): value is LocalDBPlayer {
    return typeof value === 'object' && value !== null && (value as { source?: unknown }).source === LOCAL_SOURCE;
  },
};

/** Operations on federation records (no state). */
export const DBPlayer = {
  fromEntry(entry: Entry): DBPlayer {
    if (entry.type !== 'player') throw new Error(`[DBPlayer.fromEntry] Invalid entry type: ${entry.type}`);
    const ref = entry.reference?.[0];
    if (!ref) throw new Error('[DBPlayer.fromEntry] Invalid entry reference');
    return {
      _id: entry._id,
      firstName: text(entry.firstName),
      lastName: text(entry.lastName),
      categories: [...(entry.categories ?? [])],
      clubMemberships: [],
      source: ref.database,
    };
  },

  isExternalDBPlayer(value: unknown): value is DBPlayer {
    if (typeof value !== 'object' || value === null) return false;
    const source = (value as { source?: unknown }).source;
    return source !== undefined && source !== null && source !== LOCAL_SOURCE;
  },
};

/** Operations on rows of the merged list (no state). */
export const SearchPlayer = {
  fromLocalPlayer(player: LocalDBPlayer): SearchPlayer {
    const row: SearchPlayer = {
      _id: player._id,
      firstName: text(player.firstName),
      lastName: text(player.lastName),
      categories: [...(player.categories ?? [])],
      type: 'player',
      source: LOCAL_SOURCE,
    };
    if (player.nickName !== undefined) row.nickName = player.nickName;
    return row;
  },

  fromExternalPlayer(record: DBPlayer): SearchPlayer {
    const row: SearchPlayer = {
      _id: record._id,
      firstName: text(record.firstName),
      lastName: text(record.lastName),
      categories: Array.isArray(record.categories) ? [...record.categories] : [],
      type: 'player',
      source: record.source,
    };
    if (record.chineseName !== undefined) row.nickName = record.chineseName;
    return row;
  },

  fromEntry(entry: Entry): SearchPlayer {
    if (entry._id === NO_PARTNER_ENTRY_ID) return SearchPlayer.fromNoPartner();
    if (entry.type === 'player') {
      const row: SearchPlayer = {
        _id: entry._id,
        firstName: text(entry.firstName),
        lastName: text(entry.lastName),
        categories: [...(entry.categories ?? [])],
        type: 'player',
      };
      const database = entry.reference?.[0]?.database;
      if (database !== undefined) row.source = database;
      return row;
    }
    return {
      _id: entry._id,
      firstName: text(entry.name),
      lastName: '',
      categories: [],
      type:
        entry.type === 'team_name'
          ? 'team_name'
          : entry.type === 'pre-registration-no-partner'
            ? entry.type
            : 'player_name',
    };
  },

  fromNull(): SearchPlayer {
    return { _id: newId(), firstName: '<deleted>', lastName: '<deleted>', categories: [], type: 'player_name' };
  },

  fromString(value: string): SearchPlayer {
    return {
      _id: sha1Hex(value.trim().toLowerCase()),
      firstName: value,
      lastName: '',
      categories: [],
      type: 'player_name',
    };
  },

  fromNoPartner(): SearchPlayer {
    return {
      _id: NO_PARTNER_ENTRY_ID,
      firstName: '',
      lastName: '',
      categories: [],
      type: 'pre-registration-no-partner',
    };
  },

  fromFromName(id: string | undefined | null, firstName: string, lastName: string): SearchPlayer {
    return {
      _id: id || sha1Hex(`${firstName} ${lastName}`),
      firstName,
      lastName,
      categories: [],
      type: 'player_name',
    };
  },

  fromUnknownPlayerName(unknown: UnknownPlayerName): SearchPlayer {
    const { firstName, lastName } = splitFullName(unknown.name);
    return { _id: unknown._id, firstName, lastName, categories: [], type: 'player_name' };
  },

  toEntry(player: SearchPlayer, type?: SearchPlayerType): Entry {
    const entryType = type ?? player.type;
    const name = `${player.firstName ?? ''} ${player.lastName ?? ''}`.trim();
    switch (entryType) {
      case 'pre-registration-no-partner':
        return { _id: NO_PARTNER_ENTRY_ID, type: entryType };
      case 'player_name':
        return { _id: player._id, type: 'player_name', name, paused: false };
      case 'team_name':
        return { _id: player._id, type: 'team_name', name, reference: [], paused: false };
      default:
        return {
          _id: player._id,
          type: 'player',
          firstName: player.firstName,
          lastName: player.lastName,
          categories: player.categories ?? [],
          reference: player.source ? [{ _id: player._id, database: player.source }] : [],
        };
    }
  },
};

/** The entry for a discipline: a team name when the discipline takes team names, else the row's own type. */
export function searchPlayerToEntry(player: SearchPlayer, disciplineEntryType: EntryType | string): Entry {
  return disciplineEntryType === 'team_name' ? SearchPlayer.toEntry(player, 'team_name') : SearchPlayer.toEntry(player);
}
