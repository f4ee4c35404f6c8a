// Splitting a typed full name into first and last name: shared by the player database and the exports.
export { splitFullName, type SplitName } from './split-full-name';
