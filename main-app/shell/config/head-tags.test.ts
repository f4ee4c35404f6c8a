import { beforeEach, describe, expect, it } from 'vitest';

import { AppConfigLoader } from './app-config-loader';
import { applyHeadTags } from './head-tags';
import type { ZelAppConfig } from './model';

function config(favicon: string, appName = 'Boulvia'): ZelAppConfig {
  return {
    appName,
    theme: {
      favicon,
      colors: { primary: '#4657BB', secondary: '#FE5C52', accentOnDark: '#FE5C52' },
      images: {
        logoLarge: { darkMode: '/shared-assets/9/logo-dark.svg', lightMode: '/shared-assets/9/logo-light.svg' },
      },
    },
  } as unknown as ZelAppConfig;
}

const link = (id: string) => document.getElementById(id) as HTMLLinkElement;

describe('applyHeadTags', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '<img id="zel-splash-logo" alt="">';
  });

  it('sets title, favicon and the icons beside it (the petanque favicon)', () => {
    // As shipped: a folder-0 path, rewritten into the build's folder when loaded.
    applyHeadTags(
      AppConfigLoader.extendConfig(
        config('shared-assets/0/app-configurations/petanque/img/favicon/favicon-32x32.png'),
        9,
      ),
    );
    const dir = '/shared-assets/9/app-configurations/petanque/img/favicon';
    expect(document.title).toBe('Boulvia');
    expect(link('zel-favicon').getAttribute('href')).toBe(`${dir}/favicon-32x32.png`);
    expect(link('zel-favicon').rel).toBe('icon');
    expect(link('zel-favicon').type).toBe('image/png');
    expect(link('zel-apple-touch-icon').getAttribute('href')).toBe(`${dir}/apple-touch-icon.png`);
    expect(link('zel-apple-touch-icon').rel).toBe('apple-touch-icon');
    expect(link('zel-apple-touch-icon').hasAttribute('type')).toBe(false);
    expect(link('zel-apple-touch-icon').hasAttribute('color')).toBe(false);
    expect(link('zel-mask-icon').getAttribute('href')).toBe(`${dir}/safari-pinned-tab.svg`);
    expect(link('zel-mask-icon').getAttribute('color')).toBe('#4657BB');
    const meta = document.getElementById('zel-msapplication-config') as HTMLMetaElement;
    expect(meta.name).toBe('msapplication-config');
    expect(meta.content).toBe(`${dir}/browserconfig.xml`);
    const splash = document.getElementById('zel-splash-logo') as HTMLImageElement;
    expect(splash.alt).toBe('Boulvia');
    expect(splash.getAttribute('src')).toBe('/shared-assets/9/logo-dark.svg');
  });

  it.each([
    ['icons/favicon.ico', 'image/x-icon'],
    ['icons/favicon.svg', 'image/svg+xml'],
    ['icons/FAVICON.PNG', 'image/png'],
    ['icons/Favicon.ICO', 'image/x-icon'],
    ['icons/favicon.webp', 'image/png'],
  ])('favicon %s has the type %s', (favicon, type) => {
    applyHeadTags(config(favicon));
    expect(link('zel-favicon').type).toBe(type);
  });

  it('a favicon path without "/" is its own folder', () => {
    applyHeadTags(config('favicon.png'));
    expect(link('zel-apple-touch-icon').getAttribute('href')).toBe('favicon.png/apple-touch-icon.png');
  });

  it('a second run updates the same elements, including ones the page already had', () => {
    document.head.innerHTML =
      '<link id="zel-favicon" rel="icon" href="data:,"><link id="zel-apple-touch-icon" rel="apple-touch-icon" href="data:,">';
    applyHeadTags(config('a/favicon.svg', 'Morvalen 3'));
    applyHeadTags(config('b/favicon.ico', 'Boulvia'));
    for (const id of ['zel-favicon', 'zel-apple-touch-icon', 'zel-mask-icon', 'zel-msapplication-config']) {
      expect(document.querySelectorAll(`#${id}`)).toHaveLength(1);
    }
    expect(link('zel-favicon').getAttribute('href')).toBe('b/favicon.ico');
    expect(link('zel-favicon').type).toBe('image/x-icon');
    expect(link('zel-apple-touch-icon').getAttribute('href')).toBe('b/apple-touch-icon.png');
    expect(document.title).toBe('Boulvia');
  });

  it('leaves a page without splash image alone', () => {
    document.body.innerHTML = '';
    expect(() => applyHeadTags(config('a/favicon.png'))).not.toThrow();
  });
});
