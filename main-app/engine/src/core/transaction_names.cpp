/*
 * Holds the fixed list of names a transaction may carry and answers whether a given text is one of
 * them. The check searches the same list that callers can read, so adding a name in one place is
 * enough for both.
 */
#include "core/transaction_names.hpp"

#include <algorithm>

namespace zel {

const std::vector<std::string>& transactionNames() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls cost nothing. Initialisation of a local static is thread-safe in C++, and the
  // list is const afterwards.
  static const std::vector<std::string> names = {
      "CREATE_TOURNAMENT",
      "UPDATE_TOURNAMENT",
      "PREPARE_FOR_CHECK_IN",
      "SWITCH_TO_PRE_REGISTRATION",
      "SWITCH_TO_CHECK_IN",
      "UPDATE_TOURNAMENT_SETTINGS",
      "END_TOURNAMENT",
      "RESUME_TOURNAMENT",
      "ADD_DISCIPLINE_WITH_STAGE",
      "ADD_DISCIPLINE",
      "UPDATE_DISCIPLINE",
      "DELETE_DISCIPLINE",
      "UPDATE_DISCIPLINE_OPTIONS",
      "ADD_STAGE",
      "UPDATE_STAGE",
      "UPDATE_STAGE_AND_GROUPS",
      "UPDATE_STAGE_OPTIONS",
      "START_STAGES",
      "ADD_GROUP",
      "REMOVE_GROUP",
      "NEW_ROUND",
      "DELETE_LAST_ROUND",
      "CREATE_STAGE_FROM_SEEDS",
      "UPDATE_STANDINGS_CONFIG",
      "RESET_DISCIPLINE_TO_CHECK_IN",
      "FORCE_STAGE",
      "FINISH_DISCIPLINE",
      "RESUME_DISCIPLINE",
      "DELETE_STAGE",
      "ADD_ENTRIES_TO_DISCIPLINE",
      "ADD_PRE_REGISTRATION",
      "SAVE_PRE_REGISTRATION_ORDER",
      "REPLACE_PRE_REGISTRATION",
      "SAVE_CHECK_IN_ORDER",
      "REPLACE_ENTRY_IN_DISCIPLINE",
      "REMOVE_ENTRY_FROM_DISCIPLINE",
      "MOVE_ENTRY_TO_DISCIPLINE",
      "UPDATE_ENTRY_BUCKETS",
      "UPDATE_PRE_REGISTRATION_BUCKETS",
      "REMOVE_PRE_REGISTRATION",
      "REMOVE_ENTRY_FROM_TOURNAMENT",
      "REMOVE_ALL_PRE_REGISTRATIONS_FOR_ENTRY",
      "ASSIGN_ENTRIES_TO_GROUP",
      "MARK_DISCIPLINES_PAID",
      "MARK_PARTICIPANT",
      "PAUSE_ENTRY",
      "UNPAUSE_ENTRY",
      "DEACTIVATE_ENTRY",
      "REACTIVATE_ENTRY",
      "PROPOSE_ENCOUNTER_RESULT",
      "SAVE_MATCH_RESULT",
      "SAVE_LIVE_MATCH_RESULT",
      "RESET_MATCH",
      "PAUSE_MATCH",
      "RESUME_MATCH",
      "ANNOUNCE_MATCH",
      "ANNOUNCE_ALL_MATCHES",
      "UNANNOUNCE_MATCH",
      "REANNOUNCE_ENTRY",
      "CLEAR_REANNOUNCEMENTS",
      "ADD_COURTS",
      "ENSURE_COURTS",
      "REMOVE_COURTS",
      "SAVE_COURTS",
      "SAVE_COURT_ASSIGNMENTS",
      "ASSIGN_MATCH",
      "CHECK_NEXT_STAGE",
      "IMPORT_TOURNAMENT",
  };
  return names;
}

// Scans the list from the front and compares whole names with case: "ADD_STAGE" is found,
// "add_stage" and "ADD_" are not. The view is compared directly, without making a string of it.
bool isTransactionName(std::string_view name) {
  const auto& names = transactionNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace zel
