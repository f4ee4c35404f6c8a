#pragma once
// PersistenceService: one engine instance over one store (the open
// tournament, a temporary copy, a display replica, an import). It wires the
// store with its reader, change handler and writer (sharing one clock) and
// hands every transaction of the handler's transaction stream to the
// standings calculator; failures there are logged under "PersistenceService"
// and never affect the transaction.
//
// The standings calculator lives above the core: whoever builds the service
// hands it over (standings::persistenceWithStandings does); without one,
// standings are left as they are.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/change_handler.hpp"
#include "core/reader.hpp"
#include "core/repos.hpp"
#include "core/writer.hpp"
#include "util/json.hpp"

namespace zel {

class PersistenceService;

struct StandingsCalculatorHooks {
  // Recompute what a transaction may have changed (the calculator decides
  // by the transaction's change types).
  std::function<void(PersistenceService&, const Json& transaction)> recalculateFromTransaction;
  // Recompute the standings of every group.
  std::function<void(PersistenceService&)> recalculateAll;
};

class PersistenceService {
 public:
  using TransactionListener = std::function<void(const Json& transaction)>;

  explicit PersistenceService(TournamentRepos& store, ChangeHandlerOptions options = {},
                              StandingsCalculatorHooks standings = {});
  PersistenceService(const PersistenceService&) = delete;
  PersistenceService& operator=(const PersistenceService&) = delete;

  TournamentRepos& store() { return store_; }
  TournamentReader reader;
  ChangeHandler changeHandler;
  TournamentWriter writer;

  // The standings calculator of this service (empty hooks: none).
  const StandingsCalculatorHooks& standingsCalculator() const { return standings_; }
  void setStandingsCalculator(StandingsCalculatorHooks standings) { standings_ = std::move(standings); }

  // Further subscribers of the transaction stream (after the standings check).
  void addTransactionListener(TransactionListener listener) { listeners_.push_back(std::move(listener)); }

  // A new tournament starts from nothing: clears the store, resets the handler.
  void init();
  void prepareTransaction(const std::string& name) { changeHandler.prepareTransaction(name); }
  void setStreamsEnabled(bool enabled) { store_.setStreamsEnabled(enabled); }
  std::int64_t getCurrentTransactionNumber() const { return changeHandler.lastTransactionNumber(); }
  // Rebuilds the store from a stored log: every transaction is replayed
  // without emitting into a store of its own; only when the whole log
  // replays does that content replace the store's (a refused log leaves the
  // store and the handler as they were). Then the handler continues the
  // loaded chain, the standings are recomputed once, and no notification is
  // sent for the load itself.
  void loadTournament(const Json& transactions, bool force = false);
  // The same with a log the caller gives up (it is left moved from): the
  // transactions move into the handler's log instead of being copied.
  void loadTournament(Json&& transactions, bool force = false);
  void reloadFromDump(const Json& snapshot);
  Json dump(const std::string& appVersion, const std::string& sport) const;
  // Flushes and hands out (and forgets) every new transaction.
  Json createTransaction() { return changeHandler.getNewTransactions(true); }
  void recalculateStandings();

 private:
  void onTransaction(const Json& transaction);
  void recalculateFrom(const Json& transaction);
  // The end of a replayed list: the standings its transactions changed are recalculated once.
  void endOfList();

  TournamentRepos& store_;
  StandingsCalculatorHooks standings_;
  std::vector<TransactionListener> listeners_;
  // While a list of transactions replays: their tournament and changes, for one recalculation at its end.
  std::optional<Json> listChanges_;
  int listDepth_ = 0;
};

}  // namespace zel
