// Test helpers of the player databases: an in-memory document store and a stand-in session.
export * from './memory-db';
