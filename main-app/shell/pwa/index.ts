// Application updates: the update service, its banner and the start-up splash.
export * from './pwa.service';
export * from './splash';
export * from './update-banner.component';
