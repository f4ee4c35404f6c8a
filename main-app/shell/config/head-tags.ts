import type { ZelAppConfig } from './model';

function elementById<K extends 'link' | 'meta'>(doc: Document, id: string, tag: K): HTMLElementTagNameMap[K] {
  const existing = doc.getElementById(id);
  if (existing) return existing as HTMLElementTagNameMap[K];
  const created = doc.createElement(tag);
  created.id = id;
  doc.head.appendChild(created);
  return created;
}

function faviconType(path: string): string {
  const lower = path.toLowerCase();
  if (lower.endsWith('.ico')) return 'image/x-icon';
  if (lower.endsWith('.svg')) return 'image/svg+xml';
  return 'image/png';
}

/**
 * Puts the edition's name and icons into the page: the title, the favicon and
 * the icons that live beside it, and the splash logo. Each element is found by
 * its id or created, so a second run updates the same elements.
 */
export function applyHeadTags(appConfig: ZelAppConfig, doc: Document = document): void {
  const { favicon, colors, images } = appConfig.theme;
  doc.title = appConfig.appName;

  const icon = elementById(doc, 'zel-favicon', 'link');
  icon.rel = 'icon';
  icon.href = favicon;
  icon.type = faviconType(favicon);

  const slash = favicon.lastIndexOf('/');
  const dir = slash === -1 ? favicon : favicon.slice(0, slash);

  const touch = elementById(doc, 'zel-apple-touch-icon', 'link');
  touch.rel = 'apple-touch-icon';
  touch.href = `${dir}/apple-touch-icon.png`;
  touch.removeAttribute('type');
  touch.removeAttribute('color');

  const mask = elementById(doc, 'zel-mask-icon', 'link');
  mask.rel = 'mask-icon';
  mask.href = `${dir}/safari-pinned-tab.svg`;
  mask.setAttribute('color', colors.primary);

  const msConfig = elementById(doc, 'zel-msapplication-config', 'meta');
  msConfig.name = 'msapplication-config';
  msConfig.content = `${dir}/browserconfig.xml`;

  const splash = doc.getElementById('zel-splash-logo');
  if (splash instanceof HTMLImageElement) {
    splash.alt = appConfig.appName;
    const logo = images['logoLarge'];
    if (logo) splash.src = logo.darkMode;
  }
}
