// The rows of the standings settings dialog and what its buttons do to them.
import { StandingsCalculator, type StandingsColumnConfig, type StandingsConfig, type StageOptions } from '@zel/engine';

/** The dialog's form value: the configuration with its rows in displayed order. */
export function settingsFromConfig(
  mode: string,
  options: StageOptions,
  config: Partial<StandingsConfig>,
): StandingsConfig {
  const selected = StandingsCalculator.getSelectedColumns(mode, options, config.columns ?? []);
  return {
    direction: config.direction ?? 'rtl',
    hidePaused: config.hidePaused ?? false,
    hideRemoved: config.hideRemoved ?? true,
    columns: selected.map((c) => ({ _id: c._id, visible: c.visible, sort: c.sort })),
  };
}

/**
 * The row the add button appends: the first catalogue column not yet among the rows, visible,
 * sorting as the stage's saved configuration has it; null when every column is present.
 */
export function nextColumnRow(
  mode: string,
  options: StageOptions,
  savedColumns: StandingsColumnConfig[],
  rows: readonly StandingsColumnConfig[],
): StandingsColumnConfig | null {
  const present = new Set(rows.map((r) => r._id));
  const next = StandingsCalculator.listAllColumns(mode, options, savedColumns).find((c) => !present.has(c._id));
  return next ? { _id: next._id, visible: true, sort: next.sort } : null;
}
