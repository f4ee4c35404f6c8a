/*
 * Builds the user-facing errors by pairing a fixed translation key with a JSON object of named
 * values. Each CoreError subclass only fills in these two, and the base keeps them for the text
 * form and for translation. UnreachableCaseError stands apart: it derives from EngineError
 * directly, so it has a plain message and no key.
 */
#include "util/core_error.hpp"

#include <cstring>

namespace zel {

// The key goes both to the base, where it becomes what(), and into key_, so key() can return a
// std::string by reference.
CoreError::CoreError(const std::string& key, Json details) : EngineError(key, std::move(details)), key_(key) {}

std::string CoreError::toString() const { return key_ + " (" + details().dump() + ")"; }

std::string CoreError::translatedMessage(const Translator& translate) const { return translate(key_, details()); }

InvalidTournamentStateError::InvalidTournamentStateError(const std::string& state)
    : CoreError("ZEL_CORE-ERROR-INVALID_TOURNAMENT_STATE", Json{{"state", state}}) {}

LateCheckInNotPossibleError::LateCheckInNotPossibleError()
    : CoreError("ZEL_CORE-ERROR-LATE_CHECK_IN_NOT_POSSIBLE", Json{{"message", "Check-in is not possible anymore"}}) {}

namespace {
// A missing or non-string field gives an empty text, so a malformed discipline record still yields
// the intended error and not a JSON type error.
std::string textField(const Json& record, const char* name) {
  if (!record.is_object()) return "";
  auto it = record.find(name);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

NotEnoughEntriesError::NotEnoughEntriesError(const Json& discipline)
    : NotEnoughEntriesError(textField(discipline, "name"), textField(discipline, "shortName")) {}

NotEnoughEntriesError::NotEnoughEntriesError(const std::string& disciplineName, const std::string& disciplineShortName)
    : CoreError("ZEL_CORE-ERROR-NOT_ENOUGH_ENTRIES",
                Json{{"disciplineName", disciplineName}, {"disciplineShortName", disciplineShortName}}) {}

NoNewRoundPossibleError::NoNewRoundPossibleError()
    : CoreError("ZEL_CORE-ERROR-NO_NEW_ROUND_POSSIBLE", Json::object()) {}

InvalidPouleSizeError::InvalidPouleSizeError(const std::string& pouleName, int count)
    : CoreError("ZEL_CORE-ERROR-INVALID_POULE_SIZE", Json{{"pouleName", pouleName}, {"count", count}}) {}

InvalidPoulesEntryCountError::InvalidPoulesEntryCountError(int count)
    : CoreError("ZEL_CORE-ERROR-INVALID_POULES_ENTRY_COUNT", Json{{"count", count}}) {}

UnreachableCaseError::UnreachableCaseError(const Json& value) : EngineError("Unreachable case: " + value.dump()) {}

void assertTournamentState(const std::string& state, std::initializer_list<const char*> allowed) {
  // Compares contents, not pointers; an empty list rejects every state.
  for (const char* s : allowed)
    if (state == s) return;
  throw InvalidTournamentStateError(state);
}

}  // namespace zel
