import type { MessageFormatConfig } from 'ngx-translate-messageformat-compiler';

/** The ten namespaces under i18n/, in loading order. */
export const TRANSLATION_NAMESPACES = [
  'shared',
  'tournament-setup',
  'tournament-list',
  'check-in',
  'tournament',
  'player-db',
  'account',
  'display',
  'sync',
  'error-report',
] as const;

/**
 * The sports whose editions have an override folder under i18n/shared/sport-overrides/; any
 * other sport requests no override file.
 */
export const SPORTS_WITH_OVERRIDES: readonly string[] = ['petanque'];

/** ICU MessageFormat, compiled per language: strict plural keys, lenient "#", USD, no formatters, no bidi marks. */
export const MESSAGE_FORMAT_OPTIONS: MessageFormatConfig = {
  biDiSupport: false,
  formatters: {},
  strictNumberSign: false,
  currency: 'USD',
  strictPluralKeys: true,
};
