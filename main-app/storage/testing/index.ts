// Storage's test helpers: the engine, databases in memory and tournaments written through the engine.
export * from './helpers';
