// How players, typed names, commands, disciplines, pre-registrations and
// buckets become search items.
import {
  NO_PARTNER_ENTRY_ID,
  notSetBucket,
  sha1Hex,
  type BucketItem,
  type Discipline,
  type DisciplineEntryType,
  type Entry,
  type EntryType,
} from '@zel/engine';

import type { SearchPlayer } from '../data';
import type { SearchItem } from './search-types';
import { splitFullName } from '../name-split';

export const DbPlayerSearchItem = {
  /** A row of the player databases; the item is the player itself. */
  fromPlayer<P extends SearchPlayer>(player: P): SearchItem<P> {
    let searchText = `${player.firstName ?? ''} ${player.lastName ?? ''} `;
    if (player.nickName) searchText += ` ${player.nickName}`;
    return { id: player._id, searchText, renderer: 'db-player', data: player, hasDetails: true };
  },
};

function nameItem(id: string, searchText: string, data: SearchPlayer, showDbIcon: boolean): SearchItem<SearchPlayer> {
  return { id, searchText, renderer: 'player-name', data, showDbIcon };
}

export const PlayerNameSearchItem = {
  /** A player entry of a tournament. */
  fromPlayer(entry: Entry, showDbIcon = true): SearchItem<SearchPlayer> {
    const firstName = entry.firstName ?? '';
    const lastName = entry.lastName ?? '';
    return nameItem(
      entry._id,
      `${firstName} ${lastName}`,
      { _id: entry._id, firstName, lastName, categories: [], type: entry.type as SearchPlayer['type'] },
      showDbIcon,
    );
  },
  /** A typed player name entry. */
  fromPlayerName(entry: Entry, showDbIcon = true): SearchItem<SearchPlayer> {
    return PlayerNameSearchItem.fromIdAndName(entry._id, entry.name ?? '', entry.type, showDbIcon);
  },
  /** A team name entry. */
  fromTeamName(entry: Entry, showDbIcon = true): SearchItem<SearchPlayer> {
    return PlayerNameSearchItem.fromIdAndName(entry._id, entry.name ?? '', entry.type, showDbIcon);
  },
  fromIdAndName(id: string, name: string, type: EntryType, showDbIcon = true): SearchItem<SearchPlayer> {
    return nameItem(
      id,
      name,
      { _id: id, firstName: name, lastName: '', categories: [], type: type as SearchPlayer['type'] },
      showDbIcon,
    );
  },
  /** A name as typed; its id is the digest of the trimmed, lower-cased text, so the same name gives the same id. */
  fromNameString(text: string): SearchItem<SearchPlayer> {
    const id = sha1Hex(text.trim().toLowerCase());
    const { firstName, lastName } = splitFullName(text);
    return nameItem(id, text, { _id: id, firstName, lastName, categories: [], type: 'player_name' }, true);
  },
  fromSimplePlayer(player: SearchPlayer, showDbIcon = false): SearchItem<SearchPlayer> {
    return nameItem(
      player._id,
      `${player.firstName} ${player.lastName}`,
      {
        _id: player._id,
        firstName: player.firstName,
        lastName: player.lastName,
        categories: [...(player.categories ?? [])],
        type: player.type,
      },
      showDbIcon,
    );
  },
};

export interface CommandItemData {
  icon: string;
  label: string;
  classes: string;
}

export const CommandSearchItem = {
  fromData(id: string, icon: string, label: string, classes = ''): SearchItem<CommandItemData> {
    return { id, searchText: label, renderer: 'command', data: { icon, label, classes } };
  },
};

export interface DisciplineItemData {
  _id: string;
  name: string;
  shortName: string;
  entryType: DisciplineEntryType;
  order: number;
  label: string;
  selected: boolean;
}

export const DisciplineSearchItem = {
  fromDiscipline(
    id: string,
    discipline: Discipline,
    label: string,
    selected = false,
    disabled = false,
    incomplete = false,
  ): SearchItem<DisciplineItemData> {
    const shortName = discipline.shortName ?? '';
    const name = discipline.name ?? '';
    return {
      id,
      searchText: `[${shortName}] ${shortName} ${name} ${label}`,
      renderer: 'discipline',
      data: {
        _id: discipline._id,
        name,
        shortName,
        entryType: discipline.entryType,
        order: discipline.order,
        label,
        selected,
      },
      disabled,
      incomplete,
    };
  },
  isItem(item: SearchItem): item is SearchItem<DisciplineItemData> {
    return item.renderer === 'discipline';
  },
};

export const PreRegistrationEntrySearchItem = {
  fromEntry(text: string, entry: Entry): SearchItem<Entry> {
    return { id: entry._id, searchText: text, renderer: 'pre-registration-entry', data: entry };
  },
};

export const NoPartnerSearchItem = {
  create(text = 'NN N.N. Nomen nescio No partner kein partner'): SearchItem<undefined> {
    return { id: NO_PARTNER_ENTRY_ID, searchText: text, renderer: 'pre-registration-no-partner', data: undefined };
  },
  /** The placeholder entry of a pre-registration without partner. */
  toEntry(): Entry {
    return { _id: NO_PARTNER_ENTRY_ID, type: 'pre-registration-no-partner' };
  },
};

export interface BucketItemData {
  bucketId: string | undefined;
  categoryId: string;
  bucket: BucketItem;
}

export const BucketSearchItem = {
  fromBucket(
    id: string,
    bucketId: string | undefined,
    categoryId: string,
    bucket: BucketItem,
    name: string,
  ): SearchItem<BucketItemData> {
    if (!bucketId) return BucketSearchItem.notSet(name, categoryId);
    return { id, searchText: name, renderer: 'bucket', data: { bucketId, categoryId, bucket } };
  },
  /** The row for "no bucket" of a category. */
  notSet(text: string, categoryId: string): SearchItem<BucketItemData> {
    return {
      id: `bucket:${categoryId}:not-set`,
      searchText: text,
      renderer: 'bucket',
      data: { bucketId: undefined, categoryId, bucket: notSetBucket(text) },
    };
  },
  isItem(item: SearchItem): item is SearchItem<BucketItemData> {
    return item.renderer === 'bucket';
  },
};

/** The command rows of the check-in flow. */
export const ENTRY_FLOW_COMMANDS = {
  remove: 'remove',
  back: 'back',
  saveAssignments: 'save-assignments',
  removeFromTournament: 'remove-from-tournament',
  noDatabase: 'no-database',
} as const;
