// Records of an edition's app configuration (`zel-app-config.json`) and the
// build constants. Pure types and constants: the edition sources under
// shared-assets import them, so nothing here may pull in the framework.
import type { StandingsColumnConfig } from '@zel/engine';

export type { StandingsColumnConfig, StandingsColumnId } from '@zel/engine';

/** A development/production pair of addresses; the built application reads `production`. */
export interface EnvironmentUrls {
  development: string;
  production: string;
}

export type ModeId =
  | 'swiss'
  | 'rounds'
  | 'round_robin'
  | 'poules'
  | 'snake_draw'
  | 'elimination'
  | 'double_elimination'
  | 'direct_playoffs'
  | 'lord_have_mercy'
  | 'monster_dyp'
  | 'last_one_standing'
  | 'whist';

export type ModeColor =
  | 'modi-red'
  | 'modi-blue'
  | 'modi-turquise'
  | 'modi-green'
  | 'modi-yellow'
  | 'modi-lila'
  | 'modi-orange'
  | 'modi-petrol'
  | 'modi-grey';

export interface AppModeConfig {
  name: ModeId;
  /** Site-relative path of an SVG file holding a group with the id "icon". */
  icon: string;
  color: ModeColor;
  standingsColumns: StandingsColumnConfig[];
  /** Kept out of the mode picker for new stages; still known to every other reader. */
  hidden?: boolean;
  supportsTriples?: boolean;
  supportsPreventByes?: boolean;
}

export interface DefaultStageOptions {
  numPoints: number;
  numSets: number;
  pointsForWin: number;
  pointsForDraw: number;
  draw: boolean;
  quickEntry: boolean;
  byeRating: boolean;
  /** Absent means "monrad". */
  pairingStyle?: 'monrad' | 'dutch';
}

export interface ThemedImage {
  /** Variant for dark backgrounds: a site-relative path or an address. */
  darkMode: string;
  lightMode: string;
  alt?: string;
  /** When set, the image opens this address externally. */
  link?: string;
}

export interface AppThemeColors {
  /** "#" and six (or three) hexadecimal digits. */
  primary: string;
  secondary: string;
  accentOnDark: string;
}

export interface AppTheme {
  /** Its folder also holds apple-touch-icon.png, safari-pinned-tab.svg and browserconfig.xml. */
  favicon: string;
  colors: AppThemeColors;
  /** Every edition has logoSmall, logoLarge and logoPoweredBy. */
  images: Record<string, ThemedImage>;
}

export interface FeatureFlags {
  publicResultPage: boolean;
  forcedLogin: boolean;
  forceLoginGroups?: string[];
  syncEnabled: boolean;
  hideDraw?: boolean;
  hideSets?: boolean;
  hideMultipleEncounters?: boolean;
  supportsTriplesEntryType?: boolean;
  calendarOnly?: boolean;
}

export type LanguageCode = 'en' | 'de' | 'nl' | 'it' | 'da';

export interface SupportedLanguage {
  code: LanguageCode;
  /** Label of the language select. */
  name: string;
}

/** A text per language code. */
export type LocalizedText = Partial<Record<string, string>>;

export interface AwsAuthConfig {
  Auth: {
    region: string;
    identityPoolId: string;
    userPoolId: string;
    clientId: string;
    /** Address of the identity service; absent: the service's own regional address. */
    endpoint?: string;
    /** Sign-in flow; absent: SRP. */
    authenticationFlowType?: 'USER_SRP_AUTH' | 'USER_PASSWORD_AUTH';
  };
}

export interface OrganizationDialogTexts {
  title: LocalizedText;
  description: LocalizedText;
  confirmLabel: LocalizedText;
}

export interface OrganizationConfig {
  id: string;
  shortName: string;
  longName: string;
  group: string;
  logoImageId: string;
  playerDatabase?: string;
  playerDatabaseType?: 'couchdb';
  joinDialog: OrganizationDialogTexts & { consentLabel?: LocalizedText };
  leaveDialog: OrganizationDialogTexts;
}

export interface CalendarConfig {
  url: string;
  title: string;
  filter: string;
  headerLayout: 'logo-left-headline-center';
  headline: string;
}

/** The read-only configuration of one edition; every file carries its fields in this order. */
export interface ZelAppConfig {
  appName: string;
  sport: string;
  appNameShort: string;
  homepage: string;
  appUrl: string;
  liveUrl: string;
  calendarConfig?: CalendarConfig;
  modes: AppModeConfig[];
  defaultStageOptions: DefaultStageOptions;
  theme: AppTheme;
  featureFlags: FeatureFlags;
  supportedLanguages?: SupportedLanguage[];
  privacyUrl?: LocalizedText;
  liveResultsUrl: string;
  backendUrl: EnvironmentUrls;
  socketUrl: EnvironmentUrls;
  registrationApiUrl?: EnvironmentUrls;
  couchDb: EnvironmentUrls;
  awsConfig: AwsAuthConfig;
  organizations?: OrganizationConfig[];
}

/** The 14 keys whose absence stops the start, in the order they are reported. */
export const REQUIRED_APP_CONFIG_KEYS = [
  'appName',
  'sport',
  'appNameShort',
  'homepage',
  'appUrl',
  'liveUrl',
  'modes',
  'defaultStageOptions',
  'theme',
  'liveResultsUrl',
  'backendUrl',
  'socketUrl',
  'awsConfig',
  'featureFlags',
] as const;

export interface BuildInfo {
  buildNumber: number;
  /** ISO-8601 UTC time of the build. */
  buildTime: string;
  version: string;
}

/** The build number; also the name of the asset folder the site carries beside folder 0. */
export const BUILD_NUMBER = 9;
export const APP_VERSION = '3.0.0';
