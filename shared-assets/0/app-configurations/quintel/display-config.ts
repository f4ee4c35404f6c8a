import type { ZelDisplayConfig } from '../../../../main-app/shell/display-config/model';
import { DISPLAY_CONFIG_ID, image, lightTheme, pngAttachment, screen } from '../../../sources/display';
import background from './img/backround.png';
import checkInBackground from './img/bg-check-in.png';
import headline from './img/headline.png';
import logo from './img/logo-quintel-auf-hell.png';

// A venue with its own pictures behind every screen; both themes keep the light colours.
const logoImage = image('logo-quintel-auf-hell.png', 'logo-quintel-auf-hell.png');
const headlineImage = image('headline.png', 'headline.png');
const backgroundImage = { imageDataDarkBg: 'backround.png', imageDataLightBg: 'backround.png' };
const colors = { primary: '#0070f2', secondary: '#0070f2' };

const config: ZelDisplayConfig = {
  _id: DISPLAY_CONFIG_ID,
  screens: [
    screen(
      'default',
      'Logo',
      20,
      [
        ['image', 4, 8, 16, 4, headlineImage],
        ['result-page-qr-code', 21, 16, 3, 3],
        ['image', 0, 16, 5, 3, logoImage],
        ['user-text', 0, 12, 24, 4, { fontSize: 60, align: 'center' }],
      ],
      { gridConfig: { minCols: 24, maxCols: 24, minRows: 20, maxRows: 20 }, backgroundImage },
    ),
    screen(
      'check-in',
      'Check-in',
      20,
      [
        ['image', 6, 1, 12, 1, headlineImage],
        ['result-page-qr-code', 22, 1, 2, 1],
        ['text', 1, 2, 7, 1, { content: 'Check-In' }],
        ['registration-list', 1, 3, 17, 9, { columnCount: 3 }],
        ['image', 0, 12, 5, 2, logoImage],
      ],
      { backgroundImage: { imageDataDarkBg: 'bg-check-in.png', imageDataLightBg: 'bg-check-in.png' } },
    ),
    screen(
      'overview-standings',
      'Overview (with Standings)',
      23,
      [
        ['image', 6, 1, 12, 1, headlineImage],
        ['result-page-qr-code', 22, 1, 2, 1],
        ['current-matches', 0, 2, 17, 9],
        ['standings-table', 17, 2, 7, 9],
        ['image', 8, 12, 6, 2, logoImage],
        ['user-text', 0, 11, 24, 1],
      ],
      { backgroundImage },
    ),
    screen(
      'overview',
      'Overview (without Standings)',
      23,
      [
        ['image', 6, 1, 12, 1, headlineImage],
        ['result-page-qr-code', 22, 1, 2, 1],
        ['current-matches', 0, 2, 24, 9],
        ['image', 8, 12, 6, 2, logoImage],
        ['user-text', 0, 11, 24, 1],
      ],
      { backgroundImage },
    ),
    screen(
      'elimination-tree',
      'Elimination Tree',
      20,
      [
        ['image', 6, 1, 12, 1, headlineImage],
        ['result-page-qr-code', 22, 1, 2, 1],
        ['elimination-tree', 0, 1, 24, 13],
        ['image', 10, 12, 4, 2, logoImage],
        ['user-text', 9, 9, 6, 3],
      ],
      { backgroundImage },
    ),
  ],
  themes: [{ ...lightTheme(colors, true), _id: 'dark', name: 'Dark' }, lightTheme(colors)],
  _attachments: {
    'logo-quintel-auf-hell.png': pngAttachment(logo),
    'headline.png': pngAttachment(headline),
    'backround.png': pngAttachment(background),
    'bg-check-in.png': pngAttachment(checkInBackground),
  },
};

export default config;
