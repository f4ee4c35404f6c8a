// Content hashes of records (standings rows, tournament summaries, export
// records): SHA-1, as 40 lower-case hexadecimal digits, of the record's JSON
// text (fields in the record's order, no white space) without its `hash` field.
import { engineCommands } from './bridge';

const recordHasherCommands = engineCommands('recordHasher', ['hashObject', 'assignHash', 'hashString']);
const digestCommands = engineCommands('digest', ['sha256', 'sha1']);

/** Gives the text to hash instead of the record's JSON text. */
export type RecordSerializer<T> = (record: T) => string;

export class RecordHasher {
  /** The digest of the serializer's text, else of the record's JSON text without `hash`. */
  static hashObject<T extends object>(record: T, serializer?: RecordSerializer<T>): string {
    if (serializer) return RecordHasher.hashString(serializer(record));
    return recordHasherCommands.hashObject<string>({ record });
  }

  /** Sets the record's `hash` to its `hashObject` and gives the record. */
  static assignHash<T extends object>(record: T, serializer?: RecordSerializer<T>): T & { hash: string } {
    const hashed = record as T & { hash: string };
    hashed.hash = serializer
      ? RecordHasher.hashString(serializer(record))
      : recordHasherCommands.assignHash<{ hash: string }>({ record }).hash;
    return hashed;
  }

  /** The digest of a text, fed one byte per character (characters above U+00FF as UTF-8). */
  static hashString(text: string): string {
    return recordHasherCommands.hashString<string>({ text });
  }
}

/** SHA-256 of the text's UTF-8 bytes, as 64 lower-case hexadecimal digits. */
export function sha256Hex(text: string): string {
  return digestCommands.sha256<string>({ text });
}

/** SHA-1 of the text's UTF-8 bytes, as 40 lower-case hexadecimal digits. */
export function sha1Hex(text: string): string {
  return digestCommands.sha1<string>({ text });
}
