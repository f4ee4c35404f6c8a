// The start-up face of the player pieces: the player records and databases, name splitting and the
// entry names; what the start of the application and the services it creates import. The player
// search and the name components come only through index.ts, so that they stay out of the first
// download.
export * from './data';
export * from './name-split';
export * from './names/entry-name.service';
