// Splitting a typed full name into first and last name: shared by the player database, the search and the exports.
export { splitFullName, type SplitName } from './split-full-name';
