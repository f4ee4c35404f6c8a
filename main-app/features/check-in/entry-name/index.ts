// The entry name component, the entry menu and the three entry dialogs.
export { EntryNameComponent } from './entry-name.component';
export { nameClasses } from './entry-name-state';
export {
  EntryNameContextMenuComponent,
  entryMenuItems,
  type EntryMenuItem,
  type EntryNameMenuData,
} from './entry-name-context-menu.component';
export { ColorSelectorComponent } from './color-selector.component';
export { HighlightFontDirective } from './highlight-font.directive';
export { EntryDialogs } from './entry-dialogs.service';
export { EditEntryDialogComponent } from './edit-entry-dialog.component';
export { ViewEntryFeePaymentsDialogComponent } from './view-entry-fee-payments-dialog.component';
export { RemoveEntryDialogComponent } from './remove-entry-dialog.component';
export type { EditEntryDialogData } from './edit-entry';
export type { ViewEntryFeePaymentsDialogData } from './entry-fees';
export { disciplineLabel } from './discipline-label';
export type { LiveTournament } from './live-tournament';
export { provideEntryNames } from './provide-entry-names';
