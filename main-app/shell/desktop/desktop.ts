import {
  DISPLAY_WINDOW_HEIGHT,
  DISPLAY_WINDOW_LABEL,
  DISPLAY_WINDOW_URL,
  DISPLAY_WINDOW_WIDTH,
  type DesktopBridge,
} from './bridge';

export type { DesktopBridge } from './bridge';

/** Loaders of the page-side host bindings: loaded on first use, so that a browser never loads them. */
export const hostBindings = {
  dialog: () => import('./bindings/dialog'),
  fs: () => import('./bindings/fs'),
  opener: () => import('./bindings/opener'),
  window: () => import('./bindings/window'),
  updater: () => import('./bindings/updater'),
  process: () => import('./bindings/process'),
};

/** The desktop host's bridge object, or undefined outside the host (a browser, a worker). */
export function getDesktopConfig(): DesktopBridge | undefined {
  if (typeof window === 'undefined') return undefined;
  const bridge = window.__ZEL_DESKTOP__;
  return bridge !== null && typeof bridge === 'object' ? bridge : undefined;
}

/** True inside the desktop host; never changes during the life of a page. */
export function isDesktop(): boolean {
  return getDesktopConfig() !== undefined;
}

async function blobBytes(blob: Blob): Promise<Uint8Array> {
  if (typeof blob.arrayBuffer === 'function') return new Uint8Array(await blob.arrayBuffer());
  return new Uint8Array(
    await new Promise<ArrayBuffer>((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result as ArrayBuffer);
      reader.onerror = () => reject(reader.error);
      reader.readAsArrayBuffer(blob);
    }),
  );
}

/**
 * Stores a file the application produced. In a browser it goes through the browser's
 * download; in the host through the native save dialog (cancelling writes nothing).
 * Failures of the dialog or the write reject the returned promise.
 */
export async function saveFile(blob: Blob, fileName: string): Promise<void> {
  if (!isDesktop()) {
    const url = URL.createObjectURL(blob);
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = fileName;
    anchor.style.display = 'none';
    document.body.appendChild(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(() => URL.revokeObjectURL(url), 0);
    return;
  }
  const [dialog, fs] = await Promise.all([hostBindings.dialog(), hostBindings.fs()]);
  const path = await dialog.save({ defaultPath: fileName });
  if (!path) return;
  await fs.writeFile(path, await blobBytes(blob));
}

/** Opens an address outside the application: a new browsing context, or the system's default program in the host. */
export async function openExternalUrl(url: string): Promise<void> {
  if (!isDesktop()) {
    window.open(url, '_blank', 'noopener,noreferrer');
    return;
  }
  const opener = await hostBindings.opener();
  await opener.openUrl(url);
}

const EXTERNAL_LINK = /^(https?|mailto):/;
let linksIntercepted = false;

/**
 * In the host: clicks on links with target="_blank" to web or mail addresses open in the
 * system's programs instead of navigating. Installed once, before the component tree starts.
 */
export function interceptExternalLinks(): void {
  if (linksIntercepted) return;
  linksIntercepted = true;
  document.addEventListener(
    'click',
    (event: MouseEvent) => {
      const target = event.target;
      if (!(target instanceof Element)) return;
      const anchor = target.closest('[target="_blank"]');
      if (!(anchor instanceof HTMLAnchorElement)) return;
      const url = anchor.href;
      if (!EXTERNAL_LINK.test(url)) return;
      event.preventDefault();
      void openExternalUrl(url);
    },
    true,
  );
}

/** Opens the display window, or brings it to the front when it is already open. */
export async function openDisplayWindow(): Promise<void> {
  if (!isDesktop()) {
    window.open(
      DISPLAY_WINDOW_URL,
      DISPLAY_WINDOW_LABEL,
      `width=${DISPLAY_WINDOW_WIDTH},height=${DISPLAY_WINDOW_HEIGHT},toolbar=no,location=no`,
    );
    return;
  }
  const windows = await hostBindings.window();
  const labels = await windows.listWindows();
  if (labels.includes(DISPLAY_WINDOW_LABEL)) {
    await windows.setFocus(DISPLAY_WINDOW_LABEL);
    return;
  }
  // Not awaited: the outcome arrives later and nobody waits for it.
  windows
    .createWindow(DISPLAY_WINDOW_LABEL, {
      url: DISPLAY_WINDOW_URL,
      title: document.title,
      width: DISPLAY_WINDOW_WIDTH,
      height: DISPLAY_WINDOW_HEIGHT,
    })
    .catch(() => undefined);
}
