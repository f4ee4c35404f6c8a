// What storing an entry of the check-in box means in each of the page's two lists: checking it
// in to its disciplines, or pre-registering it. Every change is a manager operation.
import type { Observable } from 'rxjs';

import {
  teamId,
  type BucketAssignment,
  type Discipline,
  type DisciplineId,
  type Entry,
  type EntryId,
  type EntryMeta,
  type EntryRelation,
  type PreRegistration,
  type TournamentId,
} from '@zel/engine';

import { searchPlayerToEntry, type SearchPlayer } from '../../../players';
import type { LiveTournament } from '../entry-name/live-tournament';
import { requiredPlayersForTeam } from './check-in-config';
import { isNoPartner, type DisciplineSlot, type SlotRegistrations } from './discipline-slots';

export type EntryFlowMode = 'check-in' | 'pre-registration';

export const TEAM_INCOMPLETE = 'CHECK_IN-ERROR-TEAM_INCOMPLETE';

/** What one save hands the strategy. */
export interface PersistContext {
  openSlots: readonly DisciplineSlot[];
  checkedInSlots: readonly DisciplineSlot[];
  selectedPlayers: readonly SearchPlayer[];
  playersPerTeam: number;
  playerDbActive: boolean;
  /** A free name was stored. */
  onSavedName(player: SearchPlayer): void;
  onError(key: string, params?: Record<string, unknown>): void;
}

export interface EntryStrategy extends SlotRegistrations {
  readonly mode: EntryFlowMode;
  readonly allowsNoPartner: boolean;
  /** The entries of the pre-registrations the box offers for taking over; none in pre-registration mode. */
  readonly preRegistrationEntries$: Observable<Entry[]> | undefined;
  tournamentNamedPlayers(): Entry[];
  /** Player ids that may not be chosen as partners. */
  partnerSearchBlacklist(sdc: boolean, discipline: Pick<Discipline, '_id'> | undefined): Set<EntryId>;
  registrationsForDuplicateCheck(player: SearchPlayer): Array<EntryRelation | PreRegistration>;
  existingRegistrationPlayers(
    open: readonly DisciplineSlot[],
    checkedIn: readonly DisciplineSlot[],
    discipline: Pick<Discipline, '_id'> | undefined,
  ): SearchPlayer[];
  completedPreRegistrationEntryIds?(): Set<EntryId>;
  completePreRegistration?(discipline: Pick<Discipline, '_id'>, entry: Entry): Promise<void>;
  persistAssignments(context: PersistContext): Promise<void>;
}

function playersOf(slots: readonly DisciplineSlot[], discipline: Pick<Discipline, '_id'> | undefined): SearchPlayer[] {
  const own = discipline ? slots.find((slot) => slot.discipline._id === discipline._id) : undefined;
  const chosen = own ?? slots.find((slot) => slot.players.length > 0);
  return [...(chosen?.players ?? [])];
}

/** The entries of a slot's players, the team entry last; its id is the team's, else the single entry's. */
function slotEntries(slot: DisciplineSlot, context: PersistContext): { entries: Entry[]; entryId: EntryId } {
  const entries = slot.players.map((player) => searchPlayerToEntry(player, slot.discipline.entryType));
  if (context.playerDbActive)
    for (const player of slot.players)
      if (player.type === 'player_name' || player.type === 'team_name') context.onSavedName(player);
  if (entries.length === 1) return { entries, entryId: entries[0]._id };
  const members = entries.map((entry) => entry._id);
  const team: Entry = { _id: teamId(members), type: 'team', players: members };
  return { entries: [...entries, team], entryId: team._id };
}

function sameBuckets(a: readonly BucketAssignment[] | undefined, b: readonly BucketAssignment[] | undefined) {
  const left = a ?? [];
  const right = b ?? [];
  return (
    left.length === right.length &&
    left.every((x, i) => x.categoryId === right[i].categoryId && x.bucketId === right[i].bucketId)
  );
}

abstract class StrategyBase {
  constructor(protected readonly tournament: LiveTournament) {}

  protected get reader() {
    return this.tournament.reader;
  }
  protected get manager() {
    return this.tournament.manager;
  }
  protected get tournamentId(): TournamentId {
    return this.reader.tournamentId();
  }

  assignmentsForPlayer(player: SearchPlayer): EntryRelation[] {
    return this.reader.assignmentsByPlayerId(this.tournamentId, player._id);
  }
}

/** Entries are checked in to their disciplines' first stages. */
export class CheckInEntryStrategy extends StrategyBase implements EntryStrategy {
  readonly mode = 'check-in';
  readonly allowsNoPartner = false;
  readonly preRegistrationEntries$: Observable<Entry[]>;

  constructor(
    tournament: LiveTournament,
    private readonly afterCheckIn?: (players: readonly SearchPlayer[]) => void,
  ) {
    super(tournament);
    this.preRegistrationEntries$ = tournament.streams.preRegistrationEntriesByTournament(this.tournamentId);
  }

  tournamentNamedPlayers(): Entry[] {
    return this.reader.playersByTournament(this.tournamentId);
  }

  partnerSearchBlacklist(sdc: boolean, discipline: Pick<Discipline, '_id'> | undefined): Set<EntryId> {
    if (sdc || !discipline) return new Set(this.reader.playerIdsByTournament(this.tournamentId));
    return new Set(this.reader.playerIdsByDiscipline(discipline._id, { includeDeactivated: true }));
  }

  openRegistrationsForPlayer(player: SearchPlayer): PreRegistration[] {
    return this.reader.openPreRegistrationsByPlayerId(this.tournamentId, player._id);
  }

  registrationsForDuplicateCheck(player: SearchPlayer): EntryRelation[] {
    return this.assignmentsForPlayer(player);
  }

  existingRegistrationPlayers(
    _open: readonly DisciplineSlot[],
    checkedIn: readonly DisciplineSlot[],
    discipline: Pick<Discipline, '_id'> | undefined,
  ): SearchPlayer[] {
    return playersOf(checkedIn, discipline);
  }

  /** Players already checked in and entries whose pre-registration is fulfilled. */
  completedPreRegistrationEntryIds(): Set<EntryId> {
    return new Set(this.reader.entryIdsWithCompletedPreRegistrations(this.tournamentId));
  }

  /** Checks a pre-registered entry in unchanged, with the buckets of its pre-registration. */
  async completePreRegistration(discipline: Pick<Discipline, '_id'>, entry: Entry): Promise<void> {
    const buckets = this.reader.preRegistrationByEntryIdAndDiscipline(entry._id, discipline._id)?.entryMeta
      ?.bucketAssignments;
    await this.manager.addEntriesToDiscipline([entry], discipline._id);
    if (buckets?.length) await this.manager.updateEntryBuckets(entry._id, discipline._id, buckets);
  }

  async persistAssignments(context: PersistContext): Promise<void> {
    const firstPlayer = context.selectedPlayers[0];
    for (const slot of context.checkedInSlots) {
      const disciplineId = slot.discipline._id;
      if (slot.assignmentId && slot.players.length === 0) {
        if (firstPlayer) await this.manager.removeEntryFromDiscipline(firstPlayer._id, disciplineId);
      } else if (slot.players.length > 0 && slot.bucketAssignments && slot.entryId) {
        await this.manager.updateEntryBuckets(slot.entryId, disciplineId, slot.bucketAssignments);
      }
    }
    let stored = false;
    for (const slot of context.openSlots) {
      if (slot.players.length === 0 || slot.players.some(isNoPartner)) continue;
      const required = requiredPlayersForTeam(this.reader, context, slot.discipline);
      if (slot.players.length < required) {
        context.onError(TEAM_INCOMPLETE, { total: required });
        continue;
      }
      const { entries, entryId } = slotEntries(slot, context);
      await this.manager.addEntriesToDiscipline(entries, slot.discipline._id);
      if (slot.bucketAssignments)
        await this.manager.updateEntryBuckets(entryId, slot.discipline._id, slot.bucketAssignments);
      stored = true;
    }
    if (stored) this.afterCheckIn?.(context.selectedPlayers);
  }
}

/** Entries are pre-registered; the placeholder stands for a missing partner. */
export class PreRegistrationEntryStrategy extends StrategyBase implements EntryStrategy {
  readonly mode = 'pre-registration';
  readonly allowsNoPartner = true;
  readonly preRegistrationEntries$ = undefined;

  tournamentNamedPlayers(): Entry[] {
    return this.reader.preRegisteredPlayerByTournament(this.tournamentId);
  }

  partnerSearchBlacklist(sdc: boolean, discipline: Pick<Discipline, '_id'> | undefined): Set<EntryId> {
    if (sdc || !discipline) return new Set(this.reader.preRegisteredPlayerIdsByTournament(this.tournamentId));
    return new Set(this.reader.preRegisteredPlayersByDiscipline(discipline._id));
  }

  openRegistrationsForPlayer(player: SearchPlayer): PreRegistration[] {
    return this.reader.preRegistrationsByPlayerId(this.tournamentId, player._id);
  }

  registrationsForDuplicateCheck(player: SearchPlayer): PreRegistration[] {
    return this.openRegistrationsForPlayer(player);
  }

  existingRegistrationPlayers(
    open: readonly DisciplineSlot[],
    _checkedIn: readonly DisciplineSlot[],
    discipline: Pick<Discipline, '_id'> | undefined,
  ): SearchPlayer[] {
    return playersOf(open, discipline);
  }

  async persistAssignments(context: PersistContext): Promise<void> {
    const firstPlayer = context.selectedPlayers[0];
    for (const slot of context.checkedInSlots)
      if (slot.assignmentId && slot.players.length === 0 && firstPlayer)
        await this.manager.removePreRegistration(firstPlayer._id, slot.discipline._id);
    for (const slot of context.openSlots) {
      const disciplineId: DisciplineId = slot.discipline._id;
      const existing = slot.assignmentId ? this.reader.preRegistrationById(slot.assignmentId) : null;
      if (slot.players.length === 0) {
        if (existing && firstPlayer) await this.manager.removePreRegistration(firstPlayer._id, disciplineId);
        continue;
      }
      const { entries, entryId } = slotEntries(slot, context);
      if (existing && existing.entryId === entryId) {
        if (!sameBuckets(existing.entryMeta?.bucketAssignments, slot.bucketAssignments))
          await this.manager.updatePreRegistrationBuckets(entryId, disciplineId, slot.bucketAssignments ?? []);
        continue;
      }
      const meta: EntryMeta | undefined = slot.bucketAssignments
        ? { bucketAssignments: slot.bucketAssignments }
        : undefined;
      if (existing) await this.manager.replacePreRegistration(existing.entryId, entries, disciplineId, meta);
      else await this.manager.addPreRegistration(entries, disciplineId, meta);
    }
  }
}
