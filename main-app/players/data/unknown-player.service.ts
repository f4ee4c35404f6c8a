// Players who took part in an ended tournament but are not in the user's local player
// database: one record per tournament in the user database, reviewed later.
import { Injectable, inject } from '@angular/core';
import type { Observable } from 'rxjs';

import { AppLogger, type Entry, type EntryRelation, type TournamentReader } from '@zel/engine';

import { AppConfigService } from '../../shell/providers';
import { LOCAL_SOURCE, type UnknownPlayer, type UnknownPlayersRecord } from './player-records';
import { UserDBService, userDbIds } from './user-db.service';
import { UserSettingsService } from './user-settings.service';

const isKept = (entry: Entry): boolean => {
  if (entry.type === 'player_name') return true;
  if (entry.type !== 'player') return false;
  const refs = Array.isArray(entry.reference) ? entry.reference : [];
  return refs.length > 0 && refs.every((ref) => ref.database !== LOCAL_SOURCE);
};

/** The player's assignment in the stage: its own, or that of a team it plays in. */
function assignmentInStage(
  reader: TournamentReader,
  relations: readonly EntryRelation[],
  playerId: string,
): EntryRelation | undefined {
  const own = relations.find((r) => r.entryId === playerId);
  if (own) return own;
  const teamIds = new Set(reader.teamsByPlayerId(playerId).map((team) => team._id));
  return relations.find(
    (r) => teamIds.has(r.entryId) || (Array.isArray(r.playerIds) && r.playerIds.includes(playerId)),
  );
}

@Injectable({ providedIn: 'root' })
export class UnknownPlayerService {
  private readonly log = AppLogger.get('UnknownPlayerService');
  private readonly userDb = inject(UserDBService);
  private readonly settings = inject(UserSettingsService);
  private readonly config = inject(AppConfigService);

  /** An unknown-players document changed. */
  readonly unknownPlayersUpdate$: Observable<void> = this.userDb.unknownPlayersUpdate$;

  getUnknownPlayers(): Promise<UnknownPlayersRecord[]> {
    return this.userDb.getUnknownPlayers();
  }

  deleteTournament(recordId: string): Promise<void> {
    return this.userDb.deleteUnknownPlayers(recordId);
  }

  deletePlayer(recordId: string, playerId: string): Promise<void> {
    return this.userDb.deleteSingleUnknownPlayer(recordId, playerId);
  }

  /** Stores the unknown players of the tournament open in the reader (only when federation links are used). */
  async saveUnknownPlayersFromTournament(reader: TournamentReader): Promise<void> {
    if (!this.settings.localPlayerDBSettings()?.useExternalDatabase) return;
    try {
      const record = UnknownPlayerService.extractUnknownPlayers(reader, this.config.getSport());
      await this.userDb.saveUnknownPlayers(record);
    } catch (error) {
      this.log.error('Error saving unknown players', AppLogger.errorToText(error));
    }
  }

  /** The record of the tournament open in the reader. */
  static extractUnknownPlayers(reader: TournamentReader, sport: string): UnknownPlayersRecord {
    const tournamentId = reader.tournamentId();
    const tournament = reader.tournamentById(tournamentId);
    const players: UnknownPlayer[] = [];
    for (const discipline of reader.disciplinesByTournament(tournamentId)) {
      const kept = reader.playersByDiscipline(discipline._id).filter(isKept);
      const stage = reader.latestStageOrNullByDiscipline(discipline._id);
      if (!stage) continue;
      const relations = reader
        .assignmentsByDiscipline(discipline._id)
        .filter((relation) => relation.stageId === stage._id);
      for (const entry of kept) {
        const assignment = assignmentInStage(reader, relations, entry._id);
        const row = assignment ? reader.standingsEntryInStage(assignment.entryId, stage._id) : null;
        const group = assignment ? reader.groupOrNullById(assignment.groupId) : null;
        const common = {
          _id: entry._id,
          disciplineName: discipline.name ?? '',
          disciplineShortName: discipline.shortName ?? '',
          lastStageName: group?.name ?? '',
        };
        if (entry.type === 'player_name') {
          players.push({ ...common, name: entry.name ?? '', lastStageResult: row ? row.rank : -1 });
        } else {
          players.push({
            ...common,
            firstName: entry.firstName ?? '',
            lastName: entry.lastName ?? '',
            source: entry.reference![0]!.database,
            lastStageResult: row ? row.result : -1,
          });
        }
      }
    }
    return {
      _id: userDbIds(sport).unknownPlayers(tournamentId),
      tournamentId,
      tournamentName: tournament.name ?? '',
      tournamentDate: tournament.startTime ?? '',
      players,
    };
  }
}
