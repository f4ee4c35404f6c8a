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
// A new store filled from a snapshot (TournamentRepos::createFromDump).
std::unique_ptr<TournamentRepos> createFromDump(const Json& snapshot, bool streamsEnabled);
// Clears the store and refills it from the snapshot with notifications off,
// then restores the flag and, when it was on, notifies every record
// (TournamentRepos::loadFromDump). A snapshot that cannot be filled in (not
// an object, a record without its key, a duplicate key) fails before the store
// is touched.
void loadFromDump(TournamentRepos& store, const Json& snapshot);

}  // namespace zel
