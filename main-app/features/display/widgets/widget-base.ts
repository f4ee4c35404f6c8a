// What every display widget is handed by the screen view, and the reading of its options.
import { Directive, input } from '@angular/core';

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

/** A widget whose options come from its table, its stored values and the operator's live values. */
@Directive()
export abstract class ControlledWidget {
  /** The widget as stored in the screen. */
  readonly widgetConfig = input<WidgetConfig>(EMPTY_WIDGET);
  /** The operator's live values. */
  readonly displayWidgetControlValues = input<WidgetControlValues>({});

  /** The widget's options resolved against `table`; read in a computed, it follows both inputs. */
  protected resolve(table: readonly WidgetOptionDefinition[]): Record<string, unknown> {
    return resolvedOptions(table, this.widgetConfig(), this.displayWidgetControlValues());
  }
}

/** A controlled widget that draws at the screen view's scale. */
@Directive()
export abstract class ScaledWidget extends ControlledWidget {
  /** The screen view's scale. */
  readonly scale = input(1);
}
