// The streams of a tournament store that lives in the engine module: the
// queries are those of the store's TournamentReader, notifications and
// transactions arrive as engine events.
import { onEngineEvent, onEngineEvents } from './bridge';
import { TournamentReader, type Transaction } from './core';
import { REPO_NAMES, TournamentStreams, type ReaderLike, type RepoChange } from './streams';

interface StoreEvent {
  type?: unknown;
  store?: unknown;
  repo?: unknown;
  kind?: unknown;
  payload?: unknown;
  transaction?: unknown;
}

const isStoreEvent = (event: unknown, type: string, store: number): event is StoreEvent =>
  typeof event === 'object' &&
  event !== null &&
  (event as StoreEvent).type === type &&
  (event as StoreEvent).store === store;

/**
 * The reader queries and notifications of the engine store with handle `store`, as the streams
 * use them; the queries are those of `reader` (a reader of that store by default).
 */
export function engineStreamsReader(
  store: number,
  reader: TournamentReader = new TournamentReader({ handle: store }),
): ReaderLike {
  const notifications = {
    onRepoChange(listener: (change: RepoChange) => void): () => void {
      return onEngineEvent((event) => {
        if (!isStoreEvent(event, 'repoChange', store)) return;
        if (!REPO_NAMES.includes(event.repo as RepoChange['repo'])) return;
        listener({ repo: event.repo, kind: event.kind, payload: event.payload ?? null } as RepoChange);
      });
    },
    onChangesDelivered(listener: () => void): () => void {
      return onEngineEvents((events) => {
        if (events.some((event) => isStoreEvent(event, 'repoChange', store))) listener();
      });
    },
    onTransaction(listener: (transaction: Transaction) => void): () => void {
      return onEngineEvent((event) => {
        if (isStoreEvent(event, 'transaction', store)) listener(event.transaction as Transaction);
      });
    },
  };
  // The queries stay the reader's own methods (called on it); only the notifications are added.
  return new Proxy(reader, {
    get(target, key) {
      if (key === 'onRepoChange' || key === 'onChangesDelivered' || key === 'onTransaction') return notifications[key];
      const value = Reflect.get(target, key);
      return typeof value === 'function' ? value.bind(target) : value;
    },
  }) as unknown as ReaderLike;
}

/** `TournamentStreams` of the engine store with handle `store`; `destroy` them before the store. */
export function engineTournamentStreams(store: number, reader?: TournamentReader): TournamentStreams {
  return new TournamentStreams(engineStreamsReader(store, reader));
}
