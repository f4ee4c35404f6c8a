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
import { TABLE_SOCCER_MODES } from '../../../sources/modes';
import { organization } from '../../../sources/organizations';

const config: ZelAppConfig = {
  appName: 'Morvalen 3',
  sport: 'table_soccer',
  appNameShort: 'Morvalen',
  homepage: DEPLOYMENT.homepage,
  appUrl: DEPLOYMENT.appUrl,
  liveUrl: DEPLOYMENT.liveUrl,
  modes: TABLE_SOCCER_MODES,
  defaultStageOptions: {
    numPoints: 7,
    numSets: 1,
    pointsForWin: 2,
    pointsForDraw: 1,
    draw: false,
    quickEntry: false,
    byeRating: true,
  },
  theme: {
    favicon: configImage('table_soccer', 'favicon/favicon.png'),
    colors: { primary: '#8dbd6b', secondary: '#e16f3d', accentOnDark: '#8dbd6b' },
    images: {
      ...productImages('table_soccer'),
      ravk: themedImage(externalLogo('ravk-logo-dark-bg.svg'), externalLogo('ravk-logo.svg')),
      ravkSimple: themedImage(externalLogo('ravk-logo-simple-dark-bg.svg'), externalLogo('ravk-logo-simple.svg')),
      velkor: themedImage(externalLogo('velkor-logo.png'), externalLogo('velkor-logo.png')),
      tesselor: themedImage(externalLogo('tesselor-logo.svg'), externalLogo('tesselor-logo.svg')),
      drumet: themedImage(externalLogo('drumet-logo.png'), externalLogo('drumet-logo.png')),
      sanquo: themedImage(externalLogo('sanquo-logo.svg'), externalLogo('sanquo-logo.svg')),
    },
  },
  featureFlags: { publicResultPage: true, forcedLogin: true, syncEnabled: true },
  supportedLanguages: [
    { code: 'en', name: 'English' },
    { code: 'de', name: 'Deutsch / German' },
    { code: 'nl', name: 'Nederlands / Dutch' },
    { code: 'it', name: 'Italiano / Italian (Beta)' },
    { code: 'da', name: 'Dansk / Danish (Beta)' },
  ],
  privacyUrl: { de: DEPLOYMENT.privacyUrl['de'], en: DEPLOYMENT.privacyUrl['en'] },
  liveResultsUrl: DEPLOYMENT.liveResultsUrl.tableSoccer,
  ...SERVICE_URLS,
  awsConfig: AWS_CONFIG,
  organizations: [
    organization({
      id: 'ravk',
      shortName: 'RAVK',
      longName: 'Ravkan Table Soccer Association',
      sport: 'table_soccer',
      consent: true,
      playerDatabaseType: 'couchdb',
      calendar: 'joined',
    }),
    organization({
      id: 'velkor',
      shortName: 'VELKOR',
      longName: 'Velkor Table Soccer Federation',
      sport: 'table_soccer',
      consent: true,
      playerDatabaseType: 'couchdb',
    }),
    organization({
      id: 'drumet',
      shortName: 'DRUMET',
      longName: 'Drumet Table Football League',
      sport: 'table_soccer',
      consent: true,
      playerDatabaseType: 'couchdb',
      dutch: true,
    }),
    organization({
      id: 'sanquo',
      shortName: 'SANQUO',
      longName: 'Sanquo Table Soccer Union',
      sport: 'table_soccer',
      consent: true,
      playerDatabaseType: 'couchdb',
      dutch: true,
    }),
  ],
};

export default config;
