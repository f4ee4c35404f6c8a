// The player database feature's public face.
export * from './data';
export * from './pages';
export * from './dialogs';
