// Checks of what a request hands to the document store, before the store sees it: the
// store trusts its callers, and a body of the wrong shape can stop it (a loop that never
// ends, a revision "NaN-undefined" that every later read trips over). Each check gives
// null when the request may pass, else {status, error, reason} for a CouchDB-style answer.
import { MAX_DEPTH, MAX_DOCUMENT_BYTES, jsonBytes, sizeText, nestedDeeper } from './limits.mjs';

const REV = /^[1-9]\d{0,15}-[0-9a-f]{1,64}$/;
const LOCAL_REV = /^0-\d{1,16}$/;
const REV_HASH = /^[0-9a-f]{1,64}$/;
const SEQ = /^(now|\d{1,16})$/;
const COUNT = /^\d{1,10}$/;
const BOOL = /^(true|false)$/;
export const MAX_DOCUMENT_ID_LENGTH = 512;

const bad = (reason) => ({ status: 400, error: 'bad_request', reason });
const isPlainObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isDocId = (v) => typeof v === 'string' && v !== '' && v.length <= MAX_DOCUMENT_ID_LENGTH;
export const isRev = (v) => typeof v === 'string' && REV.test(v);

/** The query options a route accepts: name -> test of the (text) value. */
const text = (re) => (v) => typeof v === 'string' && re.test(v);
const json = (test) => (v) => {
  if (typeof v !== 'string') return false;
  try {
    return test(JSON.parse(v));
  } catch {
    return false;
  }
};
const revList = (v) => Array.isArray(v) && v.every(isRev);
const idList = (v) => Array.isArray(v) && v.every(isDocId);
const bool = text(BOOL);
const count = text(COUNT);

const CHANGES_OPTIONS = {
  since: text(SEQ),
  limit: count,
  feed: text(/^(normal|longpoll|continuous)$/),
  heartbeat: (v) => count(v) || v === 'true',
  timeout: count,
  style: text(/^(main_only|all_docs)$/),
  filter: text(/^(_doc_ids|_selector)$/),
  doc_ids: json(idList),
  include_docs: bool,
  attachments: bool,
  att_encoding_info: bool,
  binary: bool,
  conflicts: bool,
  descending: bool,
  update_seq: bool,
  return_docs: bool,
  seq_interval: count,
  batch_size: count,
};
const DOC_READ_OPTIONS = {
  rev: isRev,
  revs: bool,
  revs_info: bool,
  open_revs: (v) => v === 'all' || json(revList)(v),
  latest: bool,
  attachments: bool,
  att_encoding_info: bool,
  binary: bool,
  conflicts: bool,
  deleted_conflicts: bool,
  local_seq: bool,
  meta: bool,
  atts_since: json(revList),
};
const ALL_DOCS_OPTIONS = {
  include_docs: bool,
  conflicts: bool,
  attachments: bool,
  binary: bool,
  descending: bool,
  inclusive_end: bool,
  update_seq: bool,
  limit: count,
  skip: count,
  key: json(isDocId),
  keys: json(idList),
  startkey: json((v) => typeof v === 'string'),
  endkey: json((v) => typeof v === 'string'),
  start_key: json((v) => typeof v === 'string'),
  end_key: json((v) => typeof v === 'string'),
};
const BULK_GET_OPTIONS = { revs: bool, attachments: bool, latest: bool, binary: bool };

// The app marks its requests to pass by its offline cache's worker.
const ANY_ROUTE_OPTIONS = { 'ngsw-bypass': (v) => v === 'true' || v === '' };

function checkOptions(query, allowed) {
  for (const [name, value] of Object.entries(query ?? {})) {
    if (Object.hasOwn(ANY_ROUTE_OPTIONS, name) && ANY_ROUTE_OPTIONS[name](value)) continue;
    if (!Object.hasOwn(allowed, name)) return bad(`Unknown option ${name.slice(0, 64)}`);
    if (!allowed[name](value)) return bad(`Invalid value of option ${name}`);
  }
  return null;
}

function checkRevisions(revisions, rev) {
  if (!isPlainObject(revisions)) return '_revisions must be {start, ids}';
  const { start, ids } = revisions;
  if (!Number.isSafeInteger(start) || start < 1) return '_revisions.start must be a positive integer';
  if (!Array.isArray(ids) || ids.length === 0 || !ids.every((id) => typeof id === 'string' && REV_HASH.test(id)))
    return '_revisions.ids must be a list of revision hashes';
  if (ids.length > start) return '_revisions lists more revisions than its start';
  if (rev !== undefined && rev !== `${start}-${ids[0]}`) return '_revisions does not end at _rev';
  return null;
}

export const documentTooLarge = () => ({
  status: 413,
  error: 'document_too_large',
  reason: `The document exceeds the limit of ${sizeText(MAX_DOCUMENT_BYTES)}`,
});

/**
 * A document to be written. `local`: a replication checkpoint under "_local/" (its
 * revisions are "0-N"); `newEdits` false: stored with the revisions it carries.
 */
export function checkDocument(doc, { local = false, newEdits = true, id, bodyBytes = Infinity } = {}) {
  if (!isPlainObject(doc)) return bad('A document must be a JSON object');
  if (nestedDeeper(doc, MAX_DEPTH)) return bad(`The document is nested deeper than ${MAX_DEPTH} levels`);
  // No document of a smaller body can be larger than the body.
  if (bodyBytes > MAX_DOCUMENT_BYTES && jsonBytes(doc) > MAX_DOCUMENT_BYTES) return documentTooLarge();
  if (doc._id !== undefined) {
    if (!isDocId(doc._id)) return bad(`_id must be a text of 1 to ${MAX_DOCUMENT_ID_LENGTH} characters`);
    if (!local && doc._id.startsWith('_')) return bad('Document ids beginning with "_" are refused');
    if (id !== undefined && doc._id !== id) return bad('_id differs from the address');
  } else if (!newEdits) return bad('A document written with new_edits false needs _id and _rev');
  if (doc._rev !== undefined && (typeof doc._rev !== 'string' || !(local ? LOCAL_REV : REV).test(doc._rev)))
    return bad('_rev must be a revision "<number>-<hex>"');
  if (!newEdits && doc._rev === undefined) return bad('A document written with new_edits false needs _id and _rev');
  if (doc._revisions !== undefined) {
    if (local) return bad('_revisions are refused on local documents');
    const wrong = checkRevisions(doc._revisions, doc._rev);
    if (wrong) return bad(wrong);
  }
  if (doc._deleted !== undefined && typeof doc._deleted !== 'boolean') return bad('_deleted must be true or false');
  if (doc._attachments !== undefined) {
    if (!isPlainObject(doc._attachments) || !Object.values(doc._attachments).every(isPlainObject))
      return bad('_attachments must map names to attachments');
  }
  return null;
}

function checkBulkDocs(body, bodyBytes) {
  if (!isPlainObject(body) || !Array.isArray(body.docs)) return bad('The body must be {docs: [...]}');
  if (body.new_edits !== undefined && typeof body.new_edits !== 'boolean')
    return bad('new_edits must be true or false');
  const newEdits = body.new_edits !== false;
  for (const doc of body.docs) {
    const wrong = checkDocument(doc, { newEdits, bodyBytes });
    if (wrong) return wrong;
  }
  return null;
}

function checkBulkGet(body, query) {
  const wrongQuery = checkOptions(query, BULK_GET_OPTIONS);
  if (wrongQuery) return wrongQuery;
  if (!isPlainObject(body) || !Array.isArray(body.docs)) return bad('The body must be {docs: [...]}');
  for (const [name, value] of Object.entries(body)) {
    if (name === 'docs') continue;
    if (!Object.hasOwn(BULK_GET_OPTIONS, name) || typeof value !== 'boolean')
      return bad(`Unknown option ${name.slice(0, 64)}`);
  }
  for (const item of body.docs) {
    if (!isPlainObject(item) || !isDocId(item.id)) return bad('Each entry of docs must be {id, rev}');
    if (item.rev !== undefined && !isRev(item.rev)) return bad(`Invalid revision of ${item.id}`);
    if (item.atts_since !== undefined && !revList(item.atts_since)) return bad(`Invalid atts_since of ${item.id}`);
    const extra = Object.keys(item).find((k) => !['id', 'rev', 'atts_since'].includes(k));
    if (extra) return bad(`Unknown field ${extra.slice(0, 64)} of a docs entry`);
  }
  return null;
}

function checkRevsDiff(body) {
  if (!isPlainObject(body)) return bad('The body must map document ids to revisions');
  for (const [id, revs] of Object.entries(body))
    if (!isDocId(id) || !revList(revs)) return bad('The body must map document ids to lists of revisions');
  return null;
}

function checkChanges(method, body, query) {
  const wrong = checkOptions(query, CHANGES_OPTIONS);
  if (wrong) return wrong;
  if (method !== 'POST') return null;
  if (!isPlainObject(body)) return bad('The body must be {doc_ids} or {selector}');
  for (const [name, value] of Object.entries(body)) {
    if (name === 'doc_ids' && idList(value)) continue;
    if (name === 'selector' && isPlainObject(value) && !nestedDeeper(value)) continue;
    return bad(`Invalid field ${name.slice(0, 64)} of the body`);
  }
  return null;
}

function checkAllDocs(method, body, query) {
  const wrong = checkOptions(query, ALL_DOCS_OPTIONS);
  if (wrong) return wrong;
  if (method !== 'POST') return null;
  if (!isPlainObject(body) || !idList(body.keys) || Object.keys(body).length !== 1)
    return bad('The body must be {keys: [...]}');
  return null;
}

/**
 * The check of one request to a database the actor may use. `segments` are the decoded
 * parts of the path ([db, part, ...]), `body` the parsed JSON body (undefined without one),
 * `bodyBytes` its length when known.
 */
export function checkStoreRequest(method, segments, query, body, bodyBytes = Infinity) {
  const [, part, ...rest] = segments;
  if (segments.length === 1) {
    if (method === 'POST') return checkDocument(body, { bodyBytes });
    if (method === 'PUT') return body === undefined || isPlainObject(body) ? null : bad('Unexpected body');
    return checkOptions(query, {});
  }
  switch (part) {
    case '_bulk_docs':
      return method === 'POST' ? (checkOptions(query, {}) ?? checkBulkDocs(body, bodyBytes)) : null;
    case '_bulk_get':
      return method === 'POST' ? checkBulkGet(body, query) : null;
    case '_revs_diff':
      return method === 'POST' ? (checkOptions(query, {}) ?? checkRevsDiff(body)) : null;
    case '_changes':
      return checkChanges(method, body, query);
    case '_all_docs':
      return checkAllDocs(method, body, query);
    case '_ensure_full_commit':
      return null;
    case '_local': {
      if (rest.length !== 1 || !isDocId(`_local/${rest[0]}`)) return bad('A local document is _local/<id>');
      if (method === 'PUT') return checkDocument(body, { local: true, id: `_local/${rest[0]}`, bodyBytes });
      if (method === 'DELETE') return checkOptions(query, { rev: text(LOCAL_REV) });
      return checkOptions(query, { rev: text(LOCAL_REV) });
    }
    default:
      break;
  }
  // A document ("<db>/<id>"); its attachments travel inline.
  if (rest.length > 0) {
    if (method === 'GET' || method === 'HEAD') return checkOptions(query, { rev: isRev });
    return bad('Attachments are written with their document');
  }
  if (!isDocId(part)) return bad(`A document id has 1 to ${MAX_DOCUMENT_ID_LENGTH} characters`);
  if (method === 'GET' || method === 'HEAD') return checkOptions(query, DOC_READ_OPTIONS);
  if (method === 'DELETE') return checkOptions(query, { rev: isRev });
  if (method === 'PUT') {
    const wrong = checkOptions(query, { new_edits: bool, rev: isRev });
    if (wrong) return wrong;
    return checkDocument(body, { id: part, newEdits: query?.new_edits !== 'false', bodyBytes });
  }
  return { status: 405, error: 'method_not_allowed', reason: `${method} is refused here` };
}
