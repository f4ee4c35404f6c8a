// Club and licence numbers of the players of the local player database, taken
// from their federation records.
import { Injectable } from '@angular/core';

import type { SportXMLPlayerMap, SportXMLPlayerMeta } from './sportxml-model';

export const SPORTXML_FEDERATION_DATABASE = 'playerdb-table_soccer-ravk';

/** A player of the local player database. */
export interface SportXMLLocalPlayer {
  _id: string;
  source?: string;
}

/** A federation record. */
export interface SportXMLFederationPlayer {
  _id: string;
  nationalId?: string;
  clubMemberships?: { club?: string }[];
}

/** The player database as the export reads it. Unbound: a database without players. */
@Injectable({ providedIn: 'root', useFactory: () => new NoPlayers() })
export abstract class SportXMLPlayerSource {
  abstract load(): Promise<SportXMLLocalPlayer[]>;
  abstract getExternalPlayer(
    id: string,
    source: string | undefined,
    desiredDb: string,
  ): Promise<SportXMLFederationPlayer | undefined>;
}

class NoPlayers extends SportXMLPlayerSource {
  async load(): Promise<SportXMLLocalPlayer[]> {
    return [];
  }
  async getExternalPlayer(): Promise<SportXMLFederationPlayer | undefined> {
    return undefined;
  }
}

export async function createSportXMLPlayerMap(source: SportXMLPlayerSource): Promise<SportXMLPlayerMap> {
  const players = await source.load();
  const map = new Map<string, SportXMLPlayerMeta>();
  await Promise.all(
    players.map(async (player) => {
      const found = await source.getExternalPlayer(player._id, player.source, SPORTXML_FEDERATION_DATABASE);
      map.set(
        player._id,
        found
          ? { verein: found.clubMemberships?.[0]?.club ?? '', spielerpass: found.nationalId || found._id }
          : { verein: '', spielerpass: player._id },
      );
    }),
  );
  return map;
}
