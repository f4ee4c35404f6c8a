// Linking imported names and ids to the players of the enabled player databases.
import { LocalDBPlayer, type DBPlayer, type SearchPlayer } from '../../../players';
import type { ImportPlayer, PlayerLink } from './import-rows';

export interface PlayerDbIndex {
  /** Trimmed, lower-cased ids and alias ids. */
  byId: Map<string, SearchPlayer>;
  /** Name keys of first and last name. */
  byName: Map<string, SearchPlayer[]>;
}

/** The stored record behind a row of the merged list, for its alias ids. */
export type PlayerRecordLookup = (player: SearchPlayer) => DBPlayer | LocalDBPlayer | undefined;

/** Lower case, trimmed, single blanks, without combining marks. */
export function nameNormalForm(text: string): string {
  const plain = text.toLowerCase().trim().replace(/\s+/g, ' ');
  return NON_ASCII.test(plain) ? plain.normalize('NFD').replace(/[\u0300-\u036f]/g, '') : plain;
}

const NON_ASCII = /[^\u0000-\u007f]/; // eslint-disable-line no-control-regex -- the ASCII range starts at U+0000

const UMLAUTS: Record<string, string> = { ä: 'ae', ö: 'oe', ü: 'ue', ß: 'ss' };

/** The keys a name is found under: its normal form and the one with umlauts written out. */
export function nameKeys(text: string): string[] {
  const plain = nameNormalForm(text);
  if (!NON_ASCII.test(text)) return [plain];
  const spelled = nameNormalForm(text.toLowerCase().replace(/[äöüß]/g, (c) => UMLAUTS[c]));
  return plain === spelled ? [plain] : [plain, spelled];
}

function aliasIds(record: DBPlayer | LocalDBPlayer | undefined): (string | undefined)[] {
  if (!record) return [];
  if (LocalDBPlayer.isLocalDBPlayer(record))
    return [record.memberId, ...(Array.isArray(record.refs) ? record.refs.map((r) => r._id) : [])];
  return [record.nationalId, record.internationalId];
}

export function buildPlayerDbIndex(players: readonly SearchPlayer[], recordOf?: PlayerRecordLookup): PlayerDbIndex {
  const byId = new Map<string, SearchPlayer>();
  const byName = new Map<string, SearchPlayer[]>();
  for (const player of players) {
    for (const id of [player._id, ...aliasIds(recordOf?.(player))]) {
      const key = typeof id === 'string' ? id.trim().toLowerCase() : '';
      if (key && !byId.has(key)) byId.set(key, player);
    }
    for (const key of nameKeys(`${player.firstName ?? ''} ${player.lastName ?? ''}`)) {
      if (!key) continue;
      const list = byName.get(key);
      if (list) list.push(player);
      else byName.set(key, [player]);
    }
  }
  return { byId, byName };
}

export function resolvePlayerLink(player: ImportPlayer, index: PlayerDbIndex, linkingEnabled: boolean): PlayerLink {
  if (player.explicitId !== undefined && player.explicitId.trim() !== '') {
    const found = index.byId.get(player.explicitId.trim().toLowerCase());
    return found ? { kind: 'linked', player: found, via: 'id' } : { kind: 'id-not-found', id: player.explicitId };
  }
  if (!linkingEnabled) return { kind: 'unlinked' };
  const candidates: SearchPlayer[] = [];
  for (const text of [player.raw, `${player.firstName} ${player.lastName}`])
    for (const key of nameKeys(text))
      for (const candidate of index.byName.get(key) ?? [])
        if (!candidates.includes(candidate)) candidates.push(candidate);
  if (candidates.length === 1) return { kind: 'linked', player: candidates[0], via: 'name' };
  const local = candidates.find((c) => c.source === 'local');
  return local ? { kind: 'linked', player: local, via: 'name' } : { kind: 'unlinked' };
}
