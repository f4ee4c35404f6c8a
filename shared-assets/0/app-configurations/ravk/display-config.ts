import type { ZelDisplayConfig } from '../../../../main-app/shell/display-config/model';
import { DISPLAY_CONFIG_ID, editionThemes, image, standardScreens, svgAttachment } from '../../../sources/display';
import logoDark from '../table_soccer/img/logo-dark_bg.svg';
import logoLight from '../table_soccer/img/logo-light_bg.svg';
import poweredByDark from '../table_soccer/img/logo-powered_by-dark_bg.svg';
import poweredByLight from '../table_soccer/img/logo-powered_by-light_bg.svg';

const config: ZelDisplayConfig = {
  _id: DISPLAY_CONFIG_ID,
  screens: standardScreens({
    logo: image('morvalen-logo-dark-bg.svg', 'morvalen-logo-light-bg.svg'),
    poweredBy: image('morvalen-powered-by-dark-bg.svg', 'morvalen-powered-by-light-bg.svg'),
  }),
  themes: editionThemes('#008f39', '#e16f3d'),
  _attachments: {
    'morvalen-logo-dark-bg.svg': svgAttachment(logoDark),
    'morvalen-logo-light-bg.svg': svgAttachment(logoLight),
    'morvalen-powered-by-dark-bg.svg': svgAttachment(poweredByDark),
    'morvalen-powered-by-light-bg.svg': svgAttachment(poweredByLight),
  },
};

export default config;
