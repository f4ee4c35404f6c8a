// The shell's start-up face: configuration, translations, theme, dates, the desktop host, logging,
// error handling and the problem report, the offline cache and the texts; what the start of the
// application and the services it creates import. The page frame comes only through index.ts, so
// that it stays out of the first download.
export * from './config';
export * from './display-config';
export * from './i18n';
export * from './theme';
export * from './date';
export * from './desktop/desktop';
export * from './analytics';
export { ZEL_ENGINE_LOADER, startEngineLoad } from './engine-loader';
export * from './logging';
export * from './errors';
export * from './report';
export * from './pwa';
export * from './result-page';
export * from './text';
export { FrameSession, type FrameUser } from './frame/frame-session';
