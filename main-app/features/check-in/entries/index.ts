// The entries page: its frame, the entry view, the lists and their rows.
export { EntriesComponent, viewStateOf, type EntriesViewState } from './entries.component';
export { EntriesPagePort, type EntriesMenuComponent } from './entries-page.port';
export {
  StartDisciplinesDialogComponent,
  startOptionLabel,
  type StartDisciplineOption,
  type StartDisciplinesDialogData,
} from './start-disciplines-dialog.component';
export {
  BulkAddPlayersDialogComponent,
  MAX_RANDOM_PLAYERS,
  type BulkAddAmount,
  type BulkAddPlayersDialogData,
} from './bulk-add-players-dialog.component';
export { RandomPlayerPicker, pickedPlayerEntry, DEFAULT_PLAYERS_PER_TEAM } from './random-players';
export {
  CheckInEntryListComponent,
  PreRegistrationEntryListComponent,
  listTabs,
  orderAfterDrop,
  preRegistrationCounter,
  type EntryRemoval,
} from './entry-lists.component';
export { CheckInEntryListItemComponent, removalAllowed } from './check-in-entry-list-item.component';
export {
  DisciplineTagComponent,
  DisciplineTagLineComponent,
  DisciplineTagListComponent,
  visibleTags,
  type DisciplineAssignment,
  type DisciplineRemoval,
} from './discipline-tag.component';
export {
  CheckInBucketBadgesComponent,
  CheckInBucketLegendComponent,
  NOT_SET_BADGE,
  assignedBucket,
  bucketCategories,
  changedAssignments,
  legendColumns,
} from './bucket-badges.component';
export { SelectedCheckinDbPlayerComponent, SelectedCheckinPlayersComponent } from './selected-players.component';
export { CheckInComponent, entryOptions } from './add-entries.component';
