// The running swiss of the result benchmarks and the host's display test, made in Node by the
// real engine: one discipline of numbered players started on its courts with automatic
// announcement, so every court holds a match; and the page-side storing of its log as the app
// stores its own.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import {
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  loadEngine,
} from '../engine/dist/index.mjs';
import createZelEngine from '../engine/dist/zel-engine.mjs';

const APP = join(import.meta.dirname, '..');

/** The log of a running swiss round: `entries` players ("Player 1", ...) on `courts` courts. */
export async function seedSwissRound({ tournamentId, name, entries, courts }) {
  await loadEngine(createZelEngine, { wasmBinary: readFileSync(join(APP, 'engine', 'dist', 'zel-engine.wasm')) });
  const store = new TournamentRepos(tournamentId, false);
  const persistence = new PersistenceService(store, { manualMode: true });
  const manager = new TournamentManager(tournamentId, persistence);
  const log = [];
  const step = async (operation) => {
    await operation();
    log.push(...persistence.createTransaction());
  };
  try {
    await step(() => manager.createTournament('table_soccer', { name }));
    await step(() => manager.prepareForCheckIn(courts));
    await step(() => manager.updateTournamentSettings({ matchAnnouncement: 'automatic' }));
    let disciplineId = '';
    await step(async () => {
      disciplineId = (
        await manager.addDisciplineWithStage('Singles', 'S', 'Swiss', 'single', 'swiss', buildDefaultStageOptions(), {})
      )._id;
    });
    const players = Array.from({ length: entries }, (_, i) => ({
      _id: `p${i + 1}`,
      type: 'player',
      firstName: 'Player',
      lastName: String(i + 1),
    }));
    await step(() => manager.addEntriesToDiscipline(players, disciplineId));
    const stageId = persistence.reader.stagesByDiscipline(disciplineId)[0]._id;
    await step(() => manager.startStages([stageId]));
    return log;
  } finally {
    persistence.destroy();
    store.destroy();
  }
}

/** Stores the log in the anonymous user's database of the page's origin. */
export async function storeLog(page, rows) {
  await page.evaluate(async (rows) => {
    const open = indexedDB.open('zel-database-anonymous');
    const db = await new Promise((resolve, reject) => {
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const tx = db.transaction('tournamentTransactions', 'readwrite');
    for (const row of rows)
      tx.objectStore('tournamentTransactions').put({
        ...row,
        _rev: '1-' + crypto.randomUUID().replace(/-/g, ''),
        sync: { timestamp: Date.now(), deleted: 0, userId: 'anonymous', machineId: '' },
      });
    await new Promise((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
    });
    db.close();
  }, rows);
}

// node swiss-seed.mjs <tournament id> <entries> <courts>: the log as JSON on standard output.
if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [tournamentId, entries, courts] = process.argv.slice(2);
  if (!tournamentId || !(Number(entries) > 1) || !(Number(courts) > 0)) {
    console.error('usage: node swiss-seed.mjs <tournament id> <entries> <courts>');
    process.exit(2);
  }
  // the engine's log lines go to standard error: standard output carries the log alone
  console.log = (...args) => console.error(...args);
  const log = await seedSwissRound({
    tournamentId,
    name: 'Swiss Cup',
    entries: Number(entries),
    courts: Number(courts),
  });
  process.stdout.write(JSON.stringify(log));
}
