// The kit's test helpers: providers, texts and stand-ins for what jsdom lacks.
export * from './kit-testing';
