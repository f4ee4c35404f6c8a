import { afterEach, describe, expect, it } from 'vitest';

import { findDesktopUpdate } from './desktop-update';

interface Call {
  command: string;
  args: Record<string, unknown>;
}

function installFakeHost(
  updates: boolean,
  answers: Record<string, (args: Record<string, unknown>) => unknown>,
): Call[] {
  const calls: Call[] = [];
  window.__ZEL_DESKTOP__ = Object.freeze({ sport: 'table_soccer', updates });
  window.__zelInvoke = async (command, args = {}) => {
    calls.push({ command, args });
    const answer = answers[command];
    if (!answer) throw new Error(`${command} is not available in this host`);
    return answer(args);
  };
  return calls;
}

const offer = { rid: 7, version: '3.0.10', currentVersion: '3.0.9', date: null, body: null };

afterEach(() => {
  delete window.__ZEL_DESKTOP__;
  delete window.__zelInvoke;
});

describe('findDesktopUpdate', () => {
  it('answers nothing in a browser or with updates off, without asking the host', async () => {
    expect(await findDesktopUpdate()).toBeUndefined();
    const calls = installFakeHost(false, {});
    expect(await findDesktopUpdate()).toBeUndefined();
    expect(calls).toEqual([]);
  });

  it('answers nothing when the host offers no newer release', async () => {
    const calls = installFakeHost(true, { 'updater:check': () => null });
    expect(await findDesktopUpdate()).toBeUndefined();
    expect(calls.map((c) => c.command)).toEqual(['updater:check']);
  });

  it('downloads, releases a previous download, installs and restarts', async () => {
    let nextBytes = 20;
    const calls = installFakeHost(true, {
      'updater:check': () => offer,
      'updater:download': () => ({ rid: nextBytes++, size: 1000 }),
      'updater:install': () => null,
      'resources:close': () => null,
      'process:restart': () => null,
    });
    const update = await findDesktopUpdate();
    expect(update?.version).toBe('3.0.10');
    await update!.download();
    await update!.download();
    await update!.install();
    expect(calls).toEqual([
      { command: 'updater:check', args: {} },
      { command: 'updater:download', args: { rid: 7 } },
      { command: 'resources:close', args: { rid: 20 } },
      { command: 'updater:download', args: { rid: 7 } },
      { command: 'updater:install', args: { rid: 7, bytesRid: 21 } },
      { command: 'process:restart', args: {} },
    ]);
  });

  it('rejects an install whose signature does not verify and does not restart', async () => {
    const calls = installFakeHost(true, {
      'updater:check': () => offer,
      'updater:download': () => ({ rid: 20, size: 10 }),
      'updater:install': () => {
        throw new Error("the update's signature is not valid: signature verification failed");
      },
      'process:restart': () => null,
    });
    const update = (await findDesktopUpdate())!;
    await expect(update.install()).rejects.toThrow('the update has not been downloaded');
    await update.download();
    await expect(update.install()).rejects.toThrow(
      "the update's signature is not valid: signature verification failed",
    );
    expect(calls.map((c) => c.command)).not.toContain('process:restart');
  });
});
