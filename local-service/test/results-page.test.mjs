// The public result page over a synchronised tournament: replayed with the engine, shown with its
// standings only while the tournament is shared on the result page.
import { createHash } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import {
  AppLogger,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
} from '../../main-app/engine/dist/index.mjs';
import { signIn, startService } from './helpers.mjs';

const SPORT = 'table_soccer';
let service;
let ana;
const logs = {};

async function call(method, path, body) {
  const res = await fetch(`${service.url}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: ana.token },
    body: JSON.stringify(body),
  });
  return { status: res.status, text: await res.text() };
}

/** The log of a swiss tournament of four players with one round played. */
async function playedTournament(id, name, shared) {
  const persistence = new PersistenceService(new TournamentRepos(id), { manualMode: true });
  const m = new TournamentManager(id, persistence);
  const log = [];
  const flush = () => log.push(...persistence.createTransaction());
  await m.createTournament(SPORT, { name }, shared ? { shareOnResultPage: true } : {});
  await m.prepareForCheckIn(2);
  const discipline = await m.addDisciplineWithStage(
    'Singles',
    'S',
    'Swiss',
    'single',
    'swiss',
    buildDefaultStageOptions(),
    {},
  );
  const names = ['Ada <b>', 'Bo', 'Cy', 'Di'];
  await m.addEntriesToDiscipline(
    names.map((lastName, i) => ({ _id: `p${i}`, type: 'player', firstName: 'P', lastName })),
    discipline._id,
  );
  await m.startStages([persistence.reader.stagesByDiscipline(discipline._id)[0]._id]);
  flush();
  for (const active of persistence.reader.activeMatchesByTournament(id)) {
    await m.saveMatchResult(active.matchId, [[[7, 3]]], true);
    flush();
  }
  persistence.destroy();
  return log.map((t) => ({
    ...t,
    _rev: `1-${createHash('sha256').update(t._id).digest('hex')}`,
    sync: { timestamp: t.timestamp, deleted: 0, machineId: 'm1' },
  }));
}

/** Uploads a log as Ana's rows. */
const upload = (id, log) =>
  call('POST', `/${SPORT}/tournaments/sync/tournament/${id}/missing`, {
    machineId: 'm1',
    transactions: log.map((t) => ({ ...t, sync: { ...t.sync, userId: ana.sub } })),
  });

beforeAll(async () => {
  AppLogger.setLogLevel('warn');
  // Both logs are made before the service starts: a long pause of the loaded engine would let
  // the service close an idle connection under a request that reuses it.
  logs.shared = await playedTournament('zel:sharedTourney', 'Friday Cup', true);
  logs.private = await playedTournament('zel:privateTourny', 'Private Cup', false);
  service = await startService();
  const { sub } = await service.control('users', { email: 'ana@example.org', password: 'secret-pass-1' });
  ana = { sub, token: (await signIn(service.url, 'ana@example.org', 'secret-pass-1')).AccessToken };
  await call('POST', `/${SPORT}/user/${sub}/result/page`, { slug: 'club_night!', name: 'Club Night!' });
});
afterAll(() => service.close());

describe('public result page', () => {
  it('shows the shared tournament with its standings, escaped, and leaves out one not shared', async () => {
    expect((await upload('zel:sharedTourney', logs.shared)).status).toBe(200);
    expect((await upload('zel:privateTourny', logs.private)).status).toBe(200);
    const page = await fetch(`${service.url}/results/${SPORT}/club_night!`);
    expect(page.headers.get('content-type')).toContain('text/html');
    const html = await page.text();
    expect(html).toContain('<h1>Club Night!</h1>');
    expect(html).toContain('<h2>Friday Cup</h2>');
    expect(html).not.toContain('Private Cup');
    const rows = [...html.matchAll(/<tr><td>(\d+)<\/td><td>([^<]*)<\/td><td>(\d+)<\/td><td>(\d+)<\/td><\/tr>/g)];
    expect(rows).toHaveLength(4);
    expect(rows.map((r) => Number(r[1]))).toEqual([1, 2, 3, 4]);
    expect(rows.map((r) => Number(r[3]))).toEqual([1, 1, 1, 1]);
    // Two winners of the round with the points of a win, two losers without.
    expect(rows.map((r) => Number(r[4])).sort()).toEqual([0, 0, 2, 2]);
    expect(html).toContain('Ada &lt;b&gt;');
    expect(html).not.toContain('Ada <b>');
  });
});
