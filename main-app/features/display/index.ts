// The live display: the screen view with its widget registry and widgets, the knock-out trees and
// standings tables the stage pages share, and the match checks the boxes and result entry use.
export * from './match-checks';
export * from './elimination-tree/tree-options';
export * from './elimination-tree/tree-lines';
export * from './elimination-tree/tree-layouts';
export * from './elimination-tree/tree-boxes';
export * from './elimination-tree/box-courts';
export * from './elimination-tree/elimination-tree.component';
export * from './elimination-tree/tree-canvas.component';
export * from './standings/tournament-standings-table.component';
// The master of the display windows and what the application binds for it. The screens, their
// widgets and the displays page are reached only through the loaders below: exported here, they
// would come with the first download to everything that imports this folder.
export { DisplayConfigSource, ProDisplayService } from './protocol/pro-display.service';
export { DisplaysPagePort } from './manage/displays-page-port';
export * from './providers';
/** The tournament's displays page, loaded on first use. */
export const loadManageDisplaysPage = () =>
  import('./manage/manage-displays.component').then((m) => m.ManageDisplaysComponent);
