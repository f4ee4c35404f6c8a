// The signed-in user and its stored form.

/** Local storage key of the signed-in user (never a password or token). */
export const USER_STORAGE_KEY = 'zel_user';
/** Session storage key of the user id an administrator acts for, for the life of the tab. */
export const USER_ID_OVERRIDE_KEY = 'zel_user_id_override';

export interface UserAccount {
  /** The identity attribute `sub`; while an administrator acts for another user, that user's id. */
  _id: string;
  username: string;
  email: string;
  groups: string[];
  ravk: boolean;
  admin: boolean;
  qvr: boolean;
  /** The groups beginning with "playerdb-": federation player databases the user may read. */
  playerDatabases: string[];
}

/** Builds the user from the identity attributes and the id token's groups. */
export function buildUserAccount(username: string, sub: string, email: string, groups: readonly string[]): UserAccount {
  const list = [...groups];
  return {
    _id: sub,
    username,
    email,
    groups: list,
    ravk: list.includes('ravk'),
    admin: list.includes('admin'),
    qvr: list.includes('qvr'),
    playerDatabases: list.filter((group) => group.startsWith('playerdb-')),
  };
}

/**
 * Reads the stored user; unreadable text, a non-object or a record without an `_id` give
 * nothing. Only the fields of `UserAccount` are kept.
 */
export function parseStoredUser(text: string | null | undefined): UserAccount | null {
  if (!text) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  if (typeof record['_id'] !== 'string' || record['_id'] === '') return null;
  const groups = Array.isArray(record['groups'])
    ? record['groups'].filter((g): g is string => typeof g === 'string')
    : [];
  const user = buildUserAccount(
    typeof record['username'] === 'string' ? record['username'] : '',
    record['_id'],
    typeof record['email'] === 'string' ? record['email'] : '',
    groups,
  );
  return user;
}

/** The stored form: the JSON of the user's fields. */
export function serializeUser(user: UserAccount): string {
  const { _id, username, email, groups, ravk, admin, qvr, playerDatabases } = user;
  return JSON.stringify({ _id, username, email, groups, ravk, admin, qvr, playerDatabases });
}
