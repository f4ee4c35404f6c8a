// The page frame: sidebar, header, avatar and the changelog dialog.
export * from './frame-session';
export * from './gravatar-icon.component';
export * from './header.component';
export * from './sidebar.component';
export * from './changelog';
export * from './changelog-carousel.component';
export * from './changelog-modal.component';
export * from './changelog-link.component';
