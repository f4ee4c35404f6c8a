// Engine tournaments for the tests of the display components and of the pages that show entries.
export * from './tree-fixtures';
