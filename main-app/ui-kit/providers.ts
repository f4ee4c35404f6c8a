// The kit's start-up face: its set-up and ports, the toasts and the entry-name token; what the
// start of the application and the services it creates import. The components come only through
// index.ts, so that they stay out of the first download.
export * from './setup';
export * from './dialogs/snack-bar.service';
export * from './dialogs/dialog-service';
export { ENTRY_NAME_COMPONENT, type EntryNameLoader } from './widgets/name-widgets';
export { disciplineDisplayName } from './widgets/names';
