// Test-only control routes (mounted only with `control: true`).
import express from 'express';

import { disableWebhook } from './account.mjs';
import { IdentityError, createAccount } from './identity.mjs';
import { isAllowedOrigin } from './origins.mjs';
import { MAX_REGISTRATIONS } from './registration.mjs';
import { cutMachine } from './sync.mjs';

const DEFAULT_TOKEN_LIFETIME_SECONDS = 3600;

const actions = {
  async reset(ctx) {
    ctx.storage.reset();
    await ctx.couch.reset();
    ctx.lastCodes.clear();
    ctx.challengeSessions.clear();
    ctx.cutOff.clear();
    ctx.failNext.clear();
    ctx.messages.length = 0;
    ctx.registrations.clear();
    ctx.clock.offsetMs = 0;
    ctx.tokenLifetimeSeconds = DEFAULT_TOKEN_LIFETIME_SECONDS;
    ctx.io.of('/sync').disconnectSockets(true);
    return { ok: true };
  },
  'clock-offset'(ctx, { ms }) {
    if (!Number.isFinite(ms)) throw new ControlError('ms must be a number');
    ctx.clock.offsetMs = Math.round(ms);
    return { ok: true };
  },
  async users(ctx, { email, password, groups = [], confirmed = true, username, newPasswordRequired = false }) {
    if (typeof email !== 'string' || typeof password !== 'string')
      throw new ControlError('email and password are required');
    if (!Array.isArray(groups) || !groups.every((g) => typeof g === 'string'))
      throw new ControlError('groups must be texts');
    const user = await createAccount(ctx, {
      username: username ?? email,
      email,
      password,
      groups,
      confirmed,
      newPasswordRequired,
    });
    ctx.storage.putUser(user);
    return {
      username: user.username,
      sub: user.sub,
      email: user.email,
      groups: user.groups,
      status: user.status,
    };
  },
  codes(ctx, { email }) {
    if (typeof email !== 'string') throw new ControlError('email is required');
    return ctx.lastCodes.get(email.trim().toLowerCase()) ?? {};
  },
  'token-lifetime'(ctx, { seconds }) {
    if (!Number.isInteger(seconds) || seconds < 1) throw new ControlError('seconds must be a positive whole number');
    ctx.tokenLifetimeSeconds = seconds;
    return { ok: true };
  },
  'cut-off'(ctx, { machineId, on }) {
    if (typeof machineId !== 'string' || machineId === '') throw new ControlError('machineId is required');
    if (on === false) ctx.cutOff.delete(machineId);
    else {
      ctx.cutOff.add(machineId);
      cutMachine(ctx, machineId);
    }
    return { ok: true };
  },
  rows(ctx, { userId, sport, tournamentId }) {
    if (typeof userId !== 'string' || typeof sport !== 'string')
      throw new ControlError('userId and sport are required');
    return ctx.storage.allRows(userId, sport, typeof tournamentId === 'string' ? tournamentId : undefined);
  },
  reports(ctx) {
    return ctx.storage.listReports().map(({ file, ...report }) => ({
      ...report,
      fileBase64: file ? Buffer.from(file).toString('base64') : null,
    }));
  },
  async 'couch-seed'(ctx, { database, docs }) {
    if (typeof database !== 'string' || !/^playerdb-[a-z_]+-[a-z0-9_]+$/.test(database))
      throw new ControlError('database must be a player database name');
    if (!Array.isArray(docs) || !docs.every((d) => d && typeof d === 'object' && !Array.isArray(d)))
      throw new ControlError('docs must be a list of documents');
    return { written: await ctx.couch.seed(database, docs) };
  },
  'webhook-disable'(ctx, { webhookId, lines = [] }) {
    if (typeof webhookId !== 'string' || webhookId === '') throw new ControlError('webhookId is required');
    if (!Array.isArray(lines) || !lines.every((l) => typeof l === 'string'))
      throw new ControlError('lines must be texts');
    if (!disableWebhook(ctx, webhookId, lines)) throw new ControlError(`No webhook ${webhookId}`);
    return { ok: true };
  },
  messages(ctx) {
    return ctx.messages;
  },
  registrations(ctx, { tournamentId, participants }) {
    if (typeof tournamentId !== 'string' || tournamentId === '') throw new ControlError('tournamentId is required');
    if (!Array.isArray(participants) || participants.length > MAX_REGISTRATIONS)
      throw new ControlError(`participants must be a list of at most ${MAX_REGISTRATIONS}`);
    ctx.registrations.set(tournamentId, participants);
    return { ok: true };
  },
  'fail-next'(ctx, { path, status }) {
    if (typeof path !== 'string' || !path.startsWith('/')) throw new ControlError('path must begin with "/"');
    if (!Number.isInteger(status) || status < 100 || status > 599)
      throw new ControlError('status must be an HTTP status');
    ctx.failNext.set(path, status);
    return { ok: true };
  },
};

class ControlError extends Error {}

export function controlRouter(ctx) {
  const router = express.Router();
  // A foreign page may send a simple cross-site request (text/plain, no preflight): the
  // control routes take JSON from the app's own origins only.
  router.use((req, res, next) => {
    if (req.method === 'OPTIONS') return next();
    if (!isAllowedOrigin(req.get('origin')))
      return res.status(403).json({ message: 'Control requests from this origin are refused' });
    if (!req.is('application/json'))
      return res.status(415).json({ message: 'Control requests must be sent as application/json' });
    next();
  });
  router.post('/:action', express.json({ limit: '1mb' }), async (req, res, next) => {
    const action = Object.hasOwn(actions, req.params.action) ? actions[req.params.action] : null;
    if (!action) return res.status(404).json({ message: `Unknown control action ${req.params.action}` });
    try {
      res.json(await action(ctx, req.body && typeof req.body === 'object' ? req.body : {}));
    } catch (e) {
      if (e instanceof ControlError) return res.status(400).json({ message: e.message });
      if (e instanceof IdentityError) return res.status(409).json({ __type: e.type, message: e.message });
      next(e);
    }
  });
  return router;
}
