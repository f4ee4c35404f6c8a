// What several features share about players and names: the player records and databases, the
// search framework of check-in, entry search and the player dialogs, name splitting, and entry and
// discipline names followed live.
export * from './providers';
export * from './search';
export * from './names/discipline-name.component';
