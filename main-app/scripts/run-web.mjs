// Serves the built web app for one edition: `make run EDITION=<id>` ends here when there is
// no display for the desktop window. An edition other than table soccer is reached under its
// own loopback host name (`<id>.localhost`, which browsers resolve to this machine), the name
// the local deployment maps to that edition.
// Usage: node scripts/run-web.mjs [root] [port] [edition]
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startServer } from './serve.mjs';

export const DEFAULT_EDITION = 'table_soccer';

/** The editions a built site can start: those with an app configuration. */
export function builtEditions(root) {
  const folder = join(root, 'shared-assets', '0', 'app-configurations');
  if (!existsSync(folder)) return [];
  return readdirSync(folder)
    .filter((id) => existsSync(join(folder, id, 'zel-app-config.json')))
    .sort();
}

/** The address that opens the edition on the given port. */
export function editionAddress(edition, port) {
  return edition === DEFAULT_EDITION ? `http://127.0.0.1:${port}/` : `http://${edition}.localhost:${port}/`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] ?? 'dist/browser';
  const port = Number(process.argv[3] ?? 4300);
  const edition = process.argv[4] || DEFAULT_EDITION;
  const editions = builtEditions(root);
  if (!editions.includes(edition)) {
    console.error(`Unknown edition "${edition}": choose one of ${editions.join(', ')} (make run EDITION=<id>)`);
    process.exit(2);
  }
  const server = await startServer(root, port);
  console.log(`Morvalen (${edition}) is served at ${editionAddress(edition, server.address().port)} (Ctrl+C stops)`);
}
