#!/usr/bin/env node
// Command line: node local-service/src/main.mjs [--port 4310] [--data-dir <dir>] [--control]
// Without --data-dir the data lives under $XDG_DATA_HOME/morvalen/local-service
// (default ~/.local/share/morvalen/local-service); --memory keeps it in memory.
// E-mailed codes (verification, password reset) are written to the log.
import { homedir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { startLocalService } from './index.mjs';

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '4310' },
    'data-dir': { type: 'string' },
    memory: { type: 'boolean', default: false },
    control: { type: 'boolean', default: false },
  },
});

const port = Number(values.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`local service: invalid port ${values.port}`);
  process.exit(2);
}
const dataHome = process.env.XDG_DATA_HOME || join(homedir(), '.local', 'share');
const dataDir = values.memory ? null : (values['data-dir'] ?? join(dataHome, 'morvalen', 'local-service'));

// Nothing a request sends ends the service: an error that escaped its request (a
// callback of the document store) is logged, and the other requests go on.
process.on('unhandledRejection', (reason) => {
  console.error(`local service: unexpected failure: ${reason?.stack ?? reason}`);
});
process.on('uncaughtException', (error) => {
  console.error(`local service: unexpected failure: ${error?.stack ?? error}`);
});

let service;
try {
  service = await startLocalService({ port, dataDir, control: values.control, logCodes: true });
} catch (e) {
  console.error(`local service: could not start: ${e.message}`);
  process.exit(1);
}
console.log(`local service listening on ${service.url}`);
if (dataDir) console.log(`local service: data in ${dataDir}`);

let stopping = false;
const stop = async () => {
  if (stopping) return;
  stopping = true;
  await service.close();
  process.exit(0);
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
