// Storage of the local service: accounts, tournament rows and problem reports.
// Two implementations with one interface: memory (tests) and SQLite on disk
// (`make run`), where every request's writes are one transaction, committed
// durably before the request is answered.
import { chmodSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';

/** What the sync rules read of a row besides its whole text. */
function metaOf(row) {
  return {
    _id: row._id,
    _rev: row._rev,
    tournamentId: row.tournamentId,
    internalId: row.internalId,
    number: row.number,
    basedOn: row.basedOn ?? null,
    deleted: row.sync?.deleted ? 1 : 0,
  };
}

const byNumber = (a, b) => a.number - b.number || (a._id < b._id ? -1 : a._id > b._id ? 1 : 0);

// Rows are kept as received and handed out as they are: nothing here or in the
// routes changes a row after it is stored.
export class MemoryStorage {
  constructor() {
    this.reset();
  }

  reset() {
    this.users = new Map(); // username key -> user
    this.rows = new Map(); // userId \0 sport \0 tournamentId -> Map(_id -> {meta, row})
    this.reports = [];
    this.docs = new Map(); // kind \0 key -> value
  }

  close() {}

  /** Runs `fn` as one unit of writes (memory: writes are applied by `fn` after all checks). */
  transaction(fn) {
    return fn();
  }

  getUser(key) {
    const user = this.users.get(key);
    return user ? structuredClone(user) : null;
  }

  findUser(predicate) {
    for (const user of this.users.values()) if (predicate(user)) return structuredClone(user);
    return null;
  }

  putUser(user) {
    this.users.set(user.key, structuredClone(user));
  }

  #bucket(userId, sport, tournamentId, create = false) {
    const key = `${userId}\0${sport}\0${tournamentId}`;
    let bucket = this.rows.get(key);
    if (!bucket && create) this.rows.set(key, (bucket = new Map()));
    return bucket;
  }

  /** Per tournament of the user and sport: count of rows and the `_id` of the latest non-deleted one. */
  summaries(userId, sport) {
    const prefix = `${userId}\0${sport}\0`;
    const out = [];
    for (const [key, bucket] of this.rows) {
      if (!key.startsWith(prefix) || bucket.size === 0) continue;
      let latest = null;
      for (const { meta } of bucket.values())
        if (!meta.deleted && (!latest || byNumber(meta, latest) > 0)) latest = meta;
      out.push({ tournamentId: key.slice(prefix.length), count: bucket.size, latestId: latest?._id ?? null });
    }
    return out;
  }

  rowMeta(userId, sport, tournamentId) {
    const bucket = this.#bucket(userId, sport, tournamentId);
    return bucket ? [...bucket.values()].map((e) => ({ ...e.meta })).sort(byNumber) : [];
  }

  rowsById(userId, sport, tournamentId, ids) {
    const bucket = this.#bucket(userId, sport, tournamentId);
    if (!bucket) return [];
    return ids.flatMap((id) => (bucket.has(id) ? [bucket.get(id).row] : []));
  }

  allRows(userId, sport, tournamentId) {
    const prefix = tournamentId === undefined ? `${userId}\0${sport}\0` : `${userId}\0${sport}\0${tournamentId}`;
    const out = [];
    for (const [key, bucket] of this.rows)
      if (tournamentId === undefined ? key.startsWith(prefix) : key === prefix)
        for (const { row } of bucket.values()) out.push(row);
    return out.sort(
      (a, b) => (a.tournamentId < b.tournamentId ? -1 : a.tournamentId > b.tournamentId ? 1 : 0) || byNumber(a, b),
    );
  }

  putRows(userId, sport, rows) {
    for (const row of rows)
      this.#bucket(userId, sport, row.tournamentId, true).set(row._id, { meta: metaOf(row), row });
  }

  addReport(report) {
    this.reports.push(structuredClone(report));
  }

  countReports() {
    return this.reports.length;
  }

  listReports() {
    return this.reports.map((r) => structuredClone(r));
  }

  getDoc(kind, key) {
    const value = this.docs.get(`${kind}\0${key}`);
    return value === undefined ? null : structuredClone(value);
  }

  putDoc(kind, key, value) {
    this.docs.set(`${kind}\0${key}`, structuredClone(value));
  }

  deleteDoc(kind, key) {
    return this.docs.delete(`${kind}\0${key}`);
  }

  /** The documents of a kind whose keys begin with `prefix`, in key order: [{key, value}]. */
  listDocs(kind, prefix = '') {
    const start = `${kind}\0${prefix}`;
    return [...this.docs.entries()]
      .filter(([k]) => k.startsWith(start))
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
      .map(([k, value]) => ({ key: k.slice(kind.length + 1), value: structuredClone(value) }));
  }
}

export class SqliteStorage {
  constructor(dataDir, Database) {
    mkdirSync(dataDir, { recursive: true, mode: 0o700 });
    const file = join(dataDir, 'local-service.sqlite3');
    this.db = new Database(file);
    // Accounts (password hashes) and tournaments: for the owner only.
    chmodSync(file, 0o600);
    this.db.pragma('journal_mode = WAL');
    // FULL: a commit is on disk before the request that made it is answered.
    this.db.pragma('synchronous = FULL');
    this.db.exec(`
      CREATE TABLE IF NOT EXISTS users (key TEXT PRIMARY KEY, sub TEXT UNIQUE NOT NULL, email TEXT, json TEXT NOT NULL);
      CREATE TABLE IF NOT EXISTS rows (
        user_id TEXT NOT NULL, sport TEXT NOT NULL, tournament_id TEXT NOT NULL, id TEXT NOT NULL,
        internal_id TEXT NOT NULL, number INTEGER NOT NULL, based_on TEXT, rev TEXT NOT NULL,
        deleted INTEGER NOT NULL, json TEXT NOT NULL,
        PRIMARY KEY (user_id, sport, tournament_id, id));
      CREATE TABLE IF NOT EXISTS reports (report_id TEXT PRIMARY KEY, seq INTEGER NOT NULL, json TEXT NOT NULL, file BLOB);
      CREATE TABLE IF NOT EXISTS docs (kind TEXT NOT NULL, key TEXT NOT NULL, json TEXT NOT NULL, PRIMARY KEY (kind, key));
    `);
    const db = this.db;
    this.q = {
      getUser: db.prepare('SELECT json FROM users WHERE key = ?'),
      allUsers: db.prepare('SELECT json FROM users'),
      putUser: db.prepare(
        'INSERT INTO users (key, sub, email, json) VALUES (@key, @sub, @email, @json) ON CONFLICT(key) DO UPDATE SET email = @email, json = @json',
      ),
      summaries: db.prepare(`
        SELECT tournament_id AS tournamentId, COUNT(*) AS count,
          (SELECT r2.id FROM rows r2 WHERE r2.user_id = r.user_id AND r2.sport = r.sport AND r2.tournament_id = r.tournament_id
             AND r2.deleted = 0 ORDER BY r2.number DESC, r2.id DESC LIMIT 1) AS latestId
        FROM rows r WHERE user_id = ? AND sport = ? GROUP BY tournament_id`),
      rowMeta: db.prepare(`
        SELECT id AS _id, rev AS _rev, tournament_id AS tournamentId, internal_id AS internalId, number, based_on AS basedOn, deleted
        FROM rows WHERE user_id = ? AND sport = ? AND tournament_id = ? ORDER BY number, id`),
      rowById: db.prepare('SELECT json FROM rows WHERE user_id = ? AND sport = ? AND tournament_id = ? AND id = ?'),
      allRows: db.prepare('SELECT json FROM rows WHERE user_id = ? AND sport = ? ORDER BY tournament_id, number, id'),
      tournamentRows: db.prepare(
        'SELECT json FROM rows WHERE user_id = ? AND sport = ? AND tournament_id = ? ORDER BY number, id',
      ),
      putRow: db.prepare(`
        INSERT INTO rows (user_id, sport, tournament_id, id, internal_id, number, based_on, rev, deleted, json)
        VALUES (@userId, @sport, @tournamentId, @_id, @internalId, @number, @basedOn, @_rev, @deleted, @json)
        ON CONFLICT(user_id, sport, tournament_id, id) DO UPDATE SET
          internal_id = @internalId, number = @number, based_on = @basedOn, rev = @_rev, deleted = @deleted, json = @json`),
      addReport: db.prepare('INSERT INTO reports (report_id, seq, json, file) VALUES (?, ?, ?, ?)'),
      countReports: db.prepare('SELECT COUNT(*) AS n FROM reports'),
      listReports: db.prepare('SELECT json FROM reports ORDER BY seq'),
      getDoc: db.prepare('SELECT json FROM docs WHERE kind = ? AND key = ?'),
      putDoc: db.prepare(
        'INSERT INTO docs (kind, key, json) VALUES (?, ?, ?) ON CONFLICT(kind, key) DO UPDATE SET json = excluded.json',
      ),
      deleteDoc: db.prepare('DELETE FROM docs WHERE kind = ? AND key = ?'),
      listDocs: db.prepare('SELECT key, json FROM docs WHERE kind = ? AND substr(key, 1, ?) = ? ORDER BY key'),
    };
  }

  close() {
    this.db.close();
  }

  reset() {
    this.db.exec('DELETE FROM users; DELETE FROM rows; DELETE FROM reports; DELETE FROM docs;');
  }

  /** Runs `fn` in one SQLite transaction: all of its writes or none. */
  transaction(fn) {
    return this.db.transaction(fn).immediate();
  }

  getUser(key) {
    const hit = this.q.getUser.get(key);
    return hit ? JSON.parse(hit.json) : null;
  }

  findUser(predicate) {
    for (const { json } of this.q.allUsers.iterate()) {
      const user = JSON.parse(json);
      if (predicate(user)) return user;
    }
    return null;
  }

  putUser(user) {
    this.q.putUser.run({ key: user.key, sub: user.sub, email: user.email ?? null, json: JSON.stringify(user) });
  }

  summaries(userId, sport) {
    return this.q.summaries.all(userId, sport);
  }

  rowMeta(userId, sport, tournamentId) {
    return this.q.rowMeta.all(userId, sport, tournamentId);
  }

  rowsById(userId, sport, tournamentId, ids) {
    return ids.flatMap((id) => {
      const hit = this.q.rowById.get(userId, sport, tournamentId, id);
      return hit ? [JSON.parse(hit.json)] : [];
    });
  }

  allRows(userId, sport, tournamentId) {
    const list =
      tournamentId === undefined
        ? this.q.allRows.all(userId, sport)
        : this.q.tournamentRows.all(userId, sport, tournamentId);
    return list.map((r) => JSON.parse(r.json));
  }

  putRows(userId, sport, rows) {
    for (const row of rows) {
      const meta = metaOf(row);
      this.q.putRow.run({ userId, sport, ...meta, json: JSON.stringify(row) });
    }
  }

  addReport(report) {
    const { file, ...rest } = report;
    this.q.addReport.run(report.reportId, report.seq, JSON.stringify(rest), file ?? null);
  }

  countReports() {
    return this.q.countReports.get().n;
  }

  listReports() {
    return this.q.listReports.all().map((r) => JSON.parse(r.json));
  }

  getDoc(kind, key) {
    const hit = this.q.getDoc.get(kind, key);
    return hit ? JSON.parse(hit.json) : null;
  }

  putDoc(kind, key, value) {
    this.q.putDoc.run(kind, key, JSON.stringify(value));
  }

  deleteDoc(kind, key) {
    return this.q.deleteDoc.run(kind, key).changes > 0;
  }

  listDocs(kind, prefix = '') {
    return this.q.listDocs.all(kind, prefix.length, prefix).map(({ key, json }) => ({ key, value: JSON.parse(json) }));
  }
}
