// Long argument texts reach the module as UTF-8 bytes written into its memory: the protocol on a
// stand-in module (what is allocated, written, called and freed), and the round trip of text of
// every width through the real engine.
import { afterEach, describe, expect, it } from 'vitest';

import { PersistenceService, TournamentManager, TournamentRepos, callEngineModule } from '../../dist/index.mjs';

const answer = (ok: unknown) => JSON.stringify({ ok, events: [], logs: [] });

/** A module with a heap of its own; it answers every command with the argument text it got. */
function standIn(options: { heapBytes?: number; failAllocations?: boolean } = {}) {
  const heap = new Uint8Array(options.heapBytes ?? 1 << 20);
  const log: string[] = [];
  let next = 8;
  const live = new Map<number, number>();
  const module = {
    HEAPU8: heap,
    _malloc(bytes: number): number {
      log.push(`malloc ${bytes}`);
      if (options.failAllocations || next + bytes > heap.length) return 0;
      const at = next;
      next += bytes;
      live.set(at, bytes);
      return at;
    },
    _free(at: number): void {
      log.push(`free ${live.has(at) ? 'ok' : at}`);
      live.delete(at);
    },
    call(name: string, argsJson: string): string {
      log.push(`call ${name}`);
      return answer(argsJson);
    },
    callUtf8(name: string, argsAt: number, argsLength: number): string {
      log.push(`callUtf8 ${name} ${argsLength}`);
      return answer(new TextDecoder().decode(heap.subarray(argsAt, argsAt + argsLength)));
    },
  };
  return { module, log, live };
}

describe('argument bytes in module memory', () => {
  it('hands a long text over as bytes and frees them; a short one goes as a string', () => {
    const { module, log, live } = standIn();
    const long = { name: 'a'.repeat(5000) };
    expect(callEngineModule(module, 'x.long', long)).toBe(JSON.stringify(long));
    const bytes = JSON.stringify(long).length;
    expect(log).toEqual([`malloc ${bytes + (bytes >> 3) + 16}`, `callUtf8 x.long ${bytes}`, 'free ok']);
    expect(live.size).toBe(0);

    log.length = 0;
    expect(callEngineModule(module, 'x.short', { name: 'a' })).toBe('{"name":"a"}');
    expect(log).toEqual(['call x.short']);
  });

  it('takes the larger room for text of wide characters and writes it exactly', () => {
    const { module, log, live } = standIn();
    const wide = { name: '€'.repeat(3000) + '😀é'.repeat(500) };
    const text = JSON.stringify(wide);
    expect(callEngineModule(module, 'x.wide', wide)).toBe(text);
    const first = text.length + (text.length >> 3) + 16;
    expect(log).toEqual([
      `malloc ${first}`,
      'free ok',
      `malloc ${text.length * 3}`,
      `callUtf8 x.wide ${new TextEncoder().encode(text).length}`,
      'free ok',
    ]);
    expect(live.size).toBe(0);
  });

  it('sends the string when the module has no room', () => {
    const { module, log } = standIn({ failAllocations: true });
    const long = { name: 'b'.repeat(5000) };
    expect(callEngineModule(module, 'x.full', long)).toBe(JSON.stringify(long));
    expect(log.at(-1)).toBe('call x.full');
    expect(log.filter((line) => line.startsWith('callUtf8'))).toEqual([]);
  });

  it('frees the bytes when the module throws', () => {
    const { module, log, live } = standIn();
    module.callUtf8 = () => {
      throw new Error('trap');
    };
    expect(() => callEngineModule(module, 'x.trap', { name: 'c'.repeat(5000) })).toThrow(
      'The engine module failed in x.trap: Error: trap',
    );
    expect(log.at(-1)).toBe('free ok');
    expect(live.size).toBe(0);
  });

  it('keeps text of every width intact through the engine', async () => {
    const T = 'zel:engineBytes01';
    const repos = new TournamentRepos(T);
    const service = new PersistenceService(repos, { manualMode: true });
    try {
      const manager = new TournamentManager(T, service);
      await manager.createTournament('table_soccer');
      for (const name of ['x'.repeat(6000), 'Ü€'.repeat(4000), '😀 Café ñ '.repeat(900) + '\u2028"\\']) {
        await manager.updateTournament({ name });
        expect(service.reader.tournamentById(T)['name']).toBe(name);
      }
    } finally {
      service.destroy();
      repos.destroy();
    }
  });
});
