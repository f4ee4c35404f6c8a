// Check-in: the search framework, name splitting, entry names and their dialogs, and the entry flow.
export * from './name-split';
export * from './search';
export * from './entry-name';
export * from './flow';
