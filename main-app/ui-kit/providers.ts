// The kit's start-up face: its set-up and ports, the toasts and the entry-name provider; what the
// start of the application and the services it creates import. The components come only through
// index.ts, so that they stay out of the first download.
export * from './setup';
export * from './dialogs/snack-bar.service';
export * from './dialogs/dialog-service';
export { provideEntryNameTemplate, type EntryNameLoader, type EntryNameTemplateHost } from './widgets/name-widgets';
export { disciplineDisplayName } from './widgets/names';
