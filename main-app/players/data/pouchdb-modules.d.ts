// Type declarations of the document store client packages (they ship none).
declare module 'pouchdb-browser' {
  import type { PouchStatic } from './pouchdb-types';
  const PouchDB: PouchStatic;
  export default PouchDB;
}

declare module 'pouchdb-adapter-memory' {
  const plugin: unknown;
  export default plugin;
}
