#pragma once
// StandingsCalculator over a tournament store: gathers the records of a group
// through the reader, computes its rows (calculator.hpp) and hands them to the
// writer's updateStandings, which removes rows no longer produced and upserts
// new or changed ones (by hash) as transient changes. Unchanged standings
// write nothing.
#include <memory>
#include <string>
#include <vector>

#include "core/persistence.hpp"
#include "core/reader.hpp"
#include "core/writer.hpp"
#include "standings/calculator.hpp"
#include "util/json.hpp"

namespace zel::standings {

// The sixteen change types after which standings are recomputed.
const std::vector<std::string>& standingsTriggerTypes();
// Whether any change of the transaction is one of them.
bool transactionAffectsStandings(const Json& transaction);

// The records of one group as the computation needs them. Fails with "Group
// not found" or "Stage not found".
GroupStandingsInput groupStandingsInput(const TournamentReader& reader, const std::string& groupId);

struct StandingsCalculator {
  // Recomputes the standings when the transaction holds a trigger type: the
  // groups of the stages it changed and of the stages after them in their
  // disciplines when each change names its stage (results, new matches, stage
  // settings), else every group of the tournament.
  static void recalculateFromTransaction(const TournamentReader& reader, TournamentWriter& writer,
                                         const Json& transaction);
  // Every group of the tournament, one after the other.
  static void recalculateTournament(const TournamentReader& reader, TournamentWriter& writer,
                                    const std::string& tournamentId);
  static void recalculateGroup(const TournamentReader& reader, TournamentWriter& writer, const std::string& groupId);

  // The same through a PersistenceService (its reader and writer).
  static void recalculateFromTransaction(PersistenceService& p, const Json& transaction);
  static void recalculateTournament(PersistenceService& p, const std::string& tournamentId);
  static void recalculateGroup(PersistenceService& p, const std::string& groupId);
};

// The calculator as a PersistenceService's standings hooks: after every
// transaction, and after loading, the standings of the tournament.
StandingsCalculatorHooks calculatorHooks();

// A PersistenceService over `store` with the standings calculator: the engine
// instance of the facade's stores and of an import.
std::unique_ptr<PersistenceService> persistenceWithStandings(TournamentRepos& store, ChangeHandlerOptions options = {});

}  // namespace zel::standings
