// Stored transaction rows as the app keeps them, for the sync tests.
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
let counter = 0;

export function randomId(length) {
  let out = '';
  for (let i = 0; i < length; i++) out += ALPHABET[Math.floor(Math.random() * ALPHABET.length)];
  return out;
}

export const newTournamentId = () => `zel:${randomId(13)}`;
const rev = (generation) => `${generation}-${(++counter).toString(16).padStart(64, '0')}`;

/** A row `number` of `tournamentId` based on `basedOn` (an internal id or null). */
export function row(tournamentId, number, basedOn, { userId, deleted = 0, generation = 1, internalId = randomId(21), machineId = 'machine-a' } = {}) {
  return {
    _id: `${tournamentId}:${String(number).padStart(10, '0')}:${internalId}`,
    _rev: rev(generation),
    tournamentId,
    timestamp: 1_760_000_000_000 + number,
    changes: [],
    format: 2,
    number,
    basedOn,
    name: 'TEST',
    internalId,
    sync: { timestamp: 1_760_000_000_000 + number, deleted, userId, machineId },
  };
}

/** Rows 0..count-1 forming one chain. */
export function chain(tournamentId, count, userId) {
  const rows = [];
  for (let n = 0; n < count; n++) rows.push(row(tournamentId, n, n === 0 ? null : rows[n - 1].internalId, { userId }));
  return rows;
}

/** The same row flagged deleted under a newer revision. */
export const deletedCopy = (r) => ({ ...r, _rev: rev(Number(r._rev.split('-')[0]) + 1), sync: { ...r.sync, deleted: 1 } });

/** Request 2's summaries of a client's rows. */
export const summaries = (rows) =>
  rows.map((r, i) => ({ id: r.internalId, rev: r._rev, basedOn: r.basedOn, deleted: r.sync.deleted, number: i }));

/** Request 1's text of a client's rows. */
export function listText(rows) {
  const live = rows.filter((r) => !r.sync.deleted).sort((a, b) => a.number - b.number);
  return `${live.at(-1)._id}:${rows.length}`;
}
