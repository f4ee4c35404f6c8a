// Check-in: the search framework, name splitting, entry names and their dialogs, the entry flow,
// the entry list import and the entries page.
export * from './name-split';
export * from './search';
export * from './entry-name';
export * from './flow';
export * from './import';
export * from './entries';
export * from './registrations';
