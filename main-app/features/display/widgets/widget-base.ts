// What every display widget is handed by the screen view, and the reading of its options.
import type { WidgetConfig, WidgetControlValues } from '../../../shell';
import { resolveWidgetOptions, type WidgetOptionDefinition } from './widget-options';

/** A widget before the screen view hands the real one over. */
export const EMPTY_WIDGET: WidgetConfig = { _id: '', type: '', x: 0, y: 0, cols: 1, rows: 1, options: {} };

/** The widget's options resolved against its table and the operator's values. */
export function resolvedOptions(
  table: readonly WidgetOptionDefinition[],
  widget: WidgetConfig,
  controlValues: WidgetControlValues | null | undefined,
): Record<string, unknown> {
  return resolveWidgetOptions({ id: widget.type, name: widget.type, options: table }, widget, controlValues).options;
}

/** A stored option of a widget that reads its options directly, else the fallback. */
export function storedOption<T>(widget: WidgetConfig, property: string, fallback: T): T {
  const value = widget.options?.[property];
  return value === undefined || value === null ? fallback : (value as T);
}
