// The player editing dialogs.
export * from './player-form';
