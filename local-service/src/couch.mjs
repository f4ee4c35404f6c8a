// The document store: the CouchDB replication protocol under /couchdb, over PouchDB in
// memory (tests) or on disk under the data folder. In front of it the access check: a
// bearer access token of this service; each user reads and writes its own user database
// ("userdb-" and the hexadecimal form of its id) and reads the player databases of its
// organisations ("playerdb-<sport>-<organisation>" for the group <organisation>).
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import express from 'express';

import { checkStoreRequest, documentTooLarge } from './couch-checks.mjs';
import { OVERRIDE_HEADER, actorFor } from './http-auth.mjs';
import { MAX_DOCUMENT_BYTES, MAX_REQUEST_BYTES, afterBody, sizeText } from './limits.mjs';

const require = createRequire(import.meta.url);

/** The user database name of a user id: each UTF-16 code unit in lower-case hex, unpadded. */
export function userDatabaseName(userId) {
  let hex = '';
  for (let i = 0; i < userId.length; i++) hex += userId.charCodeAt(i).toString(16);
  return `userdb-${hex}`;
}

const PLAYER_DATABASE = /^playerdb-[a-z_]+-([a-z0-9_]+)$/;

// Parts of a database the replication protocol uses; every other "_" path is refused.
const USER_DB_PARTS = new Set([
  '_all_docs',
  '_bulk_docs',
  '_bulk_get',
  '_changes',
  '_revs_diff',
  '_local',
  '_ensure_full_commit',
]);
const READ_POSTS = new Set(['_all_docs', '_bulk_get', '_changes', '_revs_diff']);
const READ_METHODS = new Set(['GET', 'HEAD']);

/**
 * Whether the acting user may make the request: null when allowed, else {status, reason}.
 * `segments` are the decoded parts of the path below the store's root.
 */
export function couchAccess(actor, method, segments) {
  const forbidden = (reason) => ({ status: 403, reason });
  if (segments.length === 0) return READ_METHODS.has(method) ? null : forbidden('Server administration is refused');
  const [db, part] = segments;
  if (db.startsWith('_')) return forbidden('Server administration is refused');
  if (db === userDatabaseName(actor.userId)) {
    if (segments.length === 1) return method === 'DELETE' ? forbidden('Deleting the database is refused') : null;
    if (part.startsWith('_') && !USER_DB_PARTS.has(part)) return forbidden(`${part} is refused`);
    return null;
  }
  const organisation = PLAYER_DATABASE.exec(db)?.[1];
  if (organisation && actor.groups.includes(organisation)) {
    if (READ_METHODS.has(method) && (segments.length === 1 || !part.startsWith('_') || USER_DB_PARTS.has(part)))
      return null;
    if (method === 'POST' && segments.length === 2 && READ_POSTS.has(part)) return null;
    return forbidden('The player database is read-only');
  }
  return forbidden('Access denied');
}

let generation = 0;

/** The store's PouchDB constructor: in memory (a fresh name space per call) or on disk. */
function storeConstructor(dataDir) {
  const PouchDB = require('pouchdb-node');
  // Every constructor made with `defaults` listens on the base one.
  PouchDB.setMaxListeners(0);
  if (dataDir) {
    const folder = join(dataDir, 'couchdb');
    mkdirSync(folder, { recursive: true, mode: 0o700 });
    return PouchDB.defaults({ prefix: `${folder}/` });
  }
  PouchDB.plugin(require('pouchdb-adapter-memory'));
  generation += 1;
  return PouchDB.defaults({
    adapter: 'memory',
    prefix: `mem-${process.pid}-${generation}-`,
  });
}

export function openDocumentStore(dataDir) {
  const expressPouchDB = require('express-pouchdb');
  const { getOrCreateDB } = require('express-pouchdb/lib/create-or-delete-dbs');
  let PouchDB = storeConstructor(dataDir);
  const app = expressPouchDB(PouchDB, {
    mode: 'minimumForPouchDB',
    inMemoryConfig: true,
  });
  return {
    app,
    /** Writes documents (new revisions) into a database, creating it. */
    async seed(name, docs) {
      const db = await getOrCreateDB(PouchDB, name);
      const results = await db.bulkDocs(docs);
      const failed = results.filter((r) => r.error);
      if (failed.length)
        throw new Error(`${failed.length} documents not written: ${failed[0].reason ?? failed[0].name}`);
      return results.length;
    },
    /** Forgets every database (memory storage only). */
    async reset() {
      if (dataDir) return;
      PouchDB = storeConstructor(null);
      await app.setPouchDB(PouchDB);
    },
    async close() {
      const cache = PouchDB.__dbCacheMap;
      if (!cache) return;
      await Promise.all([...cache.values()].map((db) => db.close().catch(() => undefined)));
    },
  };
}

const couchError = (res, { status, error, reason }) => res.status(status).json({ error, reason });
const BODY_METHODS = new Set(['POST', 'PUT']);
const parseJson = express.json({ limit: MAX_REQUEST_BYTES, type: () => true });

/** The router mounted at /couchdb: the access check, the check of what is sent, then the store. */
export function couchRouter(ctx) {
  const router = express.Router();
  router.use(async (req, res, next) => {
    if (req.method === 'OPTIONS') return next();
    try {
      const bearer = /^Bearer (\S+)$/.exec(req.get('authorization') ?? '');
      if (!bearer)
        return res.status(401).json({
          error: 'unauthorized',
          reason: 'A bearer token is required',
        });
      const { actor, refused } = await actorFor(ctx, bearer[1], req.get(OVERRIDE_HEADER));
      if (refused)
        return res.status(refused.status).json({
          error: refused.status === 401 ? 'unauthorized' : 'forbidden',
          reason: refused.message,
        });
      let segments;
      try {
        segments = req.path.split('/').filter(Boolean).map(decodeURIComponent);
      } catch {
        return res.status(400).json({ error: 'bad_request', reason: 'Malformed path' });
      }
      const denied = couchAccess(actor, req.method, segments);
      if (denied) return res.status(denied.status).json({ error: 'forbidden', reason: denied.reason });
      req.storeSegments = segments;
      next();
    } catch (e) {
      next(e);
    }
  });
  // Bodies are JSON only (documents carry their attachments inline), read here within the
  // limit and marked as read, so that the store takes them as they are.
  router.use((req, res, next) => {
    if (req.method === 'OPTIONS' || !BODY_METHODS.has(req.method)) return next();
    const length = Number(req.get('content-length') ?? 0);
    if (!req.get('transfer-encoding') && !(length > 0)) return next();
    if (!req.is('application/json'))
      return couchError(res, {
        status: 415,
        error: 'bad_content_type',
        reason: 'Content-Type must be application/json',
      });
    // A body that is one document and larger than a document may be is not read.
    const oneDocument = req.method === 'PUT' || req.storeSegments.length === 1;
    if (oneDocument && !req.get('content-encoding') && length > MAX_DOCUMENT_BYTES)
      return afterBody(req, () => couchError(res, documentTooLarge()));
    parseJson(req, res, (err) => {
      if (err) return next(err);
      req._body = true;
      next();
    });
  });
  router.use((req, res, next) => {
    if (req.method === 'OPTIONS' || req.storeSegments.length === 0) return next();
    // The length on the wire bounds the body only when it is sent as it is.
    const plain = !req.get('transfer-encoding') && (req.get('content-encoding') ?? 'identity') === 'identity';
    const length = plain ? Number(req.get('content-length') ?? 0) : Infinity;
    const body = req._body ? req.body : undefined;
    const wrong = checkStoreRequest(req.method, req.storeSegments, req.query, body, length);
    if (wrong) return couchError(res, wrong);
    next();
  });
  router.use((req, res, next) => {
    // The store runs on its own (older) framework, whose request has no computed `query`:
    // hand it the parsed query as a plain property.
    Object.defineProperty(req, 'query', {
      value: { ...req.query },
      writable: true,
      configurable: true,
      enumerable: true,
    });
    ctx.couch.app(req, res, next);
  });
  // What failed on the way (a body that is no JSON or too large, an error of the store): an
  // answer for this request, in the store's own form.
  router.use((err, req, res, _next) => {
    if (err.type === 'entity.too.large')
      return afterBody(req, () =>
        couchError(res, {
          status: 413,
          error: 'too_large',
          reason: `The request exceeds the limit of ${sizeText(MAX_REQUEST_BYTES)}`,
        }),
      );
    if (err.type === 'entity.parse.failed')
      return couchError(res, { status: 400, error: 'bad_request', reason: 'invalid_json' });
    ctx.log.error(`local service: ${req.method} /couchdb${req.path} failed: ${err.stack ?? err.message}`);
    if (res.headersSent) return res.end();
    couchError(res, { status: 500, error: 'internal_error', reason: 'Internal error' });
  });
  return router;
}
