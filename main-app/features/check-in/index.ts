// Check-in: the entry names' dialogs and menu, the entry flow, the entry list import and the entries page.
export * from './entry-name';
export * from './flow';
export * from './import';
export * from './entries';
export * from './registrations';
