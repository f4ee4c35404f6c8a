/*
 * Keeps the transaction chain of one tournament: logged changes hit the store at once and wait in
 * a pending batch until a flush turns them into a numbered transaction. A flush comes from the
 * host's timer or from a caller asking for transactions. Replay goes the other way, checking a
 * stored transaction against the chain position before its changes reach the store and its record
 * joins the log. Both paths share the last number, internal id and timestamp, so whatever was
 * created or replayed last decides what may follow.
 */
#include "core/change_handler.hpp"

#include <cstdio>
#include <utility>

#include "core/changes.hpp"
#include "core/record.hpp"
#include "util/errors.hpp"
#include "util/js_json.hpp"
#include "util/log.hpp"

namespace zel {

namespace {
constexpr const char* kLogger = "ChangeHandler";
constexpr std::string_view kInternalIdAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
}  // namespace

std::string newInternalId(const ByteSource& bytes) {
  std::uint8_t buffer[21];
  bytes(buffer, sizeof buffer);
  std::string id;
  // The alphabet has exactly 64 characters, so masking to the low six bits stays in range and
  // favours no character: byte 200 gives 200 & 63 = 8, which is "I".
  for (std::uint8_t b : buffer) id.push_back(kInternalIdAlphabet[b & 63]);
  return id;
}

std::string transactionDocId(const std::string& tournamentId, std::int64_t number, const std::string& internalId) {
  char padded[32];
  // Zero padding makes text order match number order within a tournament: 42 becomes "0000000042"
  // and sorts before "0000000100".
  std::snprintf(padded, sizeof padded, "%010lld", static_cast<long long>(number));
  return tournamentId + ":" + padded + ":" + internalId;
}

ChangeHandler::ChangeHandler(TournamentRepos& store, ChangeHandlerOptions options)
    : store_(store),
      clock_(options.timestampGenerator ? options.timestampGenerator : &SystemClock::instance()),
      manualMode_(options.manualMode),
      random_(options.randomBytes ? options.randomBytes : ByteSource(cryptoRandomBytes)) {
  if (options.transactionNumber) lastNumber_ = *options.transactionNumber;
  if (options.transactionTimestamp) lastTimestamp_ = *options.transactionTimestamp;
  lastInternalId_ = options.internalId;
  // A handler resumed with an internal id treats it as a real transaction id, so the next replayed
  // transaction has to name it in basedOn.
  lastIdIsOwn_ = lastInternalId_.has_value();
}

void ChangeHandler::applyChange(const Json& change, bool log) {
  if (log) {
    if (isTransient(change)) {
      // A transient change never enters a transaction: the pending list keeps
      // only its type and mark (standings rows are not copied once more).
      Json mark = Json::object();
      mark["change"] = str(change, "change");
      mark["transient"] = true;
      pending_.push_back(std::move(mark));
    } else {
      // Runs before the push, so a refused change leaves the batch, the timer and the store
      // untouched.
      checkStoredChangeDepth(change);
      pending_.push_back(change);
    }
    if (!manualMode_) restartTimer();
  }
  // The change is already pending when the reducers run. If they throw, it stays in the batch
  // until the caller uses rollbackTo with a mark taken earlier.
  applyChangeToStore(store_, change);
}

void ChangeHandler::applyChange(Json&& change, bool log) {
  // Only a transient change may be moved from; any other is needed twice, in the batch and in the
  // store, and takes the copying overload.
  if (!isTransient(change)) {
    applyChange(static_cast<const Json&>(change), log);
    return;
  }
  if (log) {
    Json mark = Json::object();
    mark["change"] = str(change, "change");
    mark["transient"] = true;
    pending_.push_back(std::move(mark));
    if (!manualMode_) restartTimer();
  }
  applyChangeToStore(store_, std::move(change));
}

void ChangeHandler::prepareTransaction(const std::string& name) {
  if (!pendingName_) pendingName_ = name;
}

std::optional<Json> ChangeHandler::createTransaction() {
  cancelTimer();
  Json changes = Json::array();
  for (const Json& c : pending_)
    if (!isTransient(c)) changes.push_back(withoutAbsent(c));
  // A batch of transient marks alone uses up no number and drops the pending name, so that name
  // cannot stick to a later, unrelated transaction.
  if (changes.empty()) {
    pendingName_.reset();
    pending_.clear();
    return std::nullopt;
  }
  auto tournamentId = store_.getTournamentId();
  // Throws before the batch is cleared: the pending changes and name survive for a later flush,
  // though the timer is already cancelled.
  if (!tournamentId) throw EngineError("No tournamentId set");
  std::int64_t timestamp = clock_->now();
  // Continuing needs both a number and an id. After number 4 with id "x" the new transaction is
  // number 5 based on "x"; otherwise it is number 0 with a null basedOn.
  bool chained = lastNumber_ > -1 && lastInternalId_.has_value();
  std::int64_t number = chained ? lastNumber_ + 1 : 0;
  std::string internalId = newInternalId(random_);
  Json tx = Json::object();
  tx["tournamentId"] = *tournamentId;
  tx["timestamp"] = timestamp;
  tx["changes"] = std::move(changes);
  tx["format"] = kTransactionFormat;
  tx["number"] = number;
  tx["basedOn"] = chained ? Json(*lastInternalId_) : Json();
  tx["name"] = pendingName_ ? *pendingName_ : str(tx["changes"][0], "change");
  tx["internalId"] = internalId;
  tx["_id"] = transactionDocId(*tournamentId, number, internalId);
  pending_.clear();
  pendingName_.reset();
  log_.push_back(tx);
  newTransactions_.push_back(tx);
  if (lastNumber_ < 0 || number > lastNumber_) {
    lastNumber_ = number;
    lastInternalId_ = internalId;
    lastIdIsOwn_ = true;
    lastTimestamp_ = timestamp;
  }
  // Called last, when the batch is empty and the chain has advanced, so a listener that calls back
  // into the handler sees the finished state.
  if (listener_) listener_(tx);
  return tx;
}

void ChangeHandler::onTimer() {
  // A timer call that arrives after a flush or cancel finds the flag down and does nothing.
  // Lowering the flag before the flush also keeps createTransaction from cancelling a timer that
  // has already run out.
  if (!timerPending_) return;
  timerPending_ = false;
  try {
    createTransaction();
  } catch (const std::exception& e) {
    zel::log("error", kLogger, std::string("Flush failed: ") + e.what());
  }
}

std::string ChangeHandler::continuityError(const Json& tx, std::int64_t number) const {
  // The texts are made only for a transaction that fails.
  auto n = [number] { return std::to_string(number); };
  if (const Json* id = field(tx, "tournamentId"); id && id->is_string()) {
    const std::string& given = id->get_ref<const std::string&>();
    const std::string& own = store_.expectedTournamentId();
    if (!own.empty() && given != own)
      return "Transaction " + n() + " belongs to tournament " + given + ", not to " + own;
  }
  // The very first transaction must be number 0, since lastNumber_ starts at -1; after 7 only 8
  // fits.
  if (number != lastNumber_ + 1)
    return "Transaction " + n() + " is not the next transaction. Last transaction number was " +
           std::to_string(lastNumber_);
  const Json* basedOn = field(tx, "basedOn");
  if (basedOn && !basedOn->is_null()) {
    if (!(basedOn->is_string() && lastInternalId_ && basedOn->get_ref<const std::string&>() == *lastInternalId_))
      return "Transaction " + n() + " is not based on the last transaction";
  } else if (lastNumber_ > -1 && lastIdIsOwn_) {
    // Within a chain every transaction names its predecessor.
    return "Transaction " + n() + " is not based on the last transaction";
  }
  return "";
}

bool ChangeHandler::replayTransaction(Json tx, ReplayOptions options) { return replay(tx, options, true); }

bool ChangeHandler::replay(Json& tx, ReplayOptions options, bool atomic) {
  if (!tx.is_object()) throw EngineError("A transaction must be an object");
  // Must come before any field is read, since migration rewrites the transaction in place.
  migrateTransaction(tx, store_);
  std::int64_t number = integer(tx, "number", -1);
  auto internalId = optStr(tx, "internalId");
  bool known = lastNumber_ != -1;
  // With last number 7 and id "a", number 5 and number 7 with "a" are skipped as already known.
  // Number 7 with "b" is a different transaction and goes on to fail the continuity check.
  if ((known && number < lastNumber_) || (internalId && internalId == lastInternalId_ && number == lastNumber_)) {
    zel::log("debug", kLogger,
             "[" + str(tx, "tournamentId") + "] Skipped transaction " + std::to_string(number) +
                 ": this.tournament has a higher or same revision");
    return false;
  }
  std::string continuity = continuityError(tx, number);
  if (!continuity.empty()) {
    if (!options.force) throw EngineError(continuity);
    zel::log("error", kLogger, continuity);
  }
  const Json* changes = field(tx, "changes");
  if (changes && changes->is_array()) {
    // Without force the transaction goes in whole or not at all; with force
    // each change does.
    std::optional<StoreCheckpoint> whole;
    // A failing change is rethrown below, so commit is not reached and the whole transaction is
    // taken back. Under force each change gets its own checkpoint instead; replayLog without force
    // uses neither.
    if (atomic && !options.force) whole.emplace(store_);
    for (const Json& c : *changes) {
      std::optional<StoreCheckpoint> one;
      if (options.force) one.emplace(store_);
      try {
        applyChange(c, false);
        if (one) one->commit();
      } catch (const std::exception& e) {
        if (one) one->rollback();
        zel::log("error", kLogger,
                 "Error while applying change " + jsonStringify(c) + " from transaction " + std::to_string(number));
        if (!options.force) throw;
        zel::log("error", kLogger, e.what());
      }
    }
    if (whole) whole->commit();
  }
  std::int64_t timestamp = integer(tx, "timestamp", -1);
  // Ends the use of `changes`, which points into tx; the timestamp is read beforehand for the same
  // reason. The chain position moves only from here on, so a throw above leaves it unchanged.
  log_.push_back(std::move(tx));
  lastNumber_ = number;
  // Without an internal id the timestamp's text stands in, for example "1700000000000". The next
  // transaction may name that text in basedOn or leave basedOn out.
  lastInternalId_ = internalId ? *internalId : std::to_string(timestamp);
  lastIdIsOwn_ = internalId.has_value();
  lastTimestamp_ = timestamp;
  if (options.emit && listener_) {
    Json emitted = log_.back();  // a listener may add to the log
    listener_(emitted);
  }
  return true;
}

void ChangeHandler::replayTransactions(const Json& transactions, ReplayOptions options) {
  if (!transactions.is_array()) throw EngineError("Transactions must be a list");
  if (batchListener_) batchListener_(true);
  try {
    // Stops at the first transaction that throws; those before it stay applied and logged. The
    // catch block still tells the batch listener that the list is over.
    for (const Json& tx : transactions) replayTransaction(tx, options);
  } catch (...) {
    if (batchListener_) batchListener_(false);
    throw;
  }
  if (batchListener_) batchListener_(false);
}

void ChangeHandler::replayLog(const Json& transactions, ReplayOptions options) {
  if (!transactions.is_array()) throw EngineError("Transactions must be a list");
  for (const Json& item : transactions) {
    // A copy, because replay migrates the transaction and then moves it into the log.
    Json tx = item;
    replay(tx, options, false);
  }
}

void ChangeHandler::replayLog(Json&& transactions, ReplayOptions options) {
  if (!transactions.is_array()) throw EngineError("Transactions must be a list");
  for (Json& item : transactions) {
    Json tx = std::move(item);
    replay(tx, options, false);
  }
}

void ChangeHandler::takeReplayedLog(ChangeHandler& from) {
  // Has to come before the swap, or it would wipe the log and position just taken over. It also
  // means `from` ends up with an empty log.
  reset();
  log_.swap(from.log_);
  lastNumber_ = from.lastNumber_;
  lastTimestamp_ = from.lastTimestamp_;
  lastInternalId_ = from.lastInternalId_;
  lastIdIsOwn_ = from.lastIdIsOwn_;
}

void ChangeHandler::rollbackTo(const Mark& mark) {
  // Only ever shortens: with a mark of 3 and 5 pending, the last 2 go. If a flush emptied the
  // batch in between, there is nothing to drop.
  if (pending_.size() > mark.pending) pending_.resize(mark.pending);
  pendingName_ = mark.name;
  if (!mark.timer && timerPending_) cancelTimer();
}

Json ChangeHandler::getNewTransactions(bool clear) {
  // Flushes first so that pending changes are part of the answer; a failing flush therefore fails
  // this call too. Without `clear` the same transactions are returned again next time.
  createTransaction();
  Json out = Json::array();
  for (const Json& tx : newTransactions_) out.push_back(tx);
  if (clear) newTransactions_.clear();
  return out;
}

Json ChangeHandler::getTransactionLog() {
  createTransaction();
  Json out = Json::array();
  // Holds created and replayed transactions alike, whereas newTransactions_ receives only those
  // created here.
  for (const Json& tx : log_) out.push_back(tx);
  return out;
}

void ChangeHandler::setTransactionState(std::int64_t number, std::int64_t timestamp,
                                        std::optional<std::string> internalId) {
  lastNumber_ = number;
  lastTimestamp_ = timestamp;
  lastInternalId_ = std::move(internalId);
  lastIdIsOwn_ = lastInternalId_.has_value();
}

void ChangeHandler::reset() {
  pending_.clear();
  log_.clear();
  lastNumber_ = -1;
  lastTimestamp_ = -1;
  lastInternalId_.reset();
  lastIdIsOwn_ = false;
  cancelTimer();
}

void ChangeHandler::restartTimer() {
  // Set even without a scheduler, so a host that calls onTimer by itself still gets its flush.
  // Each logged change restarts the full delay, which keeps a burst of changes in one transaction.
  timerPending_ = true;
  if (scheduler_) scheduler_->schedule(kBatchDelayMs);
}

void ChangeHandler::cancelTimer() {
  if (!timerPending_) return;
  timerPending_ = false;
  if (scheduler_) scheduler_->cancel();
}

}  // namespace zel
