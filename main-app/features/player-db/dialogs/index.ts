// The player editing dialogs.
export * from './player-form';
export { TAG_COMMIT_DELAY_MS, ZelTagsComponent } from './zel-tags.component';
export { EditPlayerFormComponent } from './edit-player-form.component';
export { AddPlayerDialogComponent, SEARCH_FOCUS_DELAY_MS, type AddPlayerView } from './add-player-dialog.component';
export {
  DELETE_PLAYER_RESULT,
  EditLocalPlayerDialogComponent,
  deletePlayerConfirmation,
} from './edit-local-player-dialog.component';
export {
  ExternalPlayerDetailsComponent,
  externalRecordState,
  type ExternalRecordState,
} from './external-player-details.component';
export { LinkPlayerDialogComponent } from './link-player-dialog.component';
export {
  ReviewUnknownPlayersDialogComponent,
  addAllConfirmation,
  deleteTournamentConfirmation,
  unknownPlayerName,
  type ReviewBlock,
  type ReviewPlayer,
} from './review-unknown-players-dialog.component';
export { PlayerDbMigrationModalComponent, type PlayerDbMigrationChoice } from './player-db-migration-modal.component';
