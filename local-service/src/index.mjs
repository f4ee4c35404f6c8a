// The local service: one HTTP server on 127.0.0.1 carrying the stand-ins of the
// online service (sync requests and the "/sync" socket namespace, time, changelog,
// problem reports), of the identity service and of the document store (/couchdb), over
// memory or on-disk storage.
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import express from 'express';
import cors from 'cors';
import { Server as SocketServer } from 'socket.io';

import { accountRouter } from './account.mjs';
import { controlRouter } from './control.mjs';
import { couchRouter, openDocumentStore } from './couch.mjs';
import { identityRouter } from './identity.mjs';
import { loadKeys } from './keys.mjs';
import { MAX_REQUEST_BYTES, afterBody, sizeText } from './limits.mjs';
import { miscRouter } from './misc.mjs';
import { isAllowedOrigin } from './origins.mjs';
import { registrationRouter } from './registration.mjs';
import { resultsRouter } from './results-page.mjs';
import { MemoryStorage, SqliteStorage } from './storage.mjs';
import { attachSyncSocket, loadChainCheck, syncRouter } from './sync.mjs';

const DEFAULT_TOKEN_LIFETIME_SECONDS = 3600;

// Browsers may call the service from the app's origins only.
export { isAllowedOrigin };

const corsOptions = {
  origin: (origin, callback) => callback(null, isAllowedOrigin(origin)),
  maxAge: 600,
};

function openStorage(dataDir) {
  if (!dataDir) return new MemoryStorage();
  const require = createRequire(import.meta.url);
  return new SqliteStorage(dataDir, require('better-sqlite3'));
}

export async function startLocalService({
  port = 0,
  dataDir = null,
  control = false,
  log = console,
  logCodes = false,
} = {}) {
  const validateTransactionChain = await loadChainCheck();
  const storage = openStorage(dataDir);
  const ctx = {
    storage,
    keys: await loadKeys(dataDir),
    log,
    logCodes,
    validateTransactionChain,
    issuer: () => 'morvalen-local-service',
    clock: {
      offsetMs: 0,
      now() {
        return Date.now() + this.offsetMs;
      },
    },
    tokenLifetimeSeconds: DEFAULT_TOKEN_LIFETIME_SECONDS,
    lastCodes: new Map(),
    challengeSessions: new Map(),
    cutOff: new Set(),
    failNext: new Map(),
    io: null,
    couch: openDocumentStore(dataDir),
    // Messages to participants as the service received them (the control routes read them).
    messages: [],
    registrations: new Map(),
  };

  const app = express();
  app.disable('x-powered-by');
  app.set('etag', false);
  app.use(cors(corsOptions));
  // Test control: answers the next request of a path with a chosen status.
  app.use((req, res, next) => {
    const status = ctx.failNext.get(req.path);
    if (status === undefined || req.method === 'OPTIONS') return next();
    ctx.failNext.delete(req.path);
    res.status(status).json({ message: `Injected failure ${status}` });
  });
  app.use('/identity', identityRouter(ctx));
  // Before the routers that parse bodies: the store reads its own.
  app.use('/couchdb', couchRouter(ctx));
  app.use(miscRouter(ctx));
  app.use(syncRouter(ctx));
  app.use(resultsRouter(ctx));
  app.use(registrationRouter(ctx));
  app.use(accountRouter(ctx));
  if (control) app.use('/__control', controlRouter(ctx));
  app.use((req, res) => res.status(404).json({ message: `No route for ${req.method} ${req.path}` }));
  // Malformed bodies and everything else that failed: an answer, never a crash.
  app.use((err, req, res, _next) => {
    const status = err.status ?? err.statusCode ?? 500;
    if (status >= 500) log.error(`local service: ${req.method} ${req.path} failed: ${err.stack ?? err.message}`);
    if (res.headersSent) return res.end();
    if (err.type === 'entity.too.large')
      return afterBody(req, () =>
        res
          .status(413)
          .json({ message: `The request exceeds the limit of ${sizeText(err.limit ?? MAX_REQUEST_BYTES)}` }),
      );
    const message =
      err.type === 'entity.parse.failed' ? 'Malformed JSON body' : status >= 500 ? 'Internal error' : err.message;
    res.status(status).json({ message });
  });

  const server = createServer(app);
  ctx.io = new SocketServer(server, {
    cors: corsOptions,
    maxHttpBufferSize: MAX_REQUEST_BYTES,
    serveClient: false,
  });
  attachSyncSocket(ctx);

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', reject);
      resolve();
    });
  });
  const actualPort = server.address().port;
  let closing = null;
  return {
    url: `http://127.0.0.1:${actualPort}`,
    port: actualPort,
    close() {
      closing ??= (async () => {
        ctx.io.disconnectSockets(true);
        await new Promise((resolve) => ctx.io.close(() => resolve()));
        server.closeAllConnections?.();
        await new Promise((resolve) => server.close(() => resolve()));
        storage.close();
        await ctx.couch.close();
      })();
      return closing;
    },
  };
}
