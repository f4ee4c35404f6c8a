// The player database pages.
export { PLAYER_DB_ROUTES, PlayerDbComponent } from './player-db.component';
export { PlayerDbDebugDialogPort } from './player-db-debug-dialog.port';
export { PlayerDbMainComponent } from './player-db-main.component';
export { PlayerDbSettingsComponent, settingsFromForm } from './player-db-settings.component';
export { PlayerDbTableComponent } from './player-db-table.component';
export { PlayerSidePanelComponent } from './player-side-panel.component';
export { ExternalPlayerClubsComponent } from './external-player-clubs.component';
export { LocalPlayerDbColumnService } from './local-player-db-column.service';
export * from './player-table';
