// The public face of storage: the local tournament database, the open tournament's service
// with its loader and navigator, the full and fast synchronisation with the online service
// and the conflict hand-off, the server clock and application state, the main-tab election,
// and the faces of other parts that the application binds.
export * from './app-environment';
export { afterNextPaint } from './after-paint';
export { keepUnchanged, sameData } from './kept-records';
export { LOCAL_STORAGE, WINDOW } from './browser-storage';
export * from './app-state.service';
export * from './online-state.service';
export * from './time-sync.service';
export * from './sync-state';
export * from './router-state.service';
export * from './tab-master-election.service';
export * from './stored-transaction';
export * from './ports';
export * from './tournament-db.service';
export * from './tournament-errors';
export * from './tournament-loader.service';
export * from './tournament-navigator';
export * from './tournament.service';
export { UNSAVED_TRANSACTIONS_KEY } from './unsaved-transactions';
export * from './service-paths';
export { MalformedSyncAnswerError } from './received-rows';
export * from './full-sync.service';
export { SOCKET_NOT_INITIALIZED, SocketConnector, SocketIoService, type SyncSocket } from './socket-io.service';
export * from './sync.service';
export * from './conflict-resolution.service';
export * from './provide-sync';
