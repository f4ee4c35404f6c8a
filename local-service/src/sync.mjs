// Stand-in of the online service's tournament synchronisation: the three HTTP
// requests of the full synchronisation and the "/sync" socket namespace of the
// fast one. Per (user, sport, tournament) the service keeps the newest revision
// of every row `_id`, and only ever stores rows that leave the non-deleted ones
// one chain from transaction 0.
import { existsSync } from 'node:fs';
import express from 'express';

import { OVERRIDE_HEADER, actorFor, requireUser } from './http-auth.mjs';
import {
  MAX_DEPTH,
  MAX_REQUEST_BYTES,
  MAX_ROW_BYTES,
  MAX_TOURNAMENT_ID_LENGTH,
  jsonBytes,
  sizeText,
  nestedDeeper,
} from './limits.mjs';

const ENGINE_ENTRY = new URL('../../main-app/engine/dist/index.mjs', import.meta.url);

/** The engine's chain check (its Node entry loads the WebAssembly module). */
export async function loadChainCheck() {
  if (!existsSync(ENGINE_ENTRY))
    throw new Error(`The engine is not built (${ENGINE_ENTRY.pathname} is missing): run "make engine" first`);
  const engine = await import(ENGINE_ENTRY.href);
  return engine.validateTransactionChain;
}

export class SyncRefusal extends Error {
  /** kind: "bad" (malformed or foreign rows), "too-large", "wrong-user", "conflict", "cut-off". */
  constructor(kind, message, detail) {
    super(message);
    this.kind = kind;
    this.detail = detail;
  }
}

const STATUS = { bad: 400, 'too-large': 413, 'wrong-user': 403, conflict: 409, 'cut-off': 503 };
const isText = (v) => typeof v === 'string' && v !== '';
const isCount = (v) => Number.isInteger(v) && v >= 0;
const REV = /^(\d+)-(.+)$/;
const pad10 = (n) => String(n).padStart(10, '0');

/** Is revision `a` newer than `b`: higher generation, then greater text. */
export function revNewer(a, b) {
  if (b === undefined || b === null) return true;
  const ma = REV.exec(a);
  const mb = REV.exec(b);
  const ga = ma ? Number(ma[1]) : 0;
  const gb = mb ? Number(mb[1]) : 0;
  if (ga !== gb) return ga > gb;
  return a > b;
}

/** Refuses a tournament id longer than the service keeps. */
export function checkTournamentId(tournamentId) {
  if (typeof tournamentId === 'string' && tournamentId.length > MAX_TOURNAMENT_ID_LENGTH)
    throw new SyncRefusal('too-large', `The tournament id exceeds the limit of ${MAX_TOURNAMENT_ID_LENGTH} characters`);
}

function checkRow(row, tournamentId) {
  if (!row || typeof row !== 'object' || Array.isArray(row)) throw new SyncRefusal('bad', 'Malformed transaction');
  const name = isText(row._id) ? ` ${row._id.slice(0, MAX_TOURNAMENT_ID_LENGTH * 2)}` : '';
  if (nestedDeeper(row, MAX_DEPTH))
    throw new SyncRefusal('bad', `Transaction${name} is nested deeper than ${MAX_DEPTH} levels`);
  if (jsonBytes(row) > MAX_ROW_BYTES)
    throw new SyncRefusal('too-large', `Transaction${name} exceeds the limit of ${sizeText(MAX_ROW_BYTES)}`);
  const { _id, _rev, internalId, number, sync } = row;
  if (
    !isText(_id) ||
    !isText(_rev) ||
    !REV.test(_rev) ||
    !isText(row.tournamentId) ||
    !isText(internalId) ||
    !isCount(number)
  )
    throw new SyncRefusal('bad', `Malformed transaction ${isText(_id) ? _id : ''}`.trim());
  if (row.basedOn !== undefined && row.basedOn !== null && typeof row.basedOn !== 'string')
    throw new SyncRefusal('bad', `Malformed transaction ${_id}`);
  if (!sync || typeof sync !== 'object' || typeof sync.userId !== 'string')
    throw new SyncRefusal('bad', `Malformed transaction ${_id}: no sync record`);
  if (row.tournamentId !== tournamentId || _id !== `${tournamentId}:${pad10(number)}:${internalId}`)
    throw new SyncRefusal('bad', `Transaction ${_id} belongs to another tournament than ${tournamentId}`);
}

/**
 * Stores what is new of `rows` for the acting user, or refuses the whole batch.
 * Rows not newer than the stored revision are ignored, so a re-send succeeds.
 * Gives the rows stored.
 */
export function applyRows(ctx, actor, sport, tournamentId, rows) {
  checkTournamentId(tournamentId);
  if (!Array.isArray(rows)) throw new SyncRefusal('bad', 'Transactions must be a list');
  for (const row of rows) checkRow(row, tournamentId);
  if (rows.some((row) => row.sync.userId !== actor.userId)) throw new SyncRefusal('wrong-user', 'ZEL-WRONG-USER');
  return ctx.storage.transaction(() => {
    const stored = new Map(ctx.storage.rowMeta(actor.userId, sport, tournamentId).map((m) => [m._id, m]));
    const accepted = new Map();
    for (const row of rows) {
      const current = accepted.get(row._id)?._rev ?? stored.get(row._id)?._rev;
      if (revNewer(row._rev, current)) accepted.set(row._id, row);
    }
    if (accepted.size === 0) return [];
    for (const row of accepted.values())
      stored.set(row._id, {
        _id: row._id,
        tournamentId: row.tournamentId,
        internalId: row.internalId,
        number: row.number,
        basedOn: row.basedOn ?? null,
        deleted: row.sync.deleted ? 1 : 0,
      });
    const chain = [...stored.values()].filter((m) => !m.deleted);
    const result = ctx.validateTransactionChain(chain, { fullChain: true });
    if (!result.isValid) throw new SyncRefusal('conflict', 'Transaction chain conflict', result.error?.errorDetail);
    const list = [...accepted.values()];
    ctx.storage.putRows(actor.userId, sport, list);
    return list;
  });
}

/**
 * Sends stored rows to the acting user's sockets other than `except`, tagged with the sender's
 * machine. A socket whose token has expired gets nothing: its connection is dropped, and the
 * client comes back with a fresh token (and catches up by its full synchronisation).
 */
function fanOut(ctx, actor, sport, tournamentId, machineId, rows, except) {
  if (rows.length === 0) return;
  const message = { machineId, sport, tournamentId, transactions: rows };
  for (const socket of ctx.io.of('/sync').sockets.values()) {
    if (socket === except || socket.data.actor?.userId !== actor.userId) continue;
    if (socket.data.sport && socket.data.sport !== sport) continue;
    if (!(socket.data.actor.expires > ctx.clock.now())) {
      cutSocket(socket);
      continue;
    }
    socket.emit('tournament-transaction-update', message);
  }
}

const SUMMARY_TEXT = /^(.+):(\d{10}):([^:]+):(\d+)$/;

/** Request 1: the tournaments whose text differs, and the user's others that the list omits. */
function tournamentsToSync(ctx, actor, sport, body) {
  if (!Array.isArray(body) || !body.every((t) => typeof t === 'string' && SUMMARY_TEXT.test(t)))
    throw new SyncRefusal('bad', 'The body must be a list of "<transaction id>:<count>" texts');
  const own = new Map();
  for (const s of ctx.storage.summaries(actor.userId, sport))
    if (s.latestId) own.set(s.tournamentId, `${s.latestId}:${s.count}`);
  const answer = [];
  const listed = new Set();
  for (const text of body) {
    const tournamentId = SUMMARY_TEXT.exec(text)[1];
    if (listed.has(tournamentId)) continue;
    listed.add(tournamentId);
    if (own.get(tournamentId) !== text) answer.push(tournamentId);
  }
  const omitted = [...own.keys()].filter((id) => !listed.has(id)).sort((a, b) => a.localeCompare(b));
  return [...answer, ...omitted];
}

/** Request 2: rows the client lacks or holds older, and the client's the service lacks or holds older. */
function compareTournament(ctx, actor, sport, tournamentId, body) {
  checkTournamentId(tournamentId);
  const valid = (s) =>
    s &&
    typeof s === 'object' &&
    isText(s.id) &&
    isText(s.rev) &&
    (s.basedOn === null || s.basedOn === undefined || typeof s.basedOn === 'string') &&
    [0, 1, true, false].includes(s.deleted) &&
    isCount(s.number);
  if (!Array.isArray(body) || !body.every(valid))
    throw new SyncRefusal(
      'bad',
      'The body must be a list of transaction summaries {id, rev, basedOn, deleted, number}',
    );
  const client = new Map(body.map((s) => [s.id, s.rev]));
  const meta = ctx.storage.rowMeta(actor.userId, sport, tournamentId);
  const ownRev = new Map(meta.map((m) => [m.internalId, m._rev]));
  const wanted = meta.filter((m) => !client.has(m.internalId) || revNewer(m._rev, client.get(m.internalId)));
  const missing = body.filter((s) => !ownRev.has(s.id) || revNewer(s.rev, ownRev.get(s.id))).map((s) => s.id);
  // A fresh machine wants everything: one read of the whole tournament.
  const newTransactions =
    wanted.length === meta.length
      ? ctx.storage.allRows(actor.userId, sport, tournamentId)
      : ctx.storage.rowsById(
          actor.userId,
          sport,
          tournamentId,
          wanted.map((m) => m._id),
        );
  return {
    newTransactions,
    missingTransactions: [...new Set(missing)],
  };
}

function sendRefusal(res, e) {
  if (!(e instanceof SyncRefusal)) throw e;
  res.status(STATUS[e.kind]).json({ message: e.message, ...(e.detail ? { detail: e.detail } : {}) });
}

export function syncRouter(ctx) {
  const router = express.Router();
  const json = express.json({ limit: MAX_REQUEST_BYTES, strict: false });
  const auth = requireUser(ctx);
  const base = '/:sport/tournaments/sync';

  router.post(`${base}/tournament-list`, auth, json, (req, res) => {
    try {
      res.json(tournamentsToSync(ctx, req.actor, req.params.sport, req.body));
    } catch (e) {
      sendRefusal(res, e);
    }
  });

  router.post(`${base}/tournament/:tournamentId`, auth, json, (req, res) => {
    try {
      res.json(compareTournament(ctx, req.actor, req.params.sport, req.params.tournamentId, req.body));
    } catch (e) {
      sendRefusal(res, e);
    }
  });

  router.post(`${base}/tournament/:tournamentId/missing`, auth, json, (req, res) => {
    const { sport, tournamentId } = req.params;
    try {
      const body = req.body;
      if (!body || typeof body !== 'object' || Array.isArray(body) || !Array.isArray(body.transactions))
        throw new SyncRefusal('bad', 'The body must be {machineId, transactions}');
      const machineId = typeof body.machineId === 'string' ? body.machineId : '';
      if (machineId && ctx.cutOff.has(machineId)) throw new SyncRefusal('cut-off', 'Machine cut off');
      const stored = applyRows(ctx, req.actor, sport, tournamentId, body.transactions);
      fanOut(ctx, req.actor, sport, tournamentId, machineId, stored, null);
      res.json({ stored: stored.length });
    } catch (e) {
      sendRefusal(res, e);
    }
  });
  return router;
}

const exceptionAck = (message, errorMessage) => ({ message, error: { message: errorMessage } });

/** Drops the connection below Socket.IO, so the client reconnects by itself later. */
export function cutSocket(socket) {
  socket.conn.close();
}

export function cutMachine(ctx, machineId) {
  for (const socket of ctx.io.of('/sync').sockets.values()) if (socket.data.machineId === machineId) cutSocket(socket);
}

export function attachSyncSocket(ctx) {
  const nsp = ctx.io.of('/sync');
  nsp.use(async (socket, next) => {
    try {
      const auth = socket.handshake.auth ?? {};
      const query = socket.handshake.query ?? {};
      const machineId =
        typeof auth.machineId === 'string'
          ? auth.machineId
          : typeof query.machineId === 'string'
            ? query.machineId
            : '';
      if (machineId && ctx.cutOff.has(machineId)) return cutSocket(socket);
      const { actor, refused } = await actorFor(ctx, auth.token ?? '', auth.userIdOverride);
      if (refused?.status === 401) return next(new Error('Unauthorized'));
      socket.data.denied = refused?.message;
      socket.data.actor = actor;
      socket.data.machineId = machineId;
      socket.data.sport = typeof query.sport === 'string' ? query.sport : '';
      next();
    } catch (e) {
      next(e);
    }
  });

  nsp.on('connection', (socket) => {
    if (socket.data.denied) {
      socket.emit('access-denied', { message: socket.data.denied });
      socket.disconnect(true);
      return;
    }
    socket.on('tournament-transaction-update', (message, ack) => {
      const answer = typeof ack === 'function' ? ack : () => {};
      const { actor } = socket.data;
      if (
        !message ||
        typeof message !== 'object' ||
        !isText(message.tournamentId) ||
        !isText(message.sport) ||
        !Array.isArray(message.transactions)
      )
        return answer(
          exceptionAck(
            'Malformed message',
            'Malformed message: {machineId, sport, tournamentId, transactions} expected',
          ),
        );
      const machineId = typeof message.machineId === 'string' ? message.machineId : '';
      if (machineId) socket.data.machineId = machineId;
      if (machineId && ctx.cutOff.has(machineId)) return cutSocket(socket);
      if (actor.expires <= ctx.clock.now()) return answer(exceptionAck('Access denied', 'Access denied'));
      socket.data.sport ||= message.sport;
      try {
        const stored = applyRows(ctx, actor, message.sport, message.tournamentId, message.transactions);
        answer({ status: 'ok', stored: stored.length });
        fanOut(ctx, actor, message.sport, message.tournamentId, machineId, stored, socket);
      } catch (e) {
        if (!(e instanceof SyncRefusal)) {
          ctx.log.error(`local service: push failed: ${e.stack ?? e.message}`);
          socket.emit('exception', { message: 'Internal error' });
          return answer(exceptionAck('Internal error', 'Internal error'));
        }
        if (e.kind === 'conflict')
          return answer(
            exceptionAck(`Transaction chain conflict: ${e.detail ?? ''}`.trim(), 'Transaction chain conflict'),
          );
        answer(exceptionAck(e.kind === 'wrong-user' ? 'Transactions of another user' : e.message, e.message));
      }
    });
  });
}

export { OVERRIDE_HEADER };
