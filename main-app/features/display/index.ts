// The live display: the screen view with its widget registry and widgets, the knock-out trees and
// standings tables the stage pages share, and the match checks the boxes and result entry use.
export * from './match-checks';
export * from './elimination-tree/tree-options';
export * from './elimination-tree/tree-lines';
export * from './elimination-tree/tree-layouts';
export * from './elimination-tree/elimination-tree-box.component';
export * from './elimination-tree/elimination-tree.component';
export * from './standings/tournament-standings-table.component';
export * from './widgets/widget-options';
export * from './widgets/elimination-tree-widget.component';
export * from './widgets/standings-table-widget.component';
export * from './widgets/widget-base';
export * from './widgets/display-widget-options';
export * from './widgets/match-widget-texts';
export * from './widgets/current-matches-widget.component';
export * from './widgets/next-matches-widget.component';
export * from './widgets/image-widget.component';
export * from './widgets/text-widget.component';
export * from './widgets/user-text-widget.component';
export * from './widgets/qr-code-widget.component';
export * from './widgets/registration-list-widget.component';
export * from './widgets/snow-widget.component';
export * from './screen/widget-registry';
export * from './screen/display-theme.service';
export * from './screen/widget-wrapper.component';
export * from './screen/responsive-preview.component';
export * from './screen/screen-view.component';
export * from './protocol/display-messages';
export * from './protocol/broadcast-channel.service';
export * from './protocol/widget-options.store';
export * from './protocol/pro-display.service';
export { DisplaysPagePort, ManageDisplaysComponent } from './manage/manage-displays.component';
/** The display windows' pages, loaded on first use. */
export const loadScreenRoutes = () => import('./display.routes').then((m) => m.SCREEN_ROUTES);
/** The tournament's displays page, loaded on first use. */
export const loadManageDisplaysPage = () =>
  import('./manage/manage-displays.component').then((m) => m.ManageDisplaysComponent);
