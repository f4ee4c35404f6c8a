// Check-in's face for the composition root's start-up: the window's entry-name component and the
// entries page's port. No page or dialog comes through here: what the root imports at start is in the
// first download, and the pages are reached through the loaders.
export { provideEntryNames } from './entry-name/provide-entry-names';
export * from './entries/entries-page.port';
