// The data side of the player database: the user document database, the user settings, the
// player records and the merged player list.
export * from './player-records';
export * from './user-settings';
export * from './zel-document-database';
export * from './user-db.service';
export * from './user-settings.service';
export * from './tag-manager';
export * from './player-save-error-dialog';
export * from './external-player-db.service';
export * from './local-player-db.service';
export * from './player-db-loader.service';
export * from './unknown-player.service';
export type { StoredDocument } from './pouchdb-types';
