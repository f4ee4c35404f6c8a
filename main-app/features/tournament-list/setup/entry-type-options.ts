import { lookupModeConfig } from '@zel/engine';

export interface EntryTypeOption {
  value: string;
  label: string;
  explanation: string;
  numPlayersPerTeam?: number;
  /** The radio value: the value, or the value, ":" and the players per team (byp:3). */
  radioValue: string;
}

const ENTRY_TYPE_ROWS: ReadonlyArray<Omit<EntryTypeOption, 'radioValue'>> = [
  {
    value: 'single',
    label: 'TOURNAMENT_SETUP-ENTRY_TYPE-SINGLE',
    explanation: 'TOURNAMENT_SETUP-FORM_EXPLANATION-SINGLE',
  },
  { value: 'byp', label: 'TOURNAMENT_SETUP-ENTRY_TYPE-BYP', explanation: 'TOURNAMENT_SETUP-FORM_EXPLANATION-BYP' },
  {
    value: 'team_name',
    label: 'TOURNAMENT_SETUP-ENTRY_TYPE-TEAM_NAME',
    explanation: 'TOURNAMENT_SETUP-FORM_EXPLANATION-TEAM_NAME',
  },
  { value: 'dyp', label: 'TOURNAMENT_SETUP-ENTRY_TYPE-DYP', explanation: 'TOURNAMENT_SETUP-FORM_EXPLANATION-DYP' },
  {
    value: 'monster_dyp',
    label: 'TOURNAMENT_SETUP-ENTRY_TYPE-MONSTER_DYP',
    explanation: 'TOURNAMENT_SETUP-FORM_EXPLANATION-MONSTER_DYP',
  },
];

const withRadio = (row: Omit<EntryTypeOption, 'radioValue'>): EntryTypeOption => ({
  ...row,
  radioValue: row.numPlayersPerTeam ? `${row.value}:${row.numPlayersPerTeam}` : row.value,
});

/**
 * The entry types a mode offers, in the fixed order, never `dyp`. With triples allowed the
 * doubles row becomes two rows: doubles (2 players) and triples (3 players).
 */
export function buildEntryTypeOptions(mode: string, triplesAllowed: boolean): EntryTypeOption[] {
  const supported = lookupModeConfig(mode).supportedEntryTypes as string[];
  const rows: EntryTypeOption[] = [];
  for (const row of ENTRY_TYPE_ROWS) {
    if (row.value === 'dyp' || !supported.includes(row.value)) continue;
    if (row.value === 'byp' && triplesAllowed) {
      rows.push(withRadio({ ...row, numPlayersPerTeam: 2 }));
      rows.push(
        withRadio({
          value: 'byp',
          numPlayersPerTeam: 3,
          label: 'TOURNAMENT_SETUP-ENTRY_TYPE-TRIPLES',
          explanation: 'TOURNAMENT_SETUP-FORM_EXPLANATION-TRIPLES',
        }),
      );
    } else {
      rows.push(withRadio(row));
    }
  }
  return rows;
}

/** Players per team that an entry type asks for, given the current number. */
export function playersPerTeamFor(
  entryType: string,
  current: number | null | undefined,
  triplesAllowed: boolean,
): number {
  const n = current ?? 0;
  switch (entryType) {
    case 'dyp':
      return 2;
    case 'byp':
      return n === 2 || (triplesAllowed && n === 3) ? n : 2;
    case 'monster_dyp':
      return Math.max(n, 2);
    default:
      return 1;
  }
}
