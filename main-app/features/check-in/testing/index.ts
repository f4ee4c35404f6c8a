export * from './check-in-fixtures';
