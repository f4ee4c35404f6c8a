#pragma once
// TournamentSnapshot: the whole content of one store at one transaction, as
// one plain record (fields in this order): tournamentId, transactionNumber,
// transactionTimestamp, transactionInternalId, appVersion, formatVersion (2),
// sport, exportDate, tournaments, disciplines, stages, groups, entries,
// entryRelations, preRegistrations, rounds, matches, standings, courts,
// courtAssignments, activeMatches, reannouncements (active ones only),
// entryFeePayments.
#include <cstdint>
#include <memory>
#include <string>

#include "core/clock.hpp"
#include "core/repos.hpp"
#include "util/json.hpp"

namespace zel {

inline constexpr int kSnapshotFormatVersion = 2;

class SnapshotExporter {
 public:
  SnapshotExporter(const TournamentRepos& store, std::string appVersion, std::string sport,
                   const Clock* localClock = nullptr);
  Json exportSnapshot(const std::string& tournamentId, std::int64_t transactionNumber,
                      std::int64_t transactionTimestamp, const std::string& transactionInternalId) const;

 private:
  const TournamentRepos& store_;
  std::string appVersion_;
  std::string sport_;
  const Clock* clock_;
};

// The store's snapshot at the given chain position (TournamentRepos::dump).
Json dumpStore(const TournamentRepos& store, const std::string& appVersion, const std::string& sport,
               std::int64_t transactionNumber, std::int64_t transactionTimestamp,
               const std::string& transactionInternalId, const Clock* localClock = nullptr);
// Reading a snapshot back refuses, before anything is replaced: a snapshot
// that is no object ("A snapshot must be an object"), names no tournament
// ("A snapshot must name its tournament"), has a list field that is no list
// ("<field> of a snapshot must be a list"), does not hold exactly one
// tournament record ("A snapshot must hold one tournament"), or holds another
// tournament than it names ("The snapshot's tournament <id> is not tournament
// <tournamentId>"); and a record without its key or a duplicate key.
//
// A new store filled from a snapshot (TournamentRepos::createFromDump).
std::unique_ptr<TournamentRepos> createFromDump(const Json& snapshot, bool streamsEnabled);
// Replaces the store's content with the snapshot's, then, when streams are
// on, notifies every record (TournamentRepos::loadFromDump). A store made for
// or holding a tournament takes only that tournament's snapshot ("The
// snapshot is of tournament <id>, not of <held>").
void loadFromDump(TournamentRepos& store, const Json& snapshot);

}  // namespace zel
