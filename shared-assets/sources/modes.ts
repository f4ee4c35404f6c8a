// Mode tables of the editions: offer order, colours, icons and standings columns.
import type {
  AppModeConfig,
  ModeColor,
  ModeId,
  StandingsColumnConfig,
  StandingsColumnId,
} from '../../main-app/shell/config/model';

type ColumnSpec = StandingsColumnId | `${StandingsColumnId}:nosort` | `${StandingsColumnId}:hidden`;

/** "points" sorts and shows; ":nosort" shows without ranking; ":hidden" ranks without showing. */
export function columns(...specs: ColumnSpec[]): StandingsColumnConfig[] {
  return specs.map((spec) => {
    const [id, flag] = spec.split(':') as [StandingsColumnId, string | undefined];
    return { _id: id, sort: flag !== 'nosort', visible: flag !== 'hidden' };
  });
}

export const sharedModeIcon = (mode: ModeId) => `shared-assets/img/modes/${mode}.svg`;

const COLORS: Record<ModeId, ModeColor> = {
  swiss: 'modi-red',
  rounds: 'modi-blue',
  round_robin: 'modi-turquise',
  poules: 'modi-lila',
  snake_draw: 'modi-grey',
  whist: 'modi-orange',
  monster_dyp: 'modi-yellow',
  last_one_standing: 'modi-lila',
  elimination: 'modi-green',
  double_elimination: 'modi-petrol',
  direct_playoffs: 'modi-green',
  lord_have_mercy: 'modi-green',
};

const HIDDEN: ReadonlySet<ModeId> = new Set(['direct_playoffs', 'lord_have_mercy']);

function mode(
  name: ModeId,
  standingsColumns: StandingsColumnConfig[],
  extra: Partial<AppModeConfig> = {},
): AppModeConfig {
  // The two hidden modes draw the shared elimination icon.
  const icon = sharedModeIcon(HIDDEN.has(name) ? 'elimination' : name);
  return {
    name,
    icon,
    color: COLORS[name],
    standingsColumns,
    ...(HIDDEN.has(name) ? { hidden: true } : {}),
    ...extra,
  };
}

const tsRounds = () => columns('points', 'encounterDiff', 'setsDiff', 'goalsDiff', 'matches:nosort');
const tsElimination = () => columns('rank:nosort', 'result:hidden', 'prelimResult:hidden');

export const TABLE_SOCCER_MODES: AppModeConfig[] = [
  mode('swiss', columns('points', 'bh1', 'bh2:hidden', 'matches:nosort')),
  mode('rounds', tsRounds()),
  mode('round_robin', tsRounds()),
  mode('elimination', tsElimination()),
  mode(
    'monster_dyp',
    columns(
      'correctedPointsPerMatch',
      'averageBh1',
      'averageBh2:hidden',
      'encounterDiff',
      'setsDiff',
      'goalsDiff',
      'matches:nosort',
    ),
  ),
  mode('last_one_standing', columns('lives', 'lastRound', 'encounterDiff', 'setsDiff', 'goalsDiff')),
  mode('whist', tsRounds()),
  mode('double_elimination', tsElimination()),
  mode('direct_playoffs', columns('result')),
  mode('lord_have_mercy', tsElimination()),
];

const pqSwiss = () => columns('matchesWon', 'bh1', 'bh2:hidden', 'goalsDiff', 'matches:nosort');
const pqElimination = () =>
  columns('matchesWon:nosort', 'goalsDiff:nosort', 'goals:nosort', 'result:hidden', 'prelimResult:hidden');

export const PETANQUE_MODES: AppModeConfig[] = [
  mode('swiss', pqSwiss()),
  mode('rounds', pqSwiss()),
  mode('round_robin', pqSwiss()),
  mode('poules', columns('matchesWon:nosort', 'result:hidden', 'goalsDiff', 'goals:nosort')),
  mode('snake_draw', pqSwiss()),
  mode('whist', pqSwiss()),
  mode('monster_dyp', pqSwiss(), {
    icon: 'shared-assets/0/app-configurations/petanque/img/modes/monster-dyp.svg',
    supportsTriples: true,
    supportsPreventByes: true,
  }),
  mode('elimination', pqElimination()),
  mode('double_elimination', pqElimination()),
  mode('direct_playoffs', columns('result')),
  mode('lord_have_mercy', tsElimination()),
];
