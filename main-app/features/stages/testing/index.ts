// The stage pages' test fixtures.
export * from './stage-fixtures';
