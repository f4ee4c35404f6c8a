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

// The federation edition: the table-soccer product with the federation's colour, icon and calendar.
const config: ZelAppConfig = {
  appName: 'Morvalen 3',
  sport: 'table_soccer',
  appNameShort: 'Morvalen',
  homepage: DEPLOYMENT.homepage,
  appUrl: DEPLOYMENT.appUrl,
  liveUrl: DEPLOYMENT.liveUrl,
  calendarConfig: {
    url: DEPLOYMENT.calendarUrl,
    title: 'RAVK Tournament Calendar',
    filter: 'ravk',
    headerLayout: 'logo-left-headline-center',
    headline: 'Official RAVK Tournament Calendar',
  },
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
    favicon: configImage('ravk', 'favicon/RAVK_DE_logo-fav_96px.png'),
    colors: { primary: '#008f39', secondary: '#e16f3d', accentOnDark: '#008f39' },
    images: {
      ...productImages('table_soccer', { logo: 'Morvalen Logo', poweredBy: 'Powered by Morvalen' }),
      ravk: themedImage(externalLogo('ravk-logo-dark-bg.svg'), externalLogo('ravk-logo.svg'), { alt: 'RAVK Logo' }),
      tesselor: themedImage(externalLogo('tesselor-logo.svg'), externalLogo('tesselor-logo.svg'), {
        alt: 'Powered by Tesselor',
      }),
      calendarSponsor: themedImage(
        configImage('ravk', 'powered-by-tesselor_dark-bg.svg'),
        configImage('ravk', 'powered-by-tesselor_light-bg.svg'),
        { alt: 'Powered by Tesselor', link: DEPLOYMENT.calendarSponsorUrl },
      ),
      calendarLogo: themedImage(configImage('ravk', 'ravk-logo-dark-bg.svg'), configImage('ravk', 'ravk-logo.svg'), {
        alt: 'RAVK Logo',
      }),
    },
  },
  featureFlags: { publicResultPage: true, forcedLogin: true, syncEnabled: true, calendarOnly: true },
  supportedLanguages: [
    { code: 'en', name: 'English' },
    { code: 'de', name: 'Deutsch' },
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
      calendar: 'consent-to-publish',
    }),
    organization({
      id: 'velkor',
      shortName: 'VELKOR',
      longName: 'Velkor Table Soccer Federation',
      sport: 'table_soccer',
      consent: false,
    }),
  ],
};

export default config;
