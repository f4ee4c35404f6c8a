import type { Entry } from '@zel/engine';

import { splitFullName } from '../../../players';

/** One item of the registration service's answer. */
export interface RegistrationParticipant {
  _id: string;
  /** "team" for a team; any other value is a single player. */
  type?: string;
  name: string;
  hasExternalPlayers?: boolean;
}

export interface RegistrationGroup {
  name: 'companies' | 'mixed';
  entries: Entry[];
}

/** The placeholder entry of a missing partner: never an entry of its own. */
const NO_PARTNER = '<zel-no-partner>';

/** A participant as a tournament entry: a named team, or a player with the name split. */
export function convertParticipantToEntry(participant: RegistrationParticipant): Entry {
  const reference = [{ _id: participant._id, database: 'qvr' }];
  if (participant.type === 'team')
    return { _id: participant._id, type: 'team_name', name: participant.name, reference };
  const { firstName, lastName } = splitFullName(participant.name);
  return { _id: participant._id, type: 'player', firstName, lastName, categories: [], reference };
}

/**
 * The answer as the two groups: "companies" (no external players) and "mixed". An answer that is
 * not a list gives no groups; items without an id or a name, or the missing-partner placeholder,
 * are skipped with a warning, a repeated id is taken once.
 */
export function registrationGroups(answer: unknown, warn: (text: string) => void): RegistrationGroup[] {
  if (!Array.isArray(answer)) return [];
  const companies: Entry[] = [];
  const mixed: Entry[] = [];
  const seen = new Set<string>();
  for (const item of answer as unknown[]) {
    const p = item as Partial<RegistrationParticipant> | null;
    if (!p || typeof p._id !== 'string' || p._id === '' || typeof p.name !== 'string' || p._id === NO_PARTNER) {
      warn('Skipping a registration without an id or a name');
      continue;
    }
    if (seen.has(p._id)) continue;
    seen.add(p._id);
    const participant: RegistrationParticipant = {
      _id: p._id,
      name: p.name,
      type: typeof p.type === 'string' ? p.type : undefined,
      hasExternalPlayers: p.hasExternalPlayers === true,
    };
    (participant.hasExternalPlayers ? mixed : companies).push(convertParticipantToEntry(participant));
  }
  return [
    { name: 'companies', entries: companies },
    { name: 'mixed', entries: mixed },
  ];
}

/** The first discipline whose lower-cased name contains the group's name; none without one. */
export function preselectedDiscipline<D extends { _id: string; name?: string }>(
  groupName: string,
  disciplines: readonly D[],
): string | null {
  const needle = groupName.toLowerCase();
  return disciplines.find((d) => (d.name ?? '').toLowerCase().includes(needle))?._id ?? null;
}
