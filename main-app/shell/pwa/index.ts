// Application updates: the update service and the start-up splash (the update banner comes through
// the shell's index.ts: the root loads it when there is an update to show).
export * from './pwa.service';
export * from './splash';
