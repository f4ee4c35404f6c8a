// The application shell's public face: pages and features import from here (what the start needs
// also through the start-up face, providers.ts).
export * from './providers';
export * from './frame';
export { UpdateBannerComponent } from './pwa/update-banner.component';
