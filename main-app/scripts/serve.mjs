// Serves the built web app on 127.0.0.1 as the static host does: files with
// their MIME types, the headers of the site's `_headers` file and the rewrites
// of its `_redirects` file (the single-page fallback). A missing file whose
// name has an extension stays a 404, so a missing asset never turns into the page.
// Usage: node scripts/serve.mjs [root] [port]   (port 0 picks a free one)
import { createReadStream, existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { pipeline } from 'node:stream';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.xml': 'application/xml; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.webp': 'image/webp',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.txt': 'text/plain; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
};

// Sent with every answer (the site's `_headers` says the same): no page of another
// origin may frame the app.
export const FRAME_HEADERS = {
  'Content-Security-Policy': "frame-ancestors 'self'",
  'X-Frame-Options': 'SAMEORIGIN',
};

/** "*" matches any run of characters; everything else matches itself. */
function patternRegExp(pattern) {
  const escaped = pattern.split('*').map((part) => part.replace(/[.+?^${}()|[\]\\]/g, '\\$&'));
  return new RegExp(`^${escaped.join('.*')}$`);
}

/** Blocks of `_headers`: a path pattern line, then indented "Name: value" lines. */
export function parseHeadersFile(text) {
  const blocks = [];
  for (const raw of text.split('\n')) {
    const line = raw.replace(/\s+$/, '');
    if (line.trim() === '' || line.trim().startsWith('#')) continue;
    if (!/^\s/.test(line)) {
      blocks.push({ pattern: patternRegExp(line.trim()), headers: [] });
      continue;
    }
    const colon = line.indexOf(':');
    if (colon === -1 || blocks.length === 0) continue;
    blocks.at(-1).headers.push([line.slice(0, colon).trim(), line.slice(colon + 1).trim()]);
  }
  return blocks;
}

/** Rules of `_redirects`: "from to status" per line. */
export function parseRedirectsFile(text) {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'))
    .map((line) => {
      const [from, to, status = '301'] = line.split(/\s+/);
      return { pattern: patternRegExp(from), to, status: Number(status) };
    });
}

function readHostFile(root, name) {
  const path = join(root, name);
  return existsSync(path) ? readFileSync(path, 'utf8') : '';
}

/** The answer to a file that could not be read: 404 when it is gone, 500 otherwise. */
function failed(res, error) {
  if (res.headersSent) {
    res.destroy();
    return;
  }
  const gone = error?.code === 'ENOENT' || error?.code === 'EISDIR' || error?.code === 'ENOTDIR';
  res
    .writeHead(gone ? 404 : 500, { 'Content-Type': 'text/plain', 'X-Content-Type-Options': 'nosniff' })
    .end(gone ? 'Not found' : 'Could not read the file');
}

function fileFor(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return undefined;
  }
  const candidate = normalize(join(root, decoded));
  // Never serve anything outside the root, whatever the path says.
  if (candidate !== root && !candidate.startsWith(root + sep)) return undefined;
  try {
    if (statSync(candidate).isFile()) return candidate;
  } catch {
    /* not a file: fall through */
  }
  return undefined;
}

/**
 * Starts the server. `options.configRewrites` maps addresses to replacements in
 * every served `zel-app-config.json` (tests point an edition at stand-ins
 * started on free ports; the built files stay unchanged).
 */
export function startServer(root, port = 0, options = {}) {
  const absRoot = resolve(root);
  const headerBlocks = parseHeadersFile(readHostFile(absRoot, '_headers'));
  const redirects = parseRedirectsFile(readHostFile(absRoot, '_redirects'));
  const rewrites = Object.entries(options.configRewrites ?? {});

  const server = createServer((req, res) => {
    for (const [name, value] of Object.entries(FRAME_HEADERS)) res.setHeader(name, value);
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    const urlPath = (req.url ?? '/').split('?')[0];
    let servedPath = urlPath;
    let file = fileFor(absRoot, urlPath);
    if (!file) {
      if (extname(urlPath)) {
        res.writeHead(404, { 'Content-Type': 'text/plain', 'X-Content-Type-Options': 'nosniff' }).end('Not found');
        return;
      }
      const rule = redirects.find((r) => r.pattern.test(urlPath));
      if (rule && rule.status !== 200) {
        res.writeHead(rule.status, { Location: rule.to }).end();
        return;
      }
      servedPath = rule ? rule.to : '/index.html';
      file = fileFor(absRoot, servedPath);
      if (!file) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('Not found');
        return;
      }
    }
    const headers = new Map([['Content-Type', MIME[extname(file)] ?? 'application/octet-stream']]);
    for (const block of headerBlocks) {
      if (block.pattern.test(servedPath)) for (const [name, value] of block.headers) headers.set(name, value);
    }
    if (rewrites.length > 0 && file.endsWith(`${sep}zel-app-config.json`)) {
      let text;
      try {
        text = readFileSync(file, 'utf8');
      } catch (error) {
        failed(res, error);
        return;
      }
      for (const [from, to] of rewrites) text = text.split(from).join(to);
      res.writeHead(200, Object.fromEntries(headers));
      res.end(req.method === 'HEAD' ? undefined : text);
      return;
    }
    if (req.method === 'HEAD') {
      res.writeHead(200, Object.fromEntries(headers)).end();
      return;
    }
    // The file may go between the look-up and the read (a rebuild of the folder): the
    // answer starts once it is open, and a failed read ends this answer only.
    const stream = createReadStream(file);
    const early = (error) => failed(res, error);
    stream.once('error', early);
    stream.once('open', () => {
      stream.off('error', early);
      res.writeHead(200, Object.fromEntries(headers));
      pipeline(stream, res, (error) => {
        if (error && !res.writableEnded) res.destroy();
      });
    });
  });
  return new Promise((resolvePromise) => {
    server.listen(port, '127.0.0.1', () => resolvePromise(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] ?? 'dist/browser';
  const port = Number(process.argv[3] ?? 4300);
  const server = await startServer(root, port);
  console.log(`Morvalen is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
