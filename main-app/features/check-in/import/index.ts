// Importing entry lists: pasted text or a CSV file, checked against the player databases.
export * from './csv-decode';
export * from './csv-table';
export * from './import-rows';
export * from './player-link';
export * from './import-validation';
export * from './entry-import';
export { CsvColumnMappingComponent, changeMapping, mappingOptions } from './csv-column-mapping.component';
export { ImportPlayerLinkCellComponent } from './import-player-link-cell.component';
export { ImportReviewTableComponent, shownDbId, shownName } from './import-review-table.component';
export { ImportEntriesDialogComponent, type ImportView } from './import-entries-dialog.component';
export { EntryImportDialogLauncher } from './entry-import-launcher';
