// Debug tools for support staff: the tournament's debug dialog, the list's repair
// dialog and the repairs behind it. The dialogs load on first use.
export { openPlayerDbDebugDialog, openTournamentDbDialog, openTournamentListDebugDialog } from './open-debug-dialogs';
export { AppDebugService, DebugPlayerDatabase, DebugSummaryProcessor } from './app-debug.service';
export { buildMatrix, randomMatchResult, type PairingMatrix, type RandomSource } from './debug-actions';
