/*
 * Joins a store with its reader, writer and change handler and keeps the standings in step with
 * the store. Transactions reach it through a listener on the change handler: a single one leads to
 * a recalculation at once, while those of a list are gathered and lead to one at the list's end.
 * Loading a log or a snapshot replaces the store's content and the change handler's position
 * together.
 */
#include "core/persistence.hpp"

#include <utility>

#include "core/record.hpp"
#include "core/snapshot.hpp"
#include "util/errors.hpp"
#include "util/log.hpp"

namespace zel {

namespace {
constexpr const char* kPersistenceLogger = "PersistenceService";
}  // namespace

PersistenceService::PersistenceService(TournamentRepos& store, ChangeHandlerOptions options,
                                       StandingsCalculatorHooks standings)
    : reader(store),
      changeHandler(store, options),
      writer(store, changeHandler, &changeHandler.clock(), options.randomBytes),
      store_(store),
      standings_(std::move(standings)) {
  // Both listeners capture this, so the service must stay at its address as long as the change
  // handler can call them.
  changeHandler.setTransactionListener([this](const Json& tx) { onTransaction(tx); });
  changeHandler.setBatchListener([this](bool begins) {
    // A list replayed within a list belongs to the outer one.
    if (begins) {
      // Depth runs 1, 2, 1, 0 for a list within a list: gathering starts at the first begin and
      // ends at the last end. An end without a begin is ignored.
      if (listDepth_++ == 0) listChanges_ = Json::object();
    } else if (listDepth_ > 0 && --listDepth_ == 0) {
      endOfList();
    }
  });
}

void PersistenceService::onTransaction(const Json& transaction) {
  if (listChanges_) {
    // The standings wait for the list's end: they follow from the store as the list leaves it,
    // and the groups a transaction touches are found there as well.
    Json& list = *listChanges_;
    // The first transaction creates the keys, so the gathered record carries its tournamentId. A
    // list that brought no transaction has no "changes", and endOfList then skips the
    // recalculation.
    if (!list.contains("changes")) {
      list["tournamentId"] = transaction.contains("tournamentId") ? transaction["tournamentId"] : Json();
      list["changes"] = Json::array();
    }
    const Json* changes = field(transaction, "changes");
    if (changes && changes->is_array())
      for (const Json& change : *changes) list["changes"].push_back(change);
  } else {
    recalculateFrom(transaction);
  }
  // Listeners get each transaction as it came, also within a list, where the standings are not yet
  // recalculated.
  for (const auto& listener : listeners_) listener(transaction);
}

void PersistenceService::recalculateFrom(const Json& transaction) {
  if (!standings_.recalculateFromTransaction) return;
  try {
    standings_.recalculateFromTransaction(*this, transaction);
  } catch (const std::exception& e) {
    zel::log("error", kPersistenceLogger, std::string("Standings recalculation failed: ") + e.what());
  }
}

void PersistenceService::endOfList() {
  std::optional<Json> list;
  // Emptied before the recalculation, so a transaction arriving during it is not gathered into a
  // list that has ended.
  list.swap(listChanges_);
  if (list && list->contains("changes")) recalculateFrom(*list);
}

void PersistenceService::init() {
  store_.clear();
  changeHandler.reset();
}

void PersistenceService::loadTournament(const Json& transactions, bool force) {
  if (!transactions.is_array()) throw EngineError("Transactions must be a list");
  // The replay consumes its log, so the caller's list is copied; the check above spares the copy
  // for a value that is refused anyway.
  loadTournament(Json(transactions), force);
}

void PersistenceService::loadTournament(Json&& transactions, bool force) {
  if (!transactions.is_array()) throw EngineError("Transactions must be a list");
  std::int64_t started = SystemClock::instance().now();
  // The log is replayed into a store of its own; only a log that replays
  // whole replaces what this store holds, so a refused one leaves it as it was.
  TournamentRepos aside(store_.createdFor(), false);
  ChangeHandlerOptions options;
  options.timestampGenerator = &changeHandler.clock();
  options.manualMode = true;
  // The replayer has none of this service's listeners, so replayed transactions do not pass
  // through onTransaction; the standings are calculated once, after the swap.
  ChangeHandler replayer(aside, options);
  ReplayOptions replay;
  replay.force = force;
  replay.emit = false;
  replayer.replayLog(std::move(transactions), replay);
  bool enabled = store_.getStreamsEnabled();
  // Streams stay off until content and standings both fit the new log. The earlier setting is put
  // back, so streams that were off remain off; a std::exception from the calculation is caught
  // inside recalculateStandings and cannot skip that step.
  store_.setStreamsEnabled(false);
  store_.swapContent(aside);
  changeHandler.takeReplayedLog(replayer);
  recalculateStandings();
  store_.setStreamsEnabled(enabled);
  zel::log("debug", kPersistenceLogger,
           "PersistenceService-loadTournament: " + std::to_string(SystemClock::instance().now() - started) + "ms");
}

void PersistenceService::reloadFromDump(const Json& snapshot) {
  loadFromDump(store_, snapshot);  // a snapshot that cannot be read changes nothing
  changeHandler.reset();
  std::optional<std::string> internalId;
  if (snapshot.is_object() && snapshot.contains("transactionInternalId") &&
      snapshot.at("transactionInternalId").is_string())
    internalId = snapshot.at("transactionInternalId").get<std::string>();
  auto numberOf = [&](const char* name) -> std::int64_t {
    // A missing or non-numeric value counts as -1, so a snapshot without these fields still loads.
    if (!snapshot.is_object() || !snapshot.contains(name) || !snapshot.at(name).is_number()) return -1;
    return toInteger(snapshot.at(name), -1);
  };
  // Set after the reset, so that the snapshot's position is the one that remains.
  changeHandler.setTransactionState(numberOf("transactionNumber"), numberOf("transactionTimestamp"), internalId);
}

Json PersistenceService::dump(const std::string& appVersion, const std::string& sport) const {
  return dumpStore(store_, appVersion, sport, changeHandler.lastTransactionNumber(),
                   changeHandler.lastTransactionTimestamp(), changeHandler.lastInternalId().value_or(""));
}

void PersistenceService::recalculateStandings() {
  if (!standings_.recalculateAll) return;
  try {
    standings_.recalculateAll(*this);
  } catch (const std::exception& e) {
    zel::log("error", kPersistenceLogger, std::string("Standings recalculation failed: ") + e.what());
  }
}

}  // namespace zel
