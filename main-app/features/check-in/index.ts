// Check-in: the entry names' dialogs and menu, the entry flow, the entry list import and the entries page.
export * from './entry-name';
export * from './flow';
export * from './import';
export * from './entries';
export * from './registrations';

// The pages, loaded on first use: their own modules, so that a page's code stays out of the first
// download of whatever imports this folder.
/** The entries page (the frame of pre-registration and check-in). */
export const loadEntriesPage = () => import('./entries/entries.component').then((m) => m.EntriesComponent);
/** The pre-registration and check-in page. */
export const loadCheckInPage = () => import('./entries/add-entries.component').then((m) => m.CheckInComponent);
/** The messages to participants. */
export const loadMessagesPage = () => import('./registrations/messages.component').then((m) => m.MessagesComponent);
