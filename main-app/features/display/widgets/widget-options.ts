// Option tables of the tree and standings widgets, and how their values are read.

export type WidgetOptionType = 'checkbox' | 'number' | 'select';
export type WidgetOptionOverride = 'none' | 'widget';

export interface WidgetOptionDefinition {
  property: string;
  type: WidgetOptionType;
  default: boolean | number | string;
  override: WidgetOptionOverride;
  label: string;
  unit?: string;
  required?: boolean;
  choices?: readonly string[];
}

function treeOption(
  property: string,
  type: WidgetOptionType,
  value: boolean | number,
  unit?: string,
): WidgetOptionDefinition {
  const label = 'ELIMINATION_TREE_' + property.replace(/[A-Z]/g, (c) => '_' + c).toUpperCase();
  return unit
    ? { property, type, default: value, override: 'none', label, unit }
    : { property, type, default: value, override: 'none', label };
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
    property: 'fontSize',
    type: 'number',
    default: 13,
    override: 'widget',
    label: 'DISPLAY-WIDGET_CONFIG-FONT_SIZE',
    required: true,
  },
  { property: 'numColumns', type: 'number', default: 1, override: 'none', label: 'DISPLAY-WIDGET_CONFIG-NUM_COLUMNS' },
  {
    property: 'scrollSpeed',
    type: 'number',
    default: 5,
    override: 'widget',
    label: 'DISPLAY-WIDGET_CONFIG-SCROLL_SPEED',
  },
  {
    property: 'disableScroll',
    type: 'checkbox',
    default: false,
    override: 'widget',
    label: 'DISPLAY-WIDGET_CONFIG-DISABLE_SCROLL',
  },
  {
    property: 'verticalAlign',
    type: 'select',
    default: 'top',
    override: 'none',
    label: 'DISPLAY-WIDGET_CONFIG-VERTICAL_ALIGN',
    choices: ['top', 'middle', 'bottom'],
  },
  {
    property: 'maxStandingsColumns',
    type: 'number',
    default: 5,
    override: 'none',
    label: 'DISPLAY-WIDGET_CONFIG-MAX_STANDINGS_COLUMNS',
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

/** Every option of a table read from stored values, with the table's defaults. */
export function readWidgetOptions(
  table: readonly WidgetOptionDefinition[],
  values: Record<string, unknown> | null | undefined,
): Record<string, boolean | number | string> {
  const result: Record<string, boolean | number | string> = {};
  for (const definition of table) {
    const value = values?.[definition.property];
    if (definition.type === 'number') result[definition.property] = numberOption(value, definition.default as number);
    else if (definition.type === 'checkbox')
      result[definition.property] = checkboxOption(value, definition.default as boolean);
    else
      result[definition.property] =
        typeof value === 'string' && (definition.choices ?? []).includes(value) ? value : definition.default;
  }
  return result;
}
