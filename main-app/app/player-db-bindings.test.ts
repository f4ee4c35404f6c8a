import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';

import { UserDBService, type LocalDBPlayer } from '../features/player-db';
import { PlayerDbDebugRepair } from './player-db-bindings';

describe('PlayerDbDebugRepair', () => {
  it('saves every player whose source is not "local" with source "local" and counts them', async () => {
    const stored = [
      { _id: 'a', source: 'local', firstName: 'Ann' },
      { _id: 'b', source: 'playerdb-table_soccer-ravk', firstName: 'Ben' },
      { _id: 'c', source: '', firstName: 'Cid' },
    ] as unknown as LocalDBPlayer[];
    const saved: LocalDBPlayer[] = [];
    TestBed.configureTestingModule({
      providers: [
        {
          provide: UserDBService,
          useValue: {
            getPlayers: async () => stored,
            savePlayer: async (player: LocalDBPlayer) => (saved.push(player), player),
          },
        },
      ],
    });
    const repaired = await TestBed.inject(PlayerDbDebugRepair).markAllPlayersLocal();
    expect(repaired).toBe(2);
    expect(saved.map((p) => [p._id, p.source, (p as unknown as { firstName: string }).firstName])).toEqual([
      ['b', 'local', 'Ben'],
      ['c', 'local', 'Cid'],
    ]);
  });
});
