// What the service accepts at most. The README lists these limits; each comes from
// what the app writes, with a wide margin.

const MB = 1024 * 1024;

/** One request body (a full synchronisation's batch, a socket message, a document store request). */
export const MAX_REQUEST_BYTES = 64 * MB;
/** A tournament id (the app's ids are "zel:" and 13 characters). */
export const MAX_TOURNAMENT_ID_LENGTH = 128;
/** A stored tournament row (one transaction) as JSON text: an imported tournament is one row. */
export const MAX_ROW_BYTES = 8 * MB;
/** A document of the document store as JSON text, its inline attachments (display images) included. */
export const MAX_DOCUMENT_BYTES = 32 * MB;
/**
 * Levels of nesting of a row or document, itself included ({} is 1, {"a": []} is 2). A row
 * sits two levels down in the engine's log command, whose values may be 64 levels deep.
 */
export const MAX_DEPTH = 62;

/** Whether `value` has more than `max` levels of objects and arrays (walked without recursion). */
export function nestedDeeper(value, max = MAX_DEPTH) {
  const stack = [[value, 1]];
  while (stack.length > 0) {
    const [item, depth] = stack.pop();
    if (item === null || typeof item !== 'object') continue;
    if (depth > max) return true;
    for (const child of Array.isArray(item) ? item : Object.values(item)) {
      if (child !== null && typeof child === 'object') stack.push([child, depth + 1]);
    }
  }
  return false;
}

/** The size of `value` as JSON text in bytes (call after `nestedDeeper`). */
export const jsonBytes = (value) => Buffer.byteLength(JSON.stringify(value) ?? '', 'utf8');

/** Runs `answer` once the rest of the request's body is read: a client still sending gets the answer, not a reset. */
export function afterBody(req, answer) {
  if (req.readableEnded || req.destroyed) return answer();
  req.once('end', answer);
  req.resume();
}

export const sizeText = (bytes) => (bytes >= MB ? `${bytes / MB} MB` : `${bytes / 1024} KB`);
