// The search framework of check-in and entry search.
export { splitFullName, type SplitName } from './split-full-name';
