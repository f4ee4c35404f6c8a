// Stand-in of the partner table-soccer service that remote displays follow: the display export
// and configuration under "/commander", the socket namespace "/presentation" with its pushes,
// and, for tests, "/__control" to push events, drop sockets and fail the next request.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

import cors from 'cors';
import express from 'express';
import { Server } from 'socket.io';

/** How often every connected display gets a tick. */
export const TICK_MS = 5000;
const MAX_ID_LENGTH = 200;
const ENGINE = fileURLToPath(new URL('../../main-app/engine/dist/index.mjs', import.meta.url));
const DISPLAY_MODEL = fileURLToPath(new URL('../../main-app/shell/display-config/model.ts', import.meta.url));
const APP_PACKAGE = fileURLToPath(new URL('../../main-app/package.json', import.meta.url));

/** The app's display model (default theme, grid and screen), compiled from its source by the app's esbuild. */
async function displayModel() {
  const { transform } = createRequire(APP_PACKAGE)('esbuild');
  const { code } = await transform(readFileSync(DISPLAY_MODEL, 'utf8'), {
    loader: 'ts',
    format: 'esm',
  });
  return import('data:text/javascript;base64,' + Buffer.from(code).toString('base64'));
}

/** The partner's display configuration: a text on "default", matches and standings on "live". */
export async function partnerMainConfig() {
  const { DEFAULT_DARK_THEME, DEFAULT_SCREEN } = await displayModel();
  const { gridConfig, fontSize } = DEFAULT_SCREEN;
  return {
    displayConfig: {
      _id: 'zel-display-config',
      screens: [
        {
          ...DEFAULT_SCREEN,
          widgets: [
            {
              _id: 'pt1',
              type: 'text',
              x: 4,
              y: 4,
              cols: 16,
              rows: 4,
              options: { content: 'Partner Cup', fitMode: 'fixed' },
            },
          ],
        },
        {
          _id: 'live',
          name: 'Live',
          gridConfig,
          fontSize,
          widgets: [
            {
              _id: 'pc1',
              type: 'current-matches',
              x: 0,
              y: 0,
              cols: 14,
              rows: 14,
              options: {},
            },
            {
              _id: 'ps1',
              type: 'standings-table',
              x: 14,
              y: 0,
              cols: 10,
              rows: 14,
              options: {},
            },
          ],
        },
      ],
      themes: [DEFAULT_DARK_THEME],
      _attachments: {},
    },
    state: {
      screenId: 'live',
      themeId: DEFAULT_DARK_THEME._id,
      displayWidgetControlValues: {},
    },
    generalConfig: { resultPageUrl: '' },
  };
}

/**
 * A running swiss tournament of eight players on four tables, made with the engine, its later
 * transaction (the result of the first match of the drawn round) and the last names of that match's players.
 */
export async function partnerTournament(tournamentId = 'zel:partner-cup') {
  const engine = await import(ENGINE);
  const store = new engine.TournamentRepos(tournamentId, false);
  const persistence = new engine.PersistenceService(store, {
    manualMode: true,
  });
  const manager = new engine.TournamentManager(tournamentId, persistence);
  const step = async (name, action) => {
    persistence.prepareTransaction(name);
    await action();
    return persistence.createTransaction();
  };
  try {
    await step('CREATE', () => manager.createTournament('table_soccer', { name: 'Partner Cup' }));
    await step('CHECK_IN', () => manager.prepareForCheckIn(4));
    await step('DISCIPLINE', () =>
      manager.addDisciplineWithStage('Open', 'O', 'Swiss', 'single', 'swiss', engine.buildDefaultStageOptions(), {}),
    );
    const disciplineId = persistence.reader.disciplinesByTournament(tournamentId)[0]._id;
    const players = Array.from({ length: 8 }, (_, i) => ({
      _id: `pp${i + 1}`,
      type: 'player',
      firstName: 'Partner',
      lastName: `Player ${i + 1}`,
    }));
    await step('ENTRIES', () => manager.addEntriesToDiscipline(players, disciplineId));
    const stageId = persistence.reader.stagesByDiscipline(disciplineId)[0]._id;
    await step('START', () => manager.startStages([stageId]));
    const snapshot = persistence.dump('partner', 'table_soccer');
    // a played match, to be pushed as a new transaction
    const groupId = persistence.reader.groupsByStage(stageId)[0]._id;
    const roundId = persistence.reader.roundIdsByGroup(groupId)[0];
    const match = persistence.reader.matchesByRound(roundId)[0];
    // The draw is random: the played match's players are named for those who check the result.
    const playedNames = match.entries
      .flat()
      .map((id) => persistence.reader.entryById(id).lastName)
      .sort();
    const later = await step('RESULT', () => manager.saveMatchResult(match._id, [[[7, 3]]], true));
    return { snapshot, later, matchId: match._id, playedNames };
  } finally {
    persistence.destroy();
    store.destroy();
  }
}

/**
 * Starts the stand-in on `port` (0: a free one) at 127.0.0.1. `control` mounts the test routes.
 * Resolves to { url, port, io, tournaments, close }.
 */
export async function startPartnerService({ port = 9003, host = '127.0.0.1', control = false } = {}) {
  const app = express();
  const server = createServer(app);
  const io = new Server(server, {
    path: '/socket.io',
    cors: { origin: true },
    transports: ['websocket'],
  });
  const presentation = io.of('/presentation');
  const tournaments = new Map();
  const failNext = new Map();
  let mainConfig = await partnerMainConfig();

  const fixture = await partnerTournament();
  tournaments.set(fixture.snapshot.tournamentId, {
    snapshot: fixture.snapshot,
    displayState: mainConfig.state,
  });

  app.use(cors({ origin: true, methods: ['GET'] }));
  const failure = (kind) => {
    const status = failNext.get(kind);
    if (status === undefined) return undefined;
    failNext.delete(kind);
    return status;
  };
  app.get('/commander/tournaments/:id/export', (req, res) => {
    const status = failure('export');
    if (status !== undefined) return res.status(status).json({ error: 'failed on request' });
    const known = tournaments.get(req.params.id);
    if (!known) return res.status(404).json({ error: 'no such tournament' });
    const answer = known.displayState ? { ...known.snapshot, displayState: known.displayState } : known.snapshot;
    res.json(answer);
  });
  app.get('/commander/tournaments/:id/displays/config', (req, res) => {
    const status = failure('config');
    if (status !== undefined) return res.status(status).json({ error: 'failed on request' });
    res.json(mainConfig);
  });

  /** Connected displays by id, with the tournament they follow. */
  const displays = new Map();
  presentation.on('connection', (socket) => {
    const id = String(socket.handshake.query.id ?? '').slice(0, MAX_ID_LENGTH);
    const tournamentId = String(socket.handshake.query.tournamentId ?? '').slice(0, MAX_ID_LENGTH);
    displays.set(socket.id, { id, tournamentId });
    if (tournamentId) void socket.join(tournamentId);
    socket.on('disconnect', () => displays.delete(socket.id));
  });
  const tick = setInterval(() => presentation.emit('displays:tick', { time: Date.now() }), TICK_MS);

  if (control) {
    const router = express.Router();
    router.use(express.json({ limit: '10mb' }));
    router.post('/push', (req, res) => {
      const { event, data, tournamentId } = req.body ?? {};
      if (!['update:state', 'update:tournament', 'update:transaction', 'displays:tick'].includes(event))
        return res.status(400).json({ error: 'unknown event' });
      (typeof tournamentId === 'string' ? presentation.to(tournamentId) : presentation).emit(event, data);
      res.json({ ok: true });
    });
    // As a lost network: the connections close under the sockets, which then reconnect.
    router.post('/drop', async (_req, res) => {
      for (const socket of await presentation.fetchSockets()) socket.conn.close();
      res.json({ ok: true });
    });
    router.post('/fail', (req, res) => {
      const { request, status } = req.body ?? {};
      if (!['export', 'config'].includes(request) || !Number.isInteger(status))
        return res.status(400).json({ error: 'request and status required' });
      failNext.set(request, status);
      res.json({ ok: true });
    });
    router.post('/tournament', (req, res) => {
      const { snapshot, displayState } = req.body ?? {};
      if (typeof snapshot?.tournamentId !== 'string') return res.status(400).json({ error: 'snapshot required' });
      tournaments.set(snapshot.tournamentId, { snapshot, displayState });
      res.json({ ok: true });
    });
    router.post('/config', (req, res) => {
      if (typeof req.body?.displayConfig !== 'object') return res.status(400).json({ error: 'config required' });
      mainConfig = req.body;
      res.json({ ok: true });
    });
    router.get('/displays', (_req, res) => res.json([...displays.values()]));
    router.get('/fixture', (_req, res) =>
      res.json({ later: fixture.later, matchId: fixture.matchId, playedNames: fixture.playedNames }),
    );
    app.use('/__control', router);
  }

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve());
  });
  const address = server.address();
  const url = `http://${host}:${address.port}`;
  return {
    url,
    port: address.port,
    io,
    tournaments,
    close: async () => {
      clearInterval(tick);
      await new Promise((resolve) => io.close(() => resolve()));
    },
  };
}
