// The account routes: memberships of partner organisations, API tokens and webhooks,
// the user's public result page with its logos, and messages to participants.
// Secrets (API tokens, webhook authentication tokens) are kept only as SHA-256 digests
// with a short prefix, and never written to the log or handed out again.
import { createHash, randomBytes, randomUUID } from 'node:crypto';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import express from 'express';
import multer from 'multer';

import { requireUser } from './http-auth.mjs';
import { slugify } from './slugify.mjs';

export const ACCOUNT_LIMITS = {
  name: 100,
  slug: 64,
  url: 2048,
  authToken: 512,
  tokensPerUser: 50,
  webhooksPerUser: 50,
  logLines: 200,
  logoBytes: 2 * 1024 * 1024,
  messages: 1000,
  entryIds: 64,
  id: 256,
};
export const TOKEN_PREFIX_LENGTH = 8;
const SEP = '\u0001';
const JSON_BODY = express.json({ limit: '16kb' });
const SPORT = /^[a-z_]{1,32}$/;
const THEMES = ['light', 'dark'];

/** The address rule of webhooks: https, a lower-case host with a dot, a path of plain characters. */
export const WEBHOOK_URL = /^https:\/\/[a-z0-9.-]+\.[a-z.]{2,6}[\w/ .-]*\/?$/;

const CONFIGS = new URL('../../shared-assets/0/app-configurations/', import.meta.url);

/** The groups of the organisations of the shipped configurations (their emitted JSON files). */
export function organizationGroups(dir = CONFIGS) {
  const groups = new Set();
  if (!existsSync(dir)) return groups;
  for (const id of readdirSync(dir)) {
    const file = new URL(`${id}/zel-app-config.json`, dir);
    if (!existsSync(file)) continue;
    try {
      for (const o of JSON.parse(readFileSync(file, 'utf8')).organizations ?? [])
        if (typeof o?.group === 'string' && o.group) groups.add(o.group);
    } catch {
      // An unreadable file names no organisation.
    }
  }
  return groups;
}

export const sha256 = (text) => createHash('sha256').update(text, 'utf8').digest('hex');

class Refusal extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}
const refuse = (status, message) => {
  throw new Refusal(status, message);
};

function text(body, field, { min = 0, max, optional = false } = {}) {
  const value = body?.[field];
  if (value === undefined || value === null || value === '') {
    if (optional) return undefined;
    if (min > 0) refuse(400, `${field} is required`);
  }
  if (typeof value !== 'string') refuse(400, `${field} must be a text`);
  if (value.length > max) refuse(413, `${field} exceeds the limit of ${max} characters`);
  if (value.trim().length < min) refuse(400, `${field} needs at least ${min} characters`);
  return value;
}

/** Runs a route handler; refusals answer their status, anything else goes to the error handler. */
const handle = (fn) => async (req, res, next) => {
  try {
    await fn(req, res);
  } catch (e) {
    if (e instanceof Refusal) return res.status(e.status).json({ statusCode: e.status, message: e.message });
    next(e);
  }
};

/** What a logo's bytes are: png, jpeg, webp or svg; anything else null. */
export function logoType(bytes) {
  const b = Buffer.from(bytes);
  if (b.length >= 8 && b.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])))
    return 'image/png';
  if (b.length >= 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) return 'image/jpeg';
  if (b.length >= 12 && b.toString('latin1', 0, 4) === 'RIFF' && b.toString('latin1', 8, 12) === 'WEBP')
    return 'image/webp';
  const head = b.toString('utf8', 0, Math.min(b.length, 4096)).replace(/^\uFEFF/, '');
  if (/^\s*(<\?xml[^>]*>\s*)?(<!--[\s\S]*?-->\s*)*(<!DOCTYPE[^>]*>\s*)?(<!--[\s\S]*?-->\s*)*<svg[\s>]/i.test(head))
    return 'image/svg+xml';
  return null;
}

export function accountRouter(ctx) {
  const router = express.Router();
  const groups = ctx.organizationGroups ?? organizationGroups();
  const store = ctx.storage;

  // The API documentation the account pages link to.
  router.get('/api-docs', (_req, res) =>
    res
      .type('text/html')
      .send(
        '<!doctype html><html lang="en"><head><meta charset="utf-8"><title>API</title></head><body>' +
          '<h1>API</h1><p>Requests carry an API token as <code>Authorization: Bearer &lt;token&gt;</code>.</p>' +
          '<p>Webhooks receive a POST with the changed tournament and, when given, the authentication token in ' +
          '<code>Authorization</code>. A webhook whose deliveries keep failing is disabled; its log tells why.</p>' +
          '</body></html>',
      ),
  );

  // ---- memberships ---------------------------------------------------------------
  const membership = (join) =>
    handle(async (req, res) => {
      const group = req.params.group;
      if (!groups.has(group)) refuse(403, 'Not an organisation of this service');
      const found = store.findUser((u) => u.sub === req.actor.userId);
      if (!found) refuse(404, 'No such user');
      const user = store.transaction(() => {
        const current = store.getUser(found.key);
        const list = (current.groups ?? []).filter((g) => g !== group);
        if (join) list.push(group);
        current.groups = list;
        store.putUser(current);
        return current;
      });
      res.json({ groups: user.groups });
    });
  router.put('/users/me/groups/:group', requireUser(ctx), membership(true));
  router.delete('/users/me/groups/:group', requireUser(ctx), membership(false));

  // ---- the user's records below /<sport>/user/<id> -------------------------------
  const own = express.Router({ mergeParams: true });
  router.use(
    '/:sport/user/:userId',
    (req, res, next) => (SPORT.test(req.params.sport) ? next() : res.status(404).json({ message: 'Unknown sport' })),
    requireUser(ctx),
    (req, res, next) =>
      req.params.userId === req.actor.userId ? next() : res.status(403).json({ message: 'Access denied' }),
    own,
  );
  const owner = (req) => `${req.params.sport}${SEP}${req.params.userId}`;

  // API tokens
  own.get(
    '/api-token',
    handle((req, res) =>
      res.json(
        store
          .listDocs('api-token', owner(req) + SEP)
          .map(({ value: { _id, name, prefix } }) => ({ _id, name, prefix })),
      ),
    ),
  );
  own.post(
    '/api-token',
    JSON_BODY,
    handle((req, res) => {
      const name = text(req.body, 'name', { min: 3, max: ACCOUNT_LIMITS.name }).trim();
      const created = store.transaction(() => {
        if (store.listDocs('api-token', owner(req) + SEP).length >= ACCOUNT_LIMITS.tokensPerUser)
          refuse(409, `At most ${ACCOUNT_LIMITS.tokensPerUser} API tokens`);
        const token = randomBytes(32).toString('base64url');
        const record = { _id: randomUUID(), name, prefix: token.slice(0, TOKEN_PREFIX_LENGTH), hash: sha256(token) };
        store.putDoc('api-token', owner(req) + SEP + record._id, record);
        return { _id: record._id, name, prefix: record.prefix, token };
      });
      res.status(201).json(created);
    }),
  );
  own.delete(
    '/api-token/:id',
    handle((req, res) => {
      if (!store.deleteDoc('api-token', owner(req) + SEP + req.params.id)) refuse(404, 'No such API token');
      res.status(204).end();
    }),
  );

  // Webhooks
  const webhookView = ({ _id, name, url, disabled }) => ({ _id, name, url, disabled: disabled === true });
  const webhookKey = (req) => owner(req) + SEP + req.params.id;
  own.get(
    '/webhooks',
    handle((req, res) => res.json(store.listDocs('webhook', owner(req) + SEP).map(({ value }) => webhookView(value)))),
  );
  own.post(
    '/webhooks',
    JSON_BODY,
    handle((req, res) => {
      const name = text(req.body, 'name', { min: 3, max: ACCOUNT_LIMITS.name }).trim();
      const url = text(req.body, 'url', { min: 3, max: ACCOUNT_LIMITS.url });
      if (!WEBHOOK_URL.test(url)) refuse(400, 'url must be an https address');
      const authToken = text(req.body, 'authToken', { min: 6, max: ACCOUNT_LIMITS.authToken, optional: true });
      const created = store.transaction(() => {
        if (store.listDocs('webhook', owner(req) + SEP).length >= ACCOUNT_LIMITS.webhooksPerUser)
          refuse(409, `At most ${ACCOUNT_LIMITS.webhooksPerUser} webhooks`);
        const record = {
          _id: randomUUID(),
          name,
          url,
          disabled: false,
          logs: [],
          ...(authToken ? { authToken: { prefix: authToken.slice(0, 2), hash: sha256(authToken) } } : {}),
        };
        store.putDoc('webhook', owner(req) + SEP + record._id, record);
        return record;
      });
      res.status(201).json(webhookView(created));
    }),
  );
  own.delete(
    '/webhooks/:id',
    handle((req, res) => {
      if (!store.deleteDoc('webhook', webhookKey(req))) refuse(404, 'No such webhook');
      res.status(204).end();
    }),
  );
  own.post(
    '/webhooks/:id/enable',
    JSON_BODY,
    handle((req, res) => {
      const hook = store.transaction(() => {
        const record = store.getDoc('webhook', webhookKey(req)) ?? refuse(404, 'No such webhook');
        record.disabled = false;
        store.putDoc('webhook', webhookKey(req), record);
        return record;
      });
      res.json(webhookView(hook));
    }),
  );
  own.get(
    '/webhooks/:id/logs',
    handle((req, res) => res.json((store.getDoc('webhook', webhookKey(req)) ?? refuse(404, 'No such webhook')).logs)),
  );

  // Result page
  const pageKey = (req) => owner(req);
  const publicPage = (req, page) => {
    const origin = `${req.protocol}://${req.get('host')}`;
    const themes = {};
    for (const theme of THEMES)
      if (page.logos?.[theme])
        themes[theme] = {
          headerImage: `${origin}/results/${page.sport}/${encodeURIComponent(page.slug)}/logo/${theme}?v=${page.logos[theme]}`,
        };
    return { _id: page._id, slug: page.slug, userId: page.userId, name: page.name, themes };
  };
  own.get(
    '/result/page',
    handle((req, res) => {
      const page = store.getDoc('result-page', pageKey(req));
      if (!page) refuse(404, 'No result page');
      res.json(publicPage(req, page));
    }),
  );
  own.post(
    '/result/page',
    JSON_BODY,
    handle((req, res) => {
      const slug = text(req.body, 'slug', { min: 3, max: ACCOUNT_LIMITS.slug });
      const name = text(req.body, 'name', { min: 1, max: ACCOUNT_LIMITS.name }).trim();
      if (slugify(slug) !== slug || slug.length < 3)
        refuse(400, 'slug must be an address name of at least 3 allowed characters');
      const page = store.transaction(() => {
        if (store.getDoc('result-page', pageKey(req))) refuse(409, 'The user has a result page');
        const slugKey = `${req.params.sport}${SEP}${slug}`;
        if (store.getDoc('result-slug', slugKey)) refuse(409, 'The address name is taken');
        const record = { _id: randomUUID(), sport: req.params.sport, slug, userId: req.params.userId, name, logos: {} };
        store.putDoc('result-page', pageKey(req), record);
        store.putDoc('result-slug', slugKey, { userId: req.params.userId });
        return record;
      });
      res.status(201).json(publicPage(req, page));
    }),
  );
  own.put(
    '/result/page',
    JSON_BODY,
    handle((req, res) => {
      const name = text(req.body, 'name', { min: 1, max: ACCOUNT_LIMITS.name }).trim();
      const page = store.transaction(() => {
        const record = store.getDoc('result-page', pageKey(req)) ?? refuse(404, 'No result page');
        record.name = name;
        store.putDoc('result-page', pageKey(req), record);
        return record;
      });
      res.json(publicPage(req, page));
    }),
  );

  const upload = multer({
    storage: multer.memoryStorage(),
    limits: { fileSize: ACCOUNT_LIMITS.logoBytes, files: 1, fields: 4, fieldSize: 1024 },
  }).single('file');
  const themeOf = (req) => (THEMES.includes(req.params.themeId) ? req.params.themeId : refuse(404, 'Unknown theme'));
  own.post(
    '/result/page/theme/:themeId/image',
    handle(async (req, res) => {
      const theme = themeOf(req);
      await new Promise((resolve, reject) =>
        upload(req, res, (err) => {
          if (!err) return resolve();
          if (err.code === 'LIMIT_FILE_SIZE')
            return reject(
              new Refusal(413, `The logo exceeds the limit of ${ACCOUNT_LIMITS.logoBytes / 1024 / 1024} MB`),
            );
          if (err instanceof multer.MulterError) return reject(new Refusal(400, `Malformed upload: ${err.message}`));
          reject(err);
        }),
      );
      if (!req.file) refuse(400, 'Malformed upload: no file field "file"');
      const type = logoType(req.file.buffer);
      if (!type) refuse(415, 'The logo must be a PNG, JPEG, WebP or SVG image');
      const page = store.transaction(() => {
        const record = store.getDoc('result-page', pageKey(req)) ?? refuse(404, 'No result page');
        const version = (record.logos[theme] ?? 0) + 1;
        store.putDoc('logo', `${record.sport}${SEP}${record.slug}${SEP}${theme}`, {
          type,
          data: req.file.buffer.toString('base64'),
        });
        record.logos[theme] = version;
        store.putDoc('result-page', pageKey(req), record);
        return record;
      });
      res.json(publicPage(req, page));
    }),
  );
  own.delete(
    '/result/page/theme/:themeId/image',
    handle((req, res) => {
      const theme = themeOf(req);
      const page = store.transaction(() => {
        const record = store.getDoc('result-page', pageKey(req)) ?? refuse(404, 'No result page');
        store.deleteDoc('logo', `${record.sport}${SEP}${record.slug}${SEP}${theme}`);
        delete record.logos[theme];
        store.putDoc('result-page', pageKey(req), record);
        return record;
      });
      res.json(publicPage(req, page));
    }),
  );

  router.get(
    '/:sport/result/page/:slug/exists',
    handle((req, res) => {
      if (!SPORT.test(req.params.sport)) refuse(404, 'Unknown sport');
      const slug = req.params.slug;
      if (slug.length > ACCOUNT_LIMITS.slug) return res.json({ exists: false });
      res.json({ exists: store.getDoc('result-slug', `${req.params.sport}${SEP}${slug}`) !== null });
    }),
  );

  // ---- messages to participants ----------------------------------------------------
  router.post(
    '/tournaments/:tournamentId/message',
    requireUser(ctx),
    JSON_BODY,
    handle((req, res) => {
      const body = req.body ?? {};
      if (req.params.tournamentId.length > ACCOUNT_LIMITS.id) refuse(413, 'The tournament id is too long');
      if (body.tournamentId !== req.params.tournamentId) refuse(400, 'tournamentId must be the tournament of the path');
      const slug = text(body, 'slug', { min: 1, max: ACCOUNT_LIMITS.slug });
      const stageId = body.stageId === '' ? '' : text(body, 'stageId', { max: ACCOUNT_LIMITS.id });
      const title = text(body, 'title', { min: 3, max: 50 });
      const message = text(body, 'message', { min: 10, max: 200 });
      let entryIds;
      if (body.entryIds !== undefined) {
        if (
          !Array.isArray(body.entryIds) ||
          body.entryIds.length === 0 ||
          body.entryIds.length > ACCOUNT_LIMITS.entryIds ||
          !body.entryIds.every((id) => typeof id === 'string' && id && id.length <= ACCOUNT_LIMITS.id)
        )
          refuse(400, `entryIds must be 1 to ${ACCOUNT_LIMITS.entryIds} ids`);
        entryIds = [...body.entryIds];
      }
      ctx.messages.push({
        userId: req.actor.userId,
        tournamentId: req.params.tournamentId,
        slug,
        stageId,
        ...(entryIds ? { entryIds } : {}),
        title,
        message,
        received: ctx.clock.now(),
      });
      if (ctx.messages.length > ACCOUNT_LIMITS.messages) ctx.messages.shift();
      res.status(201).json({ ok: true });
    }),
  );

  return router;
}

/** Test control: switches a webhook off and writes lines to its delivery log, as a failed delivery would. */
export function disableWebhook(ctx, webhookId, lines) {
  return ctx.storage.transaction(() => {
    const hit = ctx.storage.listDocs('webhook').find(({ value }) => value._id === webhookId);
    if (!hit) return false;
    const record = hit.value;
    record.disabled = true;
    record.logs = [...record.logs, ...lines].slice(-ACCOUNT_LIMITS.logLines);
    ctx.storage.putDoc('webhook', hit.key, record);
    return true;
  });
}
