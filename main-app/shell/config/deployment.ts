// Deployment settings: everything that whoever deploys the system chooses
// (service addresses, identity-service ids, host names, keys, contact data).
// The edition sources under shared-assets read them when their JSON files are
// emitted, and the application reads the rest at run time. These values are
// the local deployment: every service is the local stand-in on 127.0.0.1:4310.
// Pure values, no framework imports.
import type { EnvironmentUrls, LocalizedText } from './model';

/** Base address of the local service (the online service's stand-in). */
export const LOCAL_SERVICE = 'http://127.0.0.1:4310';
/** The partner service's stand-in on the local machine (remote displays). */
export const PARTNER_LOCAL = 'http://127.0.0.1:9003';
/** Base address `make run` serves the web application at. */
const LOCAL_APP = 'http://127.0.0.1:4300';

const both = (url: string): EnvironmentUrls => ({ development: url, production: url });

export interface DeploymentSettings {
  /** Host names of web deployments and the configuration id each one starts (empty: always the default). */
  hostConfigurations: Readonly<Record<string, string>>;
  backendUrl: EnvironmentUrls;
  socketUrl: EnvironmentUrls;
  couchDb: EnvironmentUrls;
  registrationApiUrl: EnvironmentUrls;
  /** Base addresses of the public result pages. */
  liveResultsUrl: { tableSoccer: string; petanque: string };
  homepage: string;
  /** The documentation of the online service's API for users' own programs. */
  apiDocumentationUrl: string;
  appUrl: string;
  liveUrl: string;
  /** Privacy-policy pages per language, and the address used when an edition names none. */
  privacyUrl: LocalizedText;
  defaultPrivacyUrl: string;
  /** Identity service: one user pool and app client for every edition. */
  identity: {
    region: string;
    identityPoolId: string;
    userPoolId: string;
    clientId: string;
    endpoint?: string;
    authenticationFlowType?: 'USER_SRP_AUTH' | 'USER_PASSWORD_AUTH';
  };
  /** Web Push application-server public key (uncompressed P-256 point, base64url). */
  pushPublicKey: string;
  /** Shown in the problem-report texts. */
  supportEmail: string;
  /** Host of the analytics tag manager; null: no analytics. */
  analyticsHost: string | null;
  analyticsSiteId: string;
  /** The federation calendar of the `ravk` edition and its sponsor's site. */
  calendarUrl: string;
  calendarSponsorUrl: string;
  /**
   * The partner table-soccer service whose tournaments remote displays follow, per route name:
   * the socket server (its path "/presentation" is the namespace) and the HTTP base ("/commander").
   */
  partnerDisplaySources: Readonly<Record<string, { url: string; backendUrl: string; socketPath?: string }>>;
}

export const DEPLOYMENT: DeploymentSettings = {
  // `make run EDITION=<id>` serves the other editions under these loopback names.
  hostConfigurations: { 'petanque.localhost': 'petanque', 'ravk.localhost': 'ravk' },
  backendUrl: both(LOCAL_SERVICE),
  socketUrl: both(LOCAL_SERVICE),
  couchDb: both(`${LOCAL_SERVICE}/couchdb`),
  registrationApiUrl: both(`${LOCAL_SERVICE}/registration`),
  liveResultsUrl: {
    tableSoccer: `${LOCAL_SERVICE}/results/table_soccer`,
    petanque: `${LOCAL_SERVICE}/results/petanque`,
  },
  homepage: LOCAL_APP,
  apiDocumentationUrl: `${LOCAL_SERVICE}/api-docs`,
  appUrl: LOCAL_APP,
  liveUrl: `${LOCAL_SERVICE}/live`,
  privacyUrl: { de: `${LOCAL_SERVICE}/privacy/de`, en: `${LOCAL_SERVICE}/privacy/en` },
  defaultPrivacyUrl: `${LOCAL_SERVICE}/privacy/en`,
  identity: {
    region: 'eu-central-1',
    identityPoolId: '',
    userPoolId: 'eu-central-1_5sPy7yKCs',
    clientId: 'o7ath371pu6xq5njv0b4lihnam',
    endpoint: `${LOCAL_SERVICE}/identity/`,
    authenticationFlowType: 'USER_PASSWORD_AUTH',
  },
  pushPublicKey: 'BC3RtAP59bJpMVUM5-j0dKKlZ_Gxb6QhJFPzALm_-PXIlzsBQayztw9VsyZ_7_JhHrdrpmFTvgNXPuzXGs1HpO4',
  supportEmail: 'support@localhost',
  analyticsHost: null,
  analyticsSiteId: '5',
  calendarUrl: `${LOCAL_SERVICE}/calendar/ravk`,
  calendarSponsorUrl: `${LOCAL_SERVICE}/sponsor/tesselor`,
  // Production and staging are not part of the local deployment: their names fall back to the
  // broadcast channel until a deployment sets them.
  partnerDisplaySources: {
    'brasquel-local': {
      url: `${PARTNER_LOCAL}/presentation`,
      backendUrl: `${PARTNER_LOCAL}/commander`,
    },
  },
};
