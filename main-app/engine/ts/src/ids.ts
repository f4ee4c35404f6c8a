import { engineCommands } from './bridge';

const idsCommands = engineCommands('ids', ['newId', 'teamId']);

export type TournamentId = string;
export type DisciplineId = string;
export type StageId = string;
export type GroupId = string;
export type RoundId = string;
export type MatchId = string;
export type EntryId = string;
export type CourtId = string;

/** The partner placeholder of a pre-registration without partner. */
export const NO_PARTNER_ENTRY_ID = '<zel-no-partner>';

/** A new id: "zel:" followed by 13 random characters of 0-9A-Za-z. */
export function newId(): string {
  return idsCommands.newId<string>({});
}

/**
 * The id of a match side: an entry id as it is; a list of member ids sorted and joined with "_"
 * (missing members written "<null>", sorted last).
 */
export function teamId(members: EntryId | ReadonlyArray<string | null | undefined>): EntryId {
  return idsCommands.teamId<string>({
    members: typeof members === 'string' ? members : members.map((m) => m ?? null),
  });
}
