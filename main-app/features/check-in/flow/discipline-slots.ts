// The discipline lines of the entry being edited: where its players are checked in or
// pre-registered, and where they could still go.
import {
  NO_PARTNER_ENTRY_ID,
  lookupModeConfig,
  type BucketAssignment,
  type Discipline,
  type EntryId,
  type EntryRelation,
  type PreRegistration,
  type Stage,
  type TournamentReader,
} from '@zel/engine';

import { SearchPlayer, DisciplineSearchItem, type DisciplineItemData, type SearchItem } from '../../../players';

export interface DisciplineSlot {
  /** The entry relation or pre-registration the slot stands for. */
  assignmentId?: string;
  /** The entry of that relation or pre-registration. */
  entryId?: EntryId;
  discipline: Discipline;
  /** The players that will form the entry; empty: the entry is not (or no longer) in this discipline. */
  players: SearchPlayer[];
  /** The slot cannot be chosen. */
  disabled: boolean;
  /** The players include the no-partner placeholder. */
  incomplete: boolean;
  bucketAssignments?: BucketAssignment[];
}

export interface DisciplineSlots {
  open: DisciplineSlot[];
  checkedIn: DisciplineSlot[];
}

/** Where the players of an entry are registered, as the list's strategy reads it. */
export interface SlotRegistrations {
  assignmentsForPlayer(player: SearchPlayer): EntryRelation[];
  openRegistrationsForPlayer(player: SearchPlayer): PreRegistration[];
}

const NOT_STARTED: ReadonlyArray<Stage['state']> = ['planned', 'group-creation'];

export const isNoPartner = (player: SearchPlayer): boolean => player._id === NO_PARTNER_ENTRY_ID;

function distinctById<T extends { _id: string }>(lists: T[][]): T[] {
  const seen = new Set<string>();
  return lists.flat().filter((record) => !seen.has(record._id) && !!seen.add(record._id));
}

/** The stage has started and its mode takes no entries once it runs. */
export function isLateBlocked(stage: Stage | null | undefined): boolean {
  if (!stage || NOT_STARTED.includes(stage.state)) return false;
  return !lookupModeConfig(stage.tournamentMode).supportsLateCheckIn;
}

function memberOf(reader: TournamentReader, id: EntryId): SearchPlayer {
  if (id === NO_PARTNER_ENTRY_ID) return SearchPlayer.fromNoPartner();
  const entry = reader.entryById(id);
  // Team-name entries are checked in under the typed name of the box, so they count as players here.
  if (entry.type !== 'player' && entry.type !== 'player_name' && entry.type !== 'team_name')
    throw new Error('Entry is not a player');
  return SearchPlayer.fromEntry(entry);
}

/**
 * The slots of the selected players, discipline by discipline in tournament order: a checked-in
 * slot per relation, an open slot per open registration, an empty open slot where the players are
 * in neither and the discipline still takes entries. In pre-registration mode a discipline that no
 * longer takes entries still gets a disabled empty slot while no open slot exists at all.
 */
export function buildDisciplineAssignments(
  reader: TournamentReader,
  registrations: SlotRegistrations,
  players: readonly SearchPlayer[],
  mode: 'check-in' | 'pre-registration',
): DisciplineSlots {
  const relations = distinctById(players.map((p) => registrations.assignmentsForPlayer(p)));
  const openRegistrations = distinctById(players.map((p) => registrations.openRegistrationsForPlayer(p)));
  const slots: DisciplineSlots = { open: [], checkedIn: [] };
  for (const discipline of reader.disciplinesByTournament(reader.tournamentId())) {
    const first = reader.stagesByDiscipline(discipline._id)[0];
    const firstStarted = !!first && !NOT_STARTED.includes(first.state);
    const lateBlocked = isLateBlocked(reader.latestStageOrNullByDiscipline(discipline._id));
    const here = relations.filter((r) => r.disciplineId === discipline._id);
    const open = openRegistrations.filter((r) => r.disciplineId === discipline._id);
    if (here.length === 0 && open.length === 0 && !lateBlocked) {
      slots.open.push({ discipline, players: [], disabled: false, incomplete: false });
      continue;
    }
    for (const relation of here)
      slots.checkedIn.push({
        assignmentId: relation._id,
        entryId: relation.entryId,
        discipline,
        players: relation.playerIds.map((id) => memberOf(reader, id)),
        disabled: firstStarted,
        incomplete: false,
        bucketAssignments: relation.entryMeta?.bucketAssignments,
      });
    for (const registration of open) {
      const members = registration.playerIds.map((id) => memberOf(reader, id));
      slots.open.push({
        assignmentId: registration._id,
        entryId: registration.entryId,
        discipline,
        players: members,
        disabled: false,
        incomplete: members.some(isNoPartner),
        bucketAssignments: registration.entryMeta?.bucketAssignments,
      });
    }
    if (mode === 'pre-registration' && slots.open.length === 0)
      slots.open.push({ discipline, players: [], disabled: lateBlocked, incomplete: false });
  }
  return slots;
}

/** The row of a slot in the discipline lists. */
export function disciplineSlotItem(
  slot: DisciplineSlot,
  open: boolean,
  names: (players: readonly SearchPlayer[]) => string,
): SearchItem<DisciplineItemData> {
  const hasPlayers = slot.players.length > 0;
  return DisciplineSearchItem.fromDiscipline(
    slot.assignmentId ?? slot.discipline._id,
    slot.discipline,
    hasPlayers ? names(slot.players) : (slot.discipline.name ?? ''),
    hasPlayers && (!open || !slot.incomplete),
    slot.disabled,
    open && slot.incomplete,
  );
}
