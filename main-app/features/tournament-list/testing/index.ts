// The tournament list's face for tests: the recording pro display, the debounce times of the
// summary processor, the list rows and the match-settings summary, and tournaments built with
// the engine.
export { RecordingProDisplayService } from '../tournament/pro-display.service';
export { PROCESS_DELAY_MS } from '../tournament-processor.service';
export { ROWS_DELAY_MS } from '../tournament-list-rows';
export { SUMMARY_DELAY_MS } from '../match-settings/match-settings-summary.component';
export * from './engine-fixtures';
