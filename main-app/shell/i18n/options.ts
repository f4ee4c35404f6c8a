// The kit's texts and the application's compile alike: the message format is the kit's.
export { MESSAGE_FORMAT_OPTIONS } from '../../ui-kit/providers';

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
