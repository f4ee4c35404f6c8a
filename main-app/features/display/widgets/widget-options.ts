// Option definitions of the display widgets and how a widget's effective values come about:
// the definition's default, the value stored with the widget, and the operator's live override.
import type { WidgetConfig, WidgetControlValues } from '../../../shell';

export type WidgetOptionType = 'number' | 'fontSize' | 'checkbox' | 'text' | 'textarea' | 'file' | 'select';

/** One choice of a "select" option. */
export interface WidgetOptionChoice {
  value: string | number | boolean;
  label: string;
}

export interface WidgetOptionDefinition {
  type: WidgetOptionType;
  /** Key in the widget's `options` and in the control values. */
  property: string;
  /** Label key in the editor and on the operator panel. */
  translationKey: string;
  default: unknown;
  /** The editor insists on a value. */
  required?: boolean;
  /** The operator may override the value live. */
  remoteControl?: boolean;
  /** The override applies to every widget of the screen (`_screen`). */
  screenWide?: boolean;
  /** The override applies to every widget on every screen (`_global`). */
  global?: boolean;
  /** Unit shown in the editor ("px", "columns"). */
  unit?: string;
  /** The choices of a "select". */
  options?: readonly WidgetOptionChoice[];
  /** Styling hint for the editor ("dark-bg", "light-bg"). */
  extraClass?: string;
}

export interface WidgetDefinition {
  /** The widget type. */
  id: string;
  /** English label. */
  name: string;
  /** Absent for a type without options. */
  options?: readonly WidgetOptionDefinition[];
}

/** Choices whose labels are their values. */
export const plainChoices = (...values: string[]): WidgetOptionChoice[] =>
  values.map((value) => ({ value, label: value }));

const isMissing = (value: unknown) => value === undefined || value === null;
const isNumeric = (definition: WidgetOptionDefinition) =>
  definition.type === 'number' || definition.type === 'fontSize';

/**
 * A copy of the widget whose `options` hold exactly the definition's properties: a global
 * option from `_global`, a screen-wide one from `_screen` (both ignore the stored value), any
 * other from the widget's own control values, else its stored value; else the default. False, 0
 * and "" are values; numbers arrive as numbers.
 */
export function resolveWidgetOptions(
  definition: WidgetDefinition | undefined,
  widget: WidgetConfig,
  controlValues: WidgetControlValues | null | undefined,
): WidgetConfig {
  const options: Record<string, unknown> = {};
  for (const option of definition?.options ?? []) {
    let value: unknown;
    if (option.global) value = controlValues?.['_global']?.[option.property];
    else if (option.screenWide) value = controlValues?.['_screen']?.[option.property];
    else {
      value = controlValues?.[widget._id]?.[option.property];
      if (isMissing(value)) value = widget.options?.[option.property];
    }
    if (isMissing(value)) value = option.default;
    options[option.property] = isNumeric(option) ? Number(value) : value;
  }
  return { ...widget, options };
}

/** The operator's value for one widget's property, else the fallback, else the option's default. */
export function getWidgetControlValue(
  controlValues: WidgetControlValues | null | undefined,
  widgetId: string,
  property: string,
  definition: WidgetOptionDefinition,
  fallback?: unknown,
): unknown {
  const value = controlValues?.[widgetId]?.[property];
  if (value !== undefined) return isNumeric(definition) ? Number(value) : value;
  return fallback !== undefined ? fallback : definition.default;
}

function treeOption(property: string, type: WidgetOptionType, value: boolean | number, unit?: string) {
  const translationKey = 'ELIMINATION_TREE_' + property.replace(/[A-Z]/g, (c) => '_' + c).toUpperCase();
  const option: WidgetOptionDefinition = { type, property, translationKey, default: value };
  return unit ? { ...option, unit } : option;
}

export const ELIMINATION_TREE_WIDGET_OPTIONS: readonly WidgetOptionDefinition[] = [
  treeOption('centered', 'checkbox', true),
  treeOption('boxWidth', 'number', 220, 'px'),
  treeOption('boxHeight', 'number', 110, 'px'),
  treeOption('columnGap', 'number', 56, 'px'),
  treeOption('rowGap', 'number', 48, 'px'),
  treeOption('showLabels', 'checkbox', true),
  treeOption('labelTopPosition', 'checkbox', true),
  treeOption('enableRotation', 'checkbox', true),
  treeOption('showTreeName', 'checkbox', true),
];

export const STANDINGS_TABLE_WIDGET_OPTIONS: readonly WidgetOptionDefinition[] = [
  {
    type: 'number',
    property: 'fontSize',
    translationKey: 'DISPLAY-WIDGET_CONFIG-FONT_SIZE',
    default: 13,
    required: true,
    remoteControl: true,
  },
  { type: 'number', property: 'numColumns', translationKey: 'DISPLAY-WIDGET_CONFIG-NUM_COLUMNS', default: 1 },
  {
    type: 'number',
    property: 'scrollSpeed',
    translationKey: 'DISPLAY-WIDGET_CONFIG-SCROLL_SPEED',
    default: 5,
    remoteControl: true,
  },
  {
    type: 'checkbox',
    property: 'disableScroll',
    translationKey: 'DISPLAY-WIDGET_CONFIG-DISABLE_SCROLL',
    default: false,
    remoteControl: true,
  },
  {
    type: 'select',
    property: 'verticalAlign',
    translationKey: 'DISPLAY-WIDGET_CONFIG-VERTICAL_ALIGN',
    default: 'top',
    options: plainChoices('top', 'middle', 'bottom'),
  },
  {
    type: 'number',
    property: 'maxStandingsColumns',
    translationKey: 'DISPLAY-WIDGET_CONFIG-MAX_STANDINGS_COLUMNS',
    default: 5,
  },
];

/** A number option: zero, empty or not a number falls back to the default. */
export function numberOption(value: unknown, fallback: number): number {
  if (value === null || value === undefined || value === '') return fallback;
  const number = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(number) && number !== 0 ? number : fallback;
}

/** A checkbox option: a boolean, else the default. */
export function checkboxOption(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

/**
 * Every option of a table read from (resolved) values, with the table's defaults for zero,
 * empty and unknown values: the tree and standings widgets draw nothing sensible at size 0.
 */
export function readWidgetOptions(
  table: readonly WidgetOptionDefinition[],
  values: Record<string, unknown> | null | undefined,
): Record<string, boolean | number | string> {
  const result: Record<string, boolean | number | string> = {};
  for (const definition of table) {
    const value = values?.[definition.property];
    const fallback = definition.default as boolean | number | string;
    if (isNumeric(definition)) result[definition.property] = numberOption(value, fallback as number);
    else if (definition.type === 'checkbox') result[definition.property] = checkboxOption(value, fallback as boolean);
    else
      result[definition.property] =
        typeof value === 'string' && (definition.options ?? []).some((choice) => choice.value === value)
          ? value
          : fallback;
  }
  return result;
}
