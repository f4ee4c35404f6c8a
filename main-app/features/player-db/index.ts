// The player database feature's public face.
export * from './pages';
export * from './dialogs';
