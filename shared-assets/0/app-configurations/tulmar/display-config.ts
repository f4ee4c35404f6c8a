import type { ZelDisplayConfig } from '../../../../main-app/shell/display-config/model';
import { DISPLAY_CONFIG_ID, editionThemes, image, standardScreens, svgAttachment } from '../../../sources/display';
import poweredByDark from '../table_soccer/img/logo-powered_by-dark_bg.svg';
import poweredByLight from '../table_soccer/img/logo-powered_by-light_bg.svg';
import venueDark from './img/tulmar-logo-dark-bg.svg';
import venueLight from './img/tulmar-logo-light-bg.svg';

// A venue's screens: the standard set with the venue's logo in the logo places.
const venue = image('tulmar-logo-dark-bg.svg', 'tulmar-logo-light-bg.svg');
const poweredBy = image('morvalen-powered-by-dark-bg.svg', 'morvalen-powered-by-light-bg.svg');

const config: ZelDisplayConfig = {
  _id: DISPLAY_CONFIG_ID,
  screens: standardScreens({ logo: venue, poweredBy }, [
    ['image', 12, 12, 3, 1, poweredBy],
    ['image', 10, 12, 2, 1, venue],
  ]),
  themes: editionThemes('#C4161C', '#C4161C'),
  _attachments: {
    'tulmar-logo-dark-bg.svg': svgAttachment(venueDark),
    'tulmar-logo-light-bg.svg': svgAttachment(venueLight),
    'morvalen-powered-by-dark-bg.svg': svgAttachment(poweredByDark),
    'morvalen-powered-by-light-bg.svg': svgAttachment(poweredByLight),
  },
};

export default config;
