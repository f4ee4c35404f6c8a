// Option tables of the match, text, image, QR code, registration and snow widgets.
import { plainChoices as plain, type WidgetOptionDefinition } from './widget-options';

const perWidget = { remoteControl: true } as const;
const screenWide = { remoteControl: true, screenWide: true } as const;

const fontSize = (value: number): WidgetOptionDefinition => ({
  type: 'number',
  property: 'fontSize',
  translationKey: 'DISPLAY-WIDGET_CONFIG-FONT_SIZE',
  default: value,
  required: true,
  ...perWidget,
});
const rowHeight = (value: number, required = true): WidgetOptionDefinition => ({
  type: 'number',
  property: 'rowHeight',
  translationKey: 'DISPLAY-WIDGET_CONFIG-ROW_HEIGHT',
  default: value,
  ...(required ? { required } : {}),
  ...perWidget,
});
const check = (property: string, key: string, value: boolean, level: object = {}): WidgetOptionDefinition => ({
  type: 'checkbox',
  property,
  translationKey: 'DISPLAY-WIDGET_CONFIG-' + key,
  default: value,
  ...level,
});
const COLOR_CHOICES = plain('default', 'primary', 'secondary');

export const CURRENT_MATCHES_WIDGET_OPTIONS: readonly WidgetOptionDefinition[] = [
  fontSize(20),
  rowHeight(80),
  check('showHeadline', 'SHOW_HEADLINE', true, perWidget),
  check('showTableHeader', 'SHOW_TABLE_HEADER', true, perWidget),
  check('showElapsedTime', 'SHOW_ELAPSED_TIME', true, screenWide),
  check('showDiscipline', 'SHOW_DISCIPLINE', true, screenWide),
  check('showGroup', 'SHOW_GROUP', true, screenWide),
  check('showRound', 'SHOW_ROUND', true, screenWide),
  check('groupByOrigin', 'GROUP_BY_ORIGIN', false),
  {
    type: 'number',
    property: 'numColumns',
    translationKey: 'DISPLAY-WIDGET_CONFIG-NUM_COLUMNS',
    default: 1,
    required: true,
    unit: 'columns',
  },
  check('highlightNewMatches', 'HIGHLIGHT_NEW_MATCHES', true),
];

export const NEXT_MATCHES_WIDGET_OPTIONS: readonly WidgetOptionDefinition[] = [
  fontSize(20),
  rowHeight(40),
  check('showHeadline', 'SHOW_HEADLINE', true, perWidget),
  check('showDiscipline', 'SHOW_DISCIPLINE', true, screenWide),
  check('showGroup', 'SHOW_GROUP', true, screenWide),
  check('showRound', 'SHOW_ROUND', true, screenWide),
  check('showElapsedTime', 'SHOW_ELAPSED_TIME', true, screenWide),
];

export const IMAGE_WIDGET_OPTIONS: readonly WidgetOptionDefinition[] = [
  {
    type: 'file',
    property: 'imageDataDarkBg',
    translationKey: 'IMAGE-DARK-BG',
    default: '',
    required: true,
    extraClass: 'dark-bg',
  },
  {
    type: 'file',
    property: 'imageDataLightBg',
    translationKey: 'IMAGE-LIGHT-BG',
    default: '',
    required: true,
    extraClass: 'light-bg',
  },
];

export const TEXT_WIDGET_OPTIONS: readonly WidgetOptionDefinition[] = [
  { type: 'textarea', property: 'content', translationKey: 'TEXT_CONTENT', default: 'Text Widget!', required: true },
  { type: 'fontSize', property: 'fontSize', translationKey: 'FONT_SIZE', default: 24 },
  {
    type: 'select',
    property: 'fitMode',
    translationKey: 'DISPLAY-WIDGET_CONFIG-TEXT_FIT',
    default: 'shrink',
    options: [
      { value: 'fixed', label: 'Fixed size' },
      { value: 'shrink', label: 'Shrink to fit' },
      { value: 'fill', label: 'Fill box' },
    ],
  },
  {
    type: 'select',
    property: 'align',
    translationKey: 'TEXT_ALIGN',
    default: 'left',
    options: plain('left', 'center', 'right'),
  },
  {
    type: 'select',
    property: 'fontFamily',
    translationKey: 'FONT_FAMILY',
    default: 'roboto',
    options: [
      { value: 'roboto', label: 'Roboto' },
      { value: 'condensed', label: 'Roboto Condensed' },
    ],
  },
  {
    type: 'select',
    property: 'bold',
    translationKey: 'BOLD',
    default: 400,
    options: [
      { value: 400, label: 'Normal' },
      { value: 500, label: 'Medium' },
      { value: 700, label: 'Bold' },
    ],
  },
  { type: 'select', property: 'color', translationKey: 'COLOR', default: 'default', options: COLOR_CHOICES },
  {
    type: 'select',
    property: 'verticalAlign',
    translationKey: 'VERTICAL_ALIGN',
    default: 'middle',
    options: plain('top', 'middle', 'bottom'),
  },
];

export const USER_TEXT_WIDGET_OPTIONS: readonly WidgetOptionDefinition[] = [
  {
    type: 'fontSize',
    property: 'fontSize',
    translationKey: 'DISPLAY-WIDGET_CONFIG-FONT_SIZE',
    default: 24,
    ...perWidget,
  },
  {
    type: 'select',
    property: 'align',
    translationKey: 'DISPLAY-WIDGET_CONFIG-TEXT_ALIGN',
    default: 'left',
    options: plain('left', 'center', 'right'),
    ...perWidget,
  },
  {
    type: 'number',
    property: 'columnCount',
    translationKey: 'DISPLAY-WIDGET_CONFIG-COLUMN_COUNT',
    default: 1,
    ...perWidget,
  },
  {
    type: 'textarea',
    property: 'globalUserText',
    translationKey: 'DISPLAY-WIDGET_CONFIG-TEXT_CONTENT',
    default: '',
    required: true,
    remoteControl: true,
    global: true,
  },
];

/** The QR code's options; its content defaults to the edition's live results address. */
export function qrCodeWidgetOptions(liveResultsUrl: string): readonly WidgetOptionDefinition[] {
  return [
    { type: 'text', property: 'qrContent', translationKey: 'QR_CONTENT', default: liveResultsUrl },
    { type: 'select', property: 'color', translationKey: 'COLOR', default: 'default', options: COLOR_CHOICES },
  ];
}

export const RESULT_PAGE_QR_CODE_WIDGET_OPTIONS: readonly WidgetOptionDefinition[] = [
  { type: 'select', property: 'color', translationKey: 'COLOR', default: 'default', options: COLOR_CHOICES },
];

export const REGISTRATION_LIST_WIDGET_OPTIONS: readonly WidgetOptionDefinition[] = [
  {
    type: 'fontSize',
    property: 'fontSize',
    translationKey: 'DISPLAY-WIDGET_CONFIG-FONT_SIZE',
    default: 18,
    ...perWidget,
  },
  rowHeight(48, false),
  {
    type: 'number',
    property: 'columnCount',
    translationKey: 'DISPLAY-WIDGET_CONFIG-COLUMN_COUNT',
    default: 6,
    ...perWidget,
  },
  {
    type: 'select',
    property: 'sort',
    translationKey: 'DISPLAY-WIDGET_CONFIG-SORT',
    default: 'byNameAsc',
    options: [
      { value: 'byNameAsc', label: 'Name Asc' },
      { value: 'byNameDesc', label: 'Name Desc' },
      { value: 'byAddedAsc', label: 'Added Asc' },
      { value: 'byAddedDesc', label: 'Added Desc' },
    ],
  },
  check('groupByLetter', 'GROUP_BY_LETTER', true),
  {
    type: 'select',
    property: 'textColor',
    translationKey: 'DISPLAY-WIDGET_CONFIG-TEXT_COLOR',
    default: 'text',
    options: plain('text', 'primary', 'secondary'),
  },
];

/** Snow falls by default when the display's clock says December as the page loads. */
export function snowWidgetOptions(now = new Date()): readonly WidgetOptionDefinition[] {
  return [check('enabled', 'ENABLE_SNOW', now.getMonth() === 11, perWidget)];
}
