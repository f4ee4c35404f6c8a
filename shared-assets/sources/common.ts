// Values the editions share: service addresses, identity settings, images.
import { DEPLOYMENT } from '../../main-app/shell/config/deployment';
import type { AwsAuthConfig, ThemedImage } from '../../main-app/shell/config/model';

export const CONFIG_FOLDER = 'shared-assets/0/app-configurations';

/** A file of a configuration folder's img/ directory, as configurations write it. */
export const configImage = (id: string, file: string) => `${CONFIG_FOLDER}/${id}/img/${file}`;

/** A shared partner logo under /img/external-logos/. */
export const externalLogo = (file: string) => `/img/external-logos/${file}`;

export function themedImage(darkMode: string, lightMode: string, extra: Partial<ThemedImage> = {}): ThemedImage {
  return { darkMode, lightMode, ...extra };
}

/** The product logos of an edition's own folder. */
export function productImages(
  id: string,
  alt: { logo?: string; poweredBy?: string } = {},
): Record<string, ThemedImage> {
  const img = (file: string) => configImage(id, file);
  const withAlt = (text?: string) => (text ? { alt: text } : {});
  return {
    logoSmall: themedImage(img('logo-small_dark-bg.svg'), img('logo-small_light-bg.svg'), withAlt(alt.logo)),
    logoLarge: themedImage(img('logo-dark_bg.svg'), img('logo-light_bg.svg'), withAlt(alt.logo)),
    logoPoweredBy: themedImage(
      img('logo-powered_by-dark_bg.svg'),
      img('logo-powered_by-light_bg.svg'),
      withAlt(alt.poweredBy),
    ),
  };
}

export const AWS_CONFIG: AwsAuthConfig = { Auth: { ...DEPLOYMENT.identity } };

/** The service addresses every edition shares. */
export const SERVICE_URLS = {
  backendUrl: DEPLOYMENT.backendUrl,
  socketUrl: DEPLOYMENT.socketUrl,
  registrationApiUrl: DEPLOYMENT.registrationApiUrl,
  couchDb: DEPLOYMENT.couchDb,
};
