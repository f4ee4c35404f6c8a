import { DEPLOYMENT } from '../../../../main-app/shell/config/deployment';
import type { ZelAppConfig } from '../../../../main-app/shell/config/model';
import {
  AWS_CONFIG,
  SERVICE_URLS,
  configImage,
  externalLogo,
  productImages,
  themedImage,
} from '../../../sources/common';
import { PETANQUE_MODES } from '../../../sources/modes';
import { organization } from '../../../sources/organizations';

const config: ZelAppConfig = {
  appName: 'Boulvia',
  sport: 'petanque',
  appNameShort: 'Petanque',
  homepage: DEPLOYMENT.homepage,
  appUrl: DEPLOYMENT.appUrl,
  liveUrl: DEPLOYMENT.liveUrl,
  modes: PETANQUE_MODES,
  defaultStageOptions: {
    numPoints: 13,
    numSets: 1,
    pointsForWin: 1,
    pointsForDraw: 0,
    draw: false,
    quickEntry: false,
    byeRating: true,
    pairingStyle: 'dutch',
  },
  theme: {
    favicon: configImage('petanque', 'favicon/favicon-32x32.png'),
    colors: { primary: '#4657BB', secondary: '#FE5C52', accentOnDark: '#FE5C52' },
    images: {
      ...productImages('petanque'),
      gastrel: themedImage(externalLogo('gastrel-logo.png'), externalLogo('gastrel-logo.png')),
      mirandol: themedImage(externalLogo('mirandol-logo.webp'), externalLogo('mirandol-logo.webp')),
    },
  },
  featureFlags: {
    publicResultPage: true,
    forcedLogin: true,
    syncEnabled: true,
    hideDraw: true,
    hideSets: true,
    hideMultipleEncounters: true,
    supportsTriplesEntryType: true,
  },
  supportedLanguages: [
    { code: 'en', name: 'English' },
    { code: 'de', name: 'Deutsch' },
    { code: 'nl', name: 'Nederlands / Dutch (Beta)' },
    { code: 'it', name: 'Italiano / Italian (Beta)' },
    { code: 'da', name: 'Dansk / Danish (Beta)' },
  ],
  liveResultsUrl: DEPLOYMENT.liveResultsUrl.petanque,
  ...SERVICE_URLS,
  awsConfig: AWS_CONFIG,
  organizations: [
    organization({
      id: 'gastrel',
      shortName: 'GASTREL',
      longName: 'Gastrel Petanque Federation',
      sport: 'petanque',
      consent: true,
      playerDatabaseType: 'couchdb',
    }),
    organization({
      id: 'mirandol',
      shortName: 'Mirandol',
      longName: 'Mirandol Boules Service',
      sport: 'petanque',
      consent: true,
      playerDatabaseType: 'couchdb',
      service: true,
    }),
  ],
};

export default config;
