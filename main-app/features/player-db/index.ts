// The player database feature's public face (the debug port and the loader also in the start-up
// face, providers.ts).
export * from './providers';
export * from './pages';
export * from './dialogs';
