import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  getDesktopConfig,
  hostBindings,
  interceptExternalLinks,
  isDesktop,
  openDisplayWindow,
  openExternalUrl,
  saveFile,
} from './desktop';

/** A stand-in for the desktop host: the bridge object and a recorded command channel. */
interface FakeHost {
  calls: Array<{ command: string; args: Record<string, unknown> }>;
  answers: Record<string, (args: Record<string, unknown>) => unknown>;
}

function installFakeHost(bridge = { sport: 'table_soccer', updates: true }): FakeHost {
  const host: FakeHost = { calls: [], answers: {} };
  window.__ZEL_DESKTOP__ = Object.freeze(bridge);
  window.__zelInvoke = async (command, args = {}) => {
    host.calls.push({ command, args });
    const answer = host.answers[command];
    if (!answer) throw new Error(`${command} is not available in this host`);
    return answer(args);
  };
  return host;
}

function removeFakeHost(): void {
  delete window.__ZEL_DESKTOP__;
  delete window.__zelInvoke;
}

/** Which host bindings a test made the page load. */
let loaded: string[] = [];

beforeEach(() => {
  loaded = [];
  for (const name of Object.keys(hostBindings) as Array<keyof typeof hostBindings>) {
    const original = hostBindings[name];
    vi.spyOn(hostBindings, name).mockImplementation((() => {
      loaded.push(name);
      return original();
    }) as never);
  }
});

afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('getDesktopConfig and isDesktop', () => {
  it('give the bridge object inside the host', () => {
    installFakeHost({ sport: 'petanque', updates: false });
    expect(getDesktopConfig()).toEqual({ sport: 'petanque', updates: false });
    expect(isDesktop()).toBe(true);
  });

  it('give nothing in a browser', () => {
    expect(getDesktopConfig()).toBeUndefined();
    expect(isDesktop()).toBe(false);
  });
});

describe('saveFile', () => {
  it('writes the chosen file with exactly the blob bytes in the host', async () => {
    const host = installFakeHost();
    host.answers['dialog:save'] = () => '/home/user/Turnier_export.json';
    host.answers['fs:write_file'] = () => null;
    const bytes = new Uint8Array([0, 1, 2, 200, 255, 10]);
    await saveFile(new Blob([bytes]), 'Turnier_export.json');
    expect(host.calls).toEqual([
      { command: 'dialog:save', args: { defaultPath: 'Turnier_export.json' } },
      { command: 'fs:write_file', args: { path: '/home/user/Turnier_export.json', data: 'AAECyP8K' } },
    ]);
    expect(loaded.sort()).toEqual(['dialog', 'fs']);
  });

  it('writes nothing when the dialog is cancelled', async () => {
    const host = installFakeHost();
    host.answers['dialog:save'] = () => null;
    await saveFile(new Blob(['x']), 'a.json');
    expect(host.calls.map((c) => c.command)).toEqual(['dialog:save']);
  });

  it('passes dialog and write failures to the caller', async () => {
    const host = installFakeHost();
    host.answers['dialog:save'] = () => '/tmp/a.json';
    host.answers['fs:write_file'] = () => {
      throw new Error('forbidden path: /tmp/a.json was not chosen in the save dialog');
    };
    await expect(saveFile(new Blob(['x']), 'a.json')).rejects.toThrow(
      'forbidden path: /tmp/a.json was not chosen in the save dialog',
    );
    host.answers['dialog:save'] = () => {
      throw new Error('dialog:save not allowed for window other');
    };
    await expect(saveFile(new Blob(['x']), 'a.json')).rejects.toThrow('dialog:save not allowed for window other');
  });

  it('downloads through the browser without loading the host bindings', async () => {
    const created: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => {
      created.push(blob);
      return 'blob:test/1';
    });
    URL.revokeObjectURL = vi.fn();
    const clicks: Array<{ href: string; download: string }> = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push({ href: this.href, download: this.download });
    });
    const blob = new Blob(['{}']);
    await saveFile(blob, 'dump_database-dump.json');
    expect(created).toEqual([blob]);
    expect(clicks).toEqual([{ href: 'blob:test/1', download: 'dump_database-dump.json' }]);
    expect(loaded).toEqual([]);
    expect(document.querySelectorAll('a').length).toBe(0);
  });
});

describe('openExternalUrl', () => {
  it('asks the host opener inside the host and passes its refusal on', async () => {
    const host = installFakeHost();
    host.answers['opener:open_url'] = (args) => {
      if (String(args['url']).startsWith('ftp:')) throw new Error('not allowed to open url ftp://x');
      return null;
    };
    await openExternalUrl('https://example.org/docs');
    expect(host.calls).toEqual([{ command: 'opener:open_url', args: { url: 'https://example.org/docs' } }]);
    await expect(openExternalUrl('ftp://x')).rejects.toThrow('not allowed to open url ftp://x');
  });

  it('opens a new browsing context in a browser', async () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    await openExternalUrl('https://example.org/docs');
    expect(open).toHaveBeenCalledWith('https://example.org/docs', '_blank', 'noopener,noreferrer');
    expect(loaded).toEqual([]);
  });
});

describe('interceptExternalLinks', () => {
  it('opens blank-target web and mail links through the host, once, and leaves other clicks alone', async () => {
    const host = installFakeHost();
    host.answers['opener:open_url'] = () => null;
    interceptExternalLinks();
    interceptExternalLinks(); // a second call adds no second listener
    document.body.innerHTML = `
      <a id="web" href="https://example.org/docs" target="_blank"><span id="icon">i</span></a>
      <a id="mail" href="mailto:info@example.org" target="_blank">mail</a>
      <a id="tel" href="tel:+4912345" target="_blank">call</a>
      <a id="inside" href="/zel:abc/active">inside</a>
      <div target="_blank" id="div">not a link</div>`;
    const click = (id: string) => {
      const event = new MouseEvent('click', { bubbles: true, cancelable: true });
      document.getElementById(id)!.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(click('icon')).toBe(true);
    expect(click('mail')).toBe(true);
    expect(click('tel')).toBe(false);
    expect(click('inside')).toBe(false);
    expect(click('div')).toBe(false);
    await vi.waitFor(() => expect(host.calls.length).toBe(2));
    expect(host.calls.map((c) => c.args['url'])).toEqual(['https://example.org/docs', 'mailto:info@example.org']);
  });
});

describe('openDisplayWindow', () => {
  it('creates the display window once in the host and focuses it afterwards', async () => {
    const host = installFakeHost();
    const labels = ['main'];
    host.answers['window:list'] = () => [...labels];
    host.answers['window:set_focus'] = () => null;
    host.answers['webview:create_window'] = (args) => {
      labels.push(String(args['label']));
      return { label: args['label'] };
    };
    document.title = 'Morvalen 3';
    await openDisplayWindow();
    await vi.waitFor(() => expect(labels).toEqual(['main', 'display']));
    await openDisplayWindow();
    expect(host.calls).toEqual([
      { command: 'window:list', args: {} },
      {
        command: 'webview:create_window',
        args: { label: 'display', url: '/display', title: 'Morvalen 3', width: 1280, height: 720 },
      },
      { command: 'window:list', args: {} },
      { command: 'window:set_focus', args: { label: 'display' } },
    ]);
  });

  it('stays silent when the host cannot create the window', async () => {
    const host = installFakeHost();
    host.answers['window:list'] = () => ['main'];
    host.answers['webview:create_window'] = () => {
      throw new Error('a window with the label display already exists');
    };
    await expect(openDisplayWindow()).resolves.toBeUndefined();
  });

  it('opens the named browsing context in a browser', async () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    await openDisplayWindow();
    expect(open).toHaveBeenCalledWith('/display', 'display', 'width=1280,height=720,toolbar=no,location=no');
    expect(loaded).toEqual([]);
  });
});
