import type { ZelDisplayConfig } from '../../../../main-app/shell/display-config/model';
import { DISPLAY_CONFIG_ID, darkTheme, image, pngAttachment, screen, svgAttachment } from '../../../sources/display';
import poweredByDark from '../table_soccer/img/logo-powered_by-dark_bg.svg';
import poweredByLight from '../table_soccer/img/logo-powered_by-light_bg.svg';
import qvrLogo from './img/qvr-logo.png';

const logo = image('qvr-logo.png', 'qvr-logo.png');
const poweredBy = image('morvalen-powered-by-dark-bg.svg', 'morvalen-powered-by-light-bg.svg');

const config: ZelDisplayConfig = {
  _id: DISPLAY_CONFIG_ID,
  screens: [
    screen('matches', 'Matches', 20, [['current-matches', 0, 0, 24, 14]]),
    screen('standings', 'Standings', 20, [['standings-table', 0, 0, 24, 14, { maxStandingsColumns: 8 }]]),
    screen('elimination-tree', 'Elimination Tree', 20, [
      ['image', 0, 13, 24, 1, poweredBy],
      ['elimination-tree', 0, 0, 24, 14],
    ]),
    screen('default', 'Logo', 20, [['image', 6, 3, 13, 8, logo]]),
    screen('check-in', 'Check-in', 20, [
      ['image', 17, 4, 7, 5, logo],
      [
        'registration-list',
        1,
        1,
        16,
        12,
        {
          fontSize: 26,
          rowHeight: 38,
          columnCount: 5,
          textColor: 'primary',
          sort: 'byName:asc',
          groupByLetter: true,
        },
      ],
      ['text', 1, 0, 7, 1, { content: 'TEAMS ON BOARD', fontSize: 72, color: 'primary' }],
    ]),
  ],
  themes: [darkTheme({ primary: '#9FBD24', secondary: '#e16f3d', background: '#1a1b1b' })],
  _attachments: {
    'qvr-logo.png': pngAttachment(qvrLogo),
    'morvalen-powered-by-dark-bg.svg': svgAttachment(poweredByDark),
    'morvalen-powered-by-light-bg.svg': svgAttachment(poweredByLight),
  },
};

export default config;
