// Registration import and messages to participants.
export * from './registrations';
export * from './registrations-backend.service';
export * from './messages-backend.service';
export * from './import-registrations-dialog.component';
export * from './messages';
export * from './messages.component';
