#pragma once
// Change records and their reducers.
//
// A Change is a plain record: the payload fields of its type, in order,
// followed by "change" (the type name); the two standings types also carry
// "transient": true. Applying a change passes it to the collection reducers in
// this fixed order: reannouncements, active matches, standings, entry-fee
// payments, courts, entries (with relations), pre-registrations, rounds,
// matches, groups, stages, disciplines, tournament. Each reducer handles only
// its own types; an unknown type changes nothing. A reducer failure aborts the
// rest of that change; what was applied before it stays applied.
#include <string>
#include <vector>

#include "core/repos.hpp"
#include "util/json.hpp"

namespace zel {

namespace change {
inline constexpr const char* ADD_ACTIVE_MATCHES = "ADD_ACTIVE_MATCHES";
inline constexpr const char* REMOVE_ACTIVE_MATCHES = "REMOVE_ACTIVE_MATCHES";
inline constexpr const char* REMOVE_ACTIVE_MATCHES_FROM_DISCIPLINE = "REMOVE_ACTIVE_MATCHES_FROM_DISCIPLINE";
inline constexpr const char* ADD_COURTS = "ADD_COURTS";
inline constexpr const char* REMOVE_COURTS = "REMOVE_COURTS";
inline constexpr const char* SAVE_COURTS = "SAVE_COURTS";
inline constexpr const char* SAVE_COURT_ASSIGNMENTS = "SAVE_COURT_ASSIGNMENTS";
inline constexpr const char* ADD_DISCIPLINE = "ADD_DISCIPLINE";
inline constexpr const char* UPDATE_DISCIPLINE = "UPDATE_DISCIPLINE";
inline constexpr const char* REMOVE_DISCIPLINE = "REMOVE_DISCIPLINE";
inline constexpr const char* MARK_DISCIPLINES_PAID = "MARK_DISCIPLINES_PAID";
inline constexpr const char* ADD_ENTRY = "ADD_ENTRY";
inline constexpr const char* ADD_ENTRIES = "ADD_ENTRIES";
inline constexpr const char* REPLACE_ENTRY_IN_DISCIPLINE = "REPLACE_ENTRY_IN_DISCIPLINE";
inline constexpr const char* ASSIGN_ENTRIES = "ASSIGN_ENTRIES";
inline constexpr const char* UPDATE_ENTRY_ASSIGNMENTS = "UPDATE_ENTRY_ASSIGNMENTS";
inline constexpr const char* UNASSIGN_ENTRIES = "UNASSIGN_ENTRIES";
inline constexpr const char* MARK_ENTRY = "MARK_ENTRY";
inline constexpr const char* PAUSE_ENTRY = "PAUSE_ENTRY";
inline constexpr const char* UNPAUSE_ENTRY = "UNPAUSE_ENTRY";
inline constexpr const char* DEACTIVATE_ENTRY = "DEACTIVATE_ENTRY";
inline constexpr const char* REACTIVATE_ENTRY = "REACTIVATE_ENTRY";
inline constexpr const char* REMOVE_ENTRY = "REMOVE_ENTRY";
inline constexpr const char* UPDATE_CHECK_IN_ORDER = "UPDATE_CHECK_IN_ORDER";
inline constexpr const char* UPDATE_DRAW_ORDER = "UPDATE_DRAW_ORDER";
inline constexpr const char* MOVE_ENTRY_TO_DISCIPLINE = "MOVE_ENTRY_TO_DISCIPLINE";
inline constexpr const char* UPDATE_ENTRY_BUCKETS = "UPDATE_ENTRY_BUCKETS";
inline constexpr const char* ADD_GROUP = "ADD_GROUP";
inline constexpr const char* REMOVE_GROUP = "REMOVE_GROUP";
inline constexpr const char* REMOVE_GROUP_DATA = "REMOVE_GROUP_DATA";
inline constexpr const char* UPDATE_GROUP = "UPDATE_GROUP";
inline constexpr const char* ADD_MATCHES = "ADD_MATCHES";
inline constexpr const char* REMOVE_MATCHES = "REMOVE_MATCHES";
inline constexpr const char* UPDATE_MATCH = "UPDATE_MATCH";
inline constexpr const char* PLAN_MATCHES = "PLAN_MATCHES";
inline constexpr const char* ANNOUNCE_MATCHES = "ANNOUNCE_MATCHES";
inline constexpr const char* UNANNOUNCE_MATCHES = "UNANNOUNCE_MATCHES";
inline constexpr const char* UNPLAN_MATCHES = "UNPLAN_MATCHES";
inline constexpr const char* ADD_PRE_REGISTRATION = "ADD_PRE_REGISTRATION";
inline constexpr const char* REMOVE_PRE_REGISTRATION = "REMOVE_PRE_REGISTRATION";
inline constexpr const char* UPDATE_PRE_REGISTRATION_ORDER = "UPDATE_PRE_REGISTRATION_ORDER";
inline constexpr const char* UPDATE_PRE_REGISTRATION_BUCKETS = "UPDATE_PRE_REGISTRATION_BUCKETS";
inline constexpr const char* ADD_REANNOUNCEMENT = "ADD_REANNOUNCEMENT";
inline constexpr const char* CLEAR_REANNOUNCEMENTS = "CLEAR_REANNOUNCEMENTS";
inline constexpr const char* ADD_ROUND = "ADD_ROUND";
inline constexpr const char* UPDATE_ROUND = "UPDATE_ROUND";
inline constexpr const char* REMOVE_ROUND = "REMOVE_ROUND";
inline constexpr const char* ADD_STAGE = "ADD_STAGE";
inline constexpr const char* UPDATE_STAGE = "UPDATE_STAGE";
inline constexpr const char* REMOVE_STAGE = "REMOVE_STAGE";
inline constexpr const char* UPDATE_STANDINGS = "UPDATE_STANDINGS";
inline constexpr const char* REMOVE_STANDINGS = "REMOVE_STANDINGS";
inline constexpr const char* ADD_TOURNAMENT = "ADD_TOURNAMENT";
inline constexpr const char* UPDATE_TOURNAMENT = "UPDATE_TOURNAMENT";
inline constexpr const char* UPDATE_TOURNAMENT_OPTIONS = "UPDATE_TOURNAMENT_OPTIONS";
}  // namespace change

// The 55 type names.
const std::vector<std::string>& changeTypes();
// The type check every change type offers: equality of `change`.
bool isChange(const Json& record, const char* type);
// A transient change (standings) is applied but never stored.
bool isTransient(const Json& change);

// Builds a change record: the payload (an object with the fields in order)
// followed by `change`, and `transient` for the standings types.
Json makeChange(const char* type, Json payload);

// Applies one change to the store through the reducers, in the fixed order.
void applyChangeToStore(TournamentRepos& store, const Json& change);
// The same with a change the caller gives up: the rows of UPDATE_STANDINGS
// move into the store (the change is left moved from).
void applyChangeToStore(TournamentRepos& store, Json&& change);

// Brings a transaction of format 1 (or without format) to format 2, in place,
// against the store in its current state.
void migrateTransaction(Json& transaction, const TournamentRepos& store);

}  // namespace zel
