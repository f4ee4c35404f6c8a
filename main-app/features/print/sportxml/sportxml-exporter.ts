// Converts a loaded tournament into result documents, one per group of every
// stage of every discipline, for a federation's rating system.
import { NO_PARTNER_ENTRY_ID, isEliminationMode, type EngineRecord, type TournamentReader } from '@zel/engine';
import { splitFullName } from '../../../players/providers';
import { element, type SportXMLElement, type SportXMLPlayerMap } from './sportxml-model';

const NO_PARTNER_NAME = 'N.N.';

/** Group and stage names that are translation keys, replaced by their texts. */
export const TRANSLATED_GROUP_NAMES = ['COMMON-QUALIFICATION', 'COMMON-PRELIMINARY_ROUND', 'COMMON-ELIMINATION'];
/** The name of an unnamed group, with "{index}" for its position from 1. */
export const GROUP_NAME_KEY = 'COMMON-TOURNAMENT-GROUP_NAME';

/** Texts in the user's language of the keys above. */
export type SportXMLTranslations = Readonly<Record<string, string>>;

const SYSTEMS: Readonly<Record<string, string>> = {
  whist: 'Monster-DYP',
  monster_dyp: 'Monster-DYP',
  rounds: 'Schweizer System',
  round_robin: 'Schweizer System',
  swiss: 'Schweizer System',
  elimination: 'KO-System',
  double_elimination: 'KO-System',
  direct_playoffs: 'KO-System',
  poules: 'KO-System',
};

export function getSystem(mode: string): string {
  const system = Object.prototype.hasOwnProperty.call(SYSTEMS, mode) ? SYSTEMS[mode] : undefined;
  if (!system) throw new Error('SportXMLExporter: Unknown mode: ' + mode);
  return system;
}

/** A stored record of any kind, as the conversion reads it (every stored record has an id). */
type Rec = EngineRecord & { _id: string } & Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any -- records of every kind, read field by field

const byId = (a: Rec, b: Rec) =>
  String(a['_id']) < String(b['_id']) ? -1 : String(a['_id']) > String(b['_id']) ? 1 : 0;
const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));

export class SportXMLExporter {
  constructor(
    private readonly reader: TournamentReader,
    private readonly playerMap: SportXMLPlayerMap,
    private readonly translations: SportXMLTranslations = {},
  ) {}

  convertAll(tournamentId: string): SportXMLElement[] {
    const tournament = this.reader.tournamentById(tournamentId) as Rec;
    const disciplines = this.reader.disciplinesByTournament(tournamentId) as Rec[];
    const multiDiscipline = tournament?.['options']?.['multiDisciplineTournament'] === true || disciplines.length > 1;
    const documents: SportXMLElement[] = [];
    for (const discipline of disciplines) {
      for (const stage of this.reader.stagesByDiscipline(discipline['_id']) as Rec[]) {
        const groups = this.reader.groupsByStage(stage['_id']) as Rec[];
        for (const group of groups) {
          documents.push(this.convertGroup(discipline, stage, group, multiDiscipline, groups.length > 1));
        }
      }
    }
    return documents;
  }

  convertGroup(
    discipline: Rec,
    stage: Rec,
    group: Rec,
    multiDiscipline: boolean,
    severalGroups: boolean,
  ): SportXMLElement {
    const singles = discipline['entryType'] === 'single' || discipline['entryType'] === 'monster_dyp';
    const rows = this.reader.standingsByGroup(group['_id'], { includeDeactivated: true }) as Rec[];
    const meldungen = rows.flatMap((row) => this.convertEntry(row, singles));
    const runden = this.convertRounds(group, stage);
    let name = this.translatedName(text(stage['name']));
    if (severalGroups) name += '_' + this.groupName(group);
    if (multiDiscipline) name = text(discipline['name']) + '_' + name;
    const system = getSystem(group['tournamentMode'] ?? stage['tournamentMode']);
    return element(
      'sport',
      [],
      [
        element(
          'disziplin',
          [
            ['name', name],
            ['system', system],
          ],
          [...meldungen, ...runden],
        ),
      ],
    );
  }

  convertEntry(row: Rec, singles: boolean): SportXMLElement[] {
    const platz = text(row['rank']);
    const entryId = text(row['entryId']);
    if (entryId === NO_PARTNER_ENTRY_ID)
      return [
        element('meldung', [
          ['name', NO_PARTNER_NAME],
          ['platz', platz],
        ]),
      ];
    const entry = this.entry(entryId);
    if (!entry)
      return [
        element('meldung', [
          ['name', ''],
          ['platz', platz],
        ]),
      ];
    switch (entry['type']) {
      case 'team': {
        const players = this.teamPlayers(entry);
        if (singles) {
          return players.map((p) =>
            element(
              'meldung',
              [
                ['name', this.getPlayerName(p)],
                ['platz', platz],
              ],
              [this.convertPlayer(p)],
            ),
          );
        }
        const names = players.map((p) => this.getPlayerName(p)).join(' / ');
        return [
          element(
            'meldung',
            [
              ['name', names],
              ['platz', platz],
            ],
            players.map((p) => this.convertPlayer(p)),
          ),
        ];
      }
      case 'player':
      case 'player_name':
        return [
          element(
            'meldung',
            [
              ['name', this.getPlayerName(entry)],
              ['platz', platz],
            ],
            [this.convertPlayer(entry)],
          ),
        ];
      case 'pre-registration-no-partner':
        return [
          element('meldung', [
            ['name', NO_PARTNER_NAME],
            ['platz', platz],
          ]),
        ];
      default:
        return [
          element('meldung', [
            ['name', text(entry['name'])],
            ['platz', platz],
          ]),
        ];
    }
  }

  getPlayerName(entry: Rec | undefined): string {
    if (!entry) return '';
    if (entry['type'] === 'player_name') {
      const { firstName, lastName } = splitFullName(text(entry['name']));
      return firstName && lastName ? `${lastName}, ${firstName}` : text(entry['name']);
    }
    if (entry['type'] === 'player') return `${text(entry['lastName'])}, ${text(entry['firstName'])}`;
    return text(entry['name']);
  }

  convertPlayer(entry: Rec | undefined): SportXMLElement {
    const attrs = (name: string, nachname: string, vorname: string, verein: string, spielerpass: string) =>
      element('spieler', [
        ['name', name],
        ['nachname', nachname],
        ['vorname', vorname],
        ['verein', verein],
        ['spielerpass', spielerpass],
      ]);
    if (!entry) return attrs('', '', '', '', '');
    if (entry['type'] === 'player_name') {
      const { firstName, lastName } = splitFullName(text(entry['name']));
      return attrs(`${lastName}, ${firstName}`, lastName, firstName, '', '');
    }
    let verein: string | undefined;
    let spielerpass: string | undefined;
    for (const ref of (entry['reference'] ?? []) as Rec[]) {
      const meta = this.playerMap.get(text(ref?.['_id']));
      if (!meta) continue;
      verein ??= meta.verein;
      spielerpass ??= meta.spielerpass;
      break;
    }
    return attrs(
      this.getPlayerName(entry),
      text(entry['lastName']),
      text(entry['firstName']),
      verein ?? '',
      spielerpass ?? '',
    );
  }

  convertRounds(group: Rec, stage: Rec): SportXMLElement[] {
    const rounds = [...(this.reader.roundsByGroup(group['_id']) as Rec[])].sort((a, b) => a['order'] - b['order']);
    const n = rounds.length;
    const elimination = isEliminationMode(group['tournamentMode'] ?? stage['tournamentMode']);
    const out: SportXMLElement[] = [];
    rounds.forEach((round, i) => {
      const no = elimination ? 20000 - n + (i + 1) - 1 : round['order'] + 1;
      const spiele = (this.reader.matchesByRound(round['_id']) as Rec[])
        .map((match) => this.convertMatch(match))
        .filter((spiel) => spiel.children.length > 0);
      if (spiele.length > 0) out.push(element('runde', [['no', String(no)]], spiele));
    });
    return out;
  }

  getEntryNameForMatch(side: unknown): string {
    if (side === undefined || side === null) return '';
    const ids = (Array.isArray(side) ? side : [side]).filter((id) => typeof id === 'string') as string[];
    return [...ids]
      .sort()
      .map((id) => {
        if (id === NO_PARTNER_ENTRY_ID) return NO_PARTNER_NAME;
        const entry = this.entry(id);
        if (!entry) return undefined;
        switch (entry['type']) {
          case 'player':
          case 'player_name':
            return this.getPlayerName(entry);
          case 'team':
            return this.teamPlayers(entry)
              .map((p) => this.getPlayerName(p))
              .join(' / ');
          case 'pre-registration-no-partner':
            return NO_PARTNER_NAME;
          default:
            return text(entry['name']);
        }
      })
      .filter((name): name is string => name !== undefined)
      .join(' / ');
  }

  private convertMatch(match: Rec): SportXMLElement {
    const sides = (match['entries'] ?? []) as unknown[];
    const sets: SportXMLElement[] = [];
    for (const encounter of (match['encounters'] ?? []) as unknown[][]) {
      for (const set of encounter ?? []) {
        if (!Array.isArray(set)) continue;
        const [home, guest] = set;
        if (home === undefined || home === null || guest === undefined || guest === null) continue;
        sets.push(
          element('satz', [
            ['heim', String(home)],
            ['gast', String(guest)],
          ]),
        );
      }
    }
    return element(
      'spiel',
      [
        ['heim', this.getEntryNameForMatch(sides[0])],
        ['gast', this.getEntryNameForMatch(sides[1])],
        ['no', text(match['order'])],
      ],
      sets,
    );
  }

  private translatedName(name: string): string {
    return TRANSLATED_GROUP_NAMES.includes(name) ? (this.translations[name] ?? name) : name;
  }

  private groupName(group: Rec): string {
    const name = text(group['name']);
    if (name) return this.translatedName(name);
    const template = this.translations[GROUP_NAME_KEY] ?? 'Group {index}';
    return template.replace('{index}', String((group['order'] ?? 0) + 1));
  }

  private entry(id: string): Rec | undefined {
    return (this.reader.entryOrNullById(id) as Rec | null) ?? undefined;
  }

  private teamPlayers(team: Rec): Rec[] {
    return ((team['players'] ?? []) as unknown[])
      .filter((id): id is string => typeof id === 'string')
      .map((id) => this.entry(id))
      .filter((p): p is Rec => p !== undefined)
      .sort(byId);
  }
}
