import { describe, expect, it, vi } from 'vitest';

// The facade's sources over a stand-in module, so that the engine's envelope can
// carry any log line (the built entry holds the real module).
import { engineCall, loadEngine, type EngineLogLine } from '../src/bridge';
import { AppLogger, type LogObject } from '../src/logger';

let nextLogs: EngineLogLine[] = [];
await loadEngine(async () => ({
  call: () => {
    const logs = nextLogs;
    nextLogs = [];
    return JSON.stringify({ ok: null, events: [], logs });
  },
}));

describe('engine log lines', () => {
  it('are written by the sub-logger of their name, at their level, filtered by the minimum level', () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const records: LogObject[] = [];
    AppLogger.attachTransport((record) => records.push(record));

    nextLogs = [
      { level: 'info', name: 'ChangeHandler', message: 'applyChange(ADD_MATCHES)' },
      { level: 'debug', name: 'PersistenceService', message: 'hidden at info' },
      { level: 'error', name: 'PersistenceService', message: 'Standings failed' },
    ];
    engineCall('any.command');

    expect(records.map((r) => [r._meta.name, r._meta.logLevelName, r['0']])).toEqual([
      ['[ChangeHandler]       ', 'INFO', 'applyChange(ADD_MATCHES)'],
      ['[PersistenceService]  ', 'ERROR', 'Standings failed'],
    ]);

    AppLogger.setLogLevel('debug');
    nextLogs = [{ level: 'debug', name: 'PersistenceService', message: 'shown at debug' }];
    engineCall('any.command');
    expect(records.at(-1)?.['0']).toBe('shown at debug');
    AppLogger.setLogLevel('info');
    vi.restoreAllMocks();
  });
});
