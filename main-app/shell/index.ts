// The application shell's public face: pages and features import from here.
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
export * from './frame';
export * from './pwa';
export * from './result-page';
export * from './text';
