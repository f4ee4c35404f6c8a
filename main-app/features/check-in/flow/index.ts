// The keyboard entry flow of the check-in page and its two storing strategies.
export {
  DEFAULT_CHECK_IN_CONFIG,
  computeCheckInConfig,
  requiredPlayersForTeam,
  type CheckInConfig,
} from './check-in-config';
export {
  buildDisciplineAssignments,
  disciplineSlotItem,
  isLateBlocked,
  type DisciplineSlot,
  type DisciplineSlots,
} from './discipline-slots';
export {
  CheckInEntryStrategy,
  PreRegistrationEntryStrategy,
  type EntryFlowMode,
  type EntryStrategy,
  type PersistContext,
} from './entry-strategies';
export {
  EntryFlowController,
  createEntryFlow,
  type EntryFlowOptions,
  type EntryFlowState,
  type SelectedDiscipline,
} from './entry-flow.controller';
