// The tournament list feature's public face: the start page, the tournament frame with its
// pages, the summary processor, the import and export helpers of the list, and the series wizards
// (what the root needs at start also in the start-up face, providers.ts).
export { ViewStateStore, type TreeViewState } from './tournament/view-state.store';
export { TournamentListExports } from './tournament-list-exports';
export * from './tournament-dump-import';
export * from './export-file-names';
export * from './tournament-table-sort';
export * from './wizzard/wizzard.model';
export * from './wizzard/series-wizard-helpers';
export {
  RAVK_CHALLENGER,
  RAVK_SETTINGS_URL,
  ravkBeforeEliminationHook,
  ravkBeforePreliminaryHook,
} from './wizzard/ravk-challenger';
export { WizzardService } from './wizzard/wizzard.service';
export { TournamentSetupForm, MANAGER_NOT_INITIALIZED, BUCKET_PALETTE } from './setup/tournament-setup-form';
export type { DisciplineForm, TournamentInfoForm } from './setup/tournament-setup-form';
export { buildEntryTypeOptions, type EntryTypeOption } from './setup/entry-type-options';
export * from './setup/encounter-forms';
export { SeriesWizardForm, type WizardDisciplineForm } from './wizzard/series-wizard-form';
export * from './match-settings/match-settings-editor';
export * from './providers';
export { MatchSettingsSummaryComponent } from './match-settings/match-settings-summary.component';
export {
  MatchSettingsDialogComponent,
  type MatchSettingsDialogData,
} from './match-settings/match-settings-dialog.component';
export { TournamentFileImporter } from './import/tournament-file-importer';
export { ImportTournamentDialogComponent } from './import/import-tournament-dialog.component';
export { TournamentListRows } from './tournament-list-rows';
export { TournamentTableComponent } from './table/tournament-table.component';
export { ListItemActionsComponent, type TournamentExportFormat } from './table/list-item-actions.component';
export { DisciplineSummaryComponent } from './table/discipline-summary.component';
export { NumEntitiesComponent } from './table/num-entities.component';
export { TournamentListActions, DELETE_ERROR_DIALOG } from './tournament-list-actions';
export * from './indexed-db-dump';
export { TournamentSyncProgressComponent } from './table/tournament-sync-progress.component';
/** The discipline page (window tabs per running stage and the chosen stage's view), loaded on first use. */
export const loadDisciplinePage = () => import('./discipline/discipline.component').then((m) => m.DisciplineComponent);
export type { DisciplineComponent, DisciplineStageState } from './discipline/discipline.component';
export type { MainComponent } from './discipline/main.component';
export * from './discipline/discipline-views';
