// Check-in: the search framework, name splitting, entry names and their dialogs.
export * from './name-split';
export * from './search';
export * from './entry-name';
