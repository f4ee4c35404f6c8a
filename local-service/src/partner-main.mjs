#!/usr/bin/env node
// Command line: node local-service/src/partner-main.mjs [--port 9003] [--control]
// The partner service's stand-in for remote displays ("/display/brasquel-local/<tournament id>").
import { parseArgs } from 'node:util';

import { startPartnerService } from './partner.mjs';

const { values } = parseArgs({
  options: { port: { type: 'string', default: '9003' }, control: { type: 'boolean', default: false } },
});
const port = Number(values.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`partner stand-in: invalid port ${values.port}`);
  process.exit(2);
}
let service;
try {
  service = await startPartnerService({ port, control: values.control });
} catch (e) {
  console.error(
    e.code === 'EADDRINUSE'
      ? `partner stand-in: port ${port} is taken; stop what listens there or pass --port`
      : `partner stand-in: could not start: ${e.message}`,
  );
  process.exit(1);
}
console.log(`partner stand-in listening on ${service.url}`);
const stop = async () => {
  await service.close();
  process.exit(0);
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
