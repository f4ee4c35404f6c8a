import type { ZelDisplayConfig } from '../../../../main-app/shell/display-config/model';
import { DISPLAY_CONFIG_ID, editionThemes, image, standardScreens, svgAttachment } from '../../../sources/display';
import logoDark from './img/logo-dark_bg.svg';
import logoLight from './img/logo-light_bg.svg';
import poweredByDark from './img/logo-powered_by-dark_bg.svg';
import poweredByLight from './img/logo-powered_by-light_bg.svg';

const config: ZelDisplayConfig = {
  _id: DISPLAY_CONFIG_ID,
  screens: standardScreens({
    logo: image('petanque-logo-dark-bg.svg', 'petanque-logo-light-bg.svg'),
    poweredBy: image('petanque-powered-by-dark-bg.svg', 'petanque-powered-by-light-bg.svg'),
  }),
  themes: editionThemes('#4657BB', '#FE5C52'),
  _attachments: {
    'petanque-logo-dark-bg.svg': svgAttachment(logoDark),
    'petanque-logo-light-bg.svg': svgAttachment(logoLight),
    'petanque-powered-by-dark-bg.svg': svgAttachment(poweredByDark),
    'petanque-powered-by-light-bg.svg': svgAttachment(poweredByLight),
  },
};

export default config;
