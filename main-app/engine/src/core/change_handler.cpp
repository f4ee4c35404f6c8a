#include "core/change_handler.hpp"

#include <cstdio>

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
  for (std::uint8_t b : buffer) id.push_back(kInternalIdAlphabet[b & 63]);
  return id;
}

std::string transactionDocId(const std::string& tournamentId, std::int64_t number, const std::string& internalId) {
  char padded[32];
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
}

void ChangeHandler::applyChange(const Json& change, bool log) {
  if (log) {
    pending_.push_back(change);
    if (!manualMode_) restartTimer();
  }
  applyChangeToStore(store_, change);
}

void ChangeHandler::prepareTransaction(const std::string& name) {
  if (!pendingName_) pendingName_ = name;
}

std::optional<Json> ChangeHandler::createTransaction() {
  cancelTimer();
  Json changes = Json::array();
  for (const Json& c : pending_)
    if (!isTransient(c)) changes.push_back(withoutAbsent(c));
  if (changes.empty()) {
    pendingName_.reset();
    pending_.clear();
    return std::nullopt;
  }
  auto tournamentId = store_.getTournamentId();
  if (!tournamentId) throw EngineError("No tournamentId set");
  std::int64_t timestamp = clock_->now();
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
    lastTimestamp_ = timestamp;
  }
  if (listener_) listener_(tx);
  return tx;
}

void ChangeHandler::onTimer() {
  if (!timerPending_) return;
  timerPending_ = false;
  try {
    createTransaction();
  } catch (const std::exception& e) {
    zel::log("error", kLogger, std::string("Flush failed: ") + e.what());
  }
}

bool ChangeHandler::replayTransaction(Json tx, ReplayOptions options) {
  if (!tx.is_object()) throw EngineError("A transaction must be an object");
  migrateTransaction(tx, store_);
  std::int64_t number = integer(tx, "number", -1);
  std::string tournamentId = str(tx, "tournamentId");
  auto internalId = optStr(tx, "internalId");
  bool known = lastNumber_ != -1;
  if ((known && number < lastNumber_) || (internalId && internalId == lastInternalId_ && number == lastNumber_)) {
    zel::log("debug", kLogger,
             "[" + tournamentId + "] Skipped transaction " + std::to_string(number) +
                 ": this.tournament has a higher or same revision");
    return false;
  }
  std::string continuity;
  const Json* basedOn = field(tx, "basedOn");
  if (number != lastNumber_ + 1) {
    continuity = "Transaction " + std::to_string(number) +
                 " is not the next transaction. Last transaction number was " + std::to_string(lastNumber_);
  } else if (basedOn && !basedOn->is_null() &&
             !(basedOn->is_string() && lastInternalId_ && basedOn->get<std::string>() == *lastInternalId_)) {
    continuity = "Transaction " + std::to_string(number) + " is not based on the last transaction";
  }
  if (!continuity.empty()) {
    if (!options.force) throw EngineError(continuity);
    zel::log("error", kLogger, continuity);
  }
  const Json* changes = field(tx, "changes");
  if (changes && changes->is_array()) {
    for (const Json& c : *changes) {
      try {
        applyChange(c, false);
      } catch (const std::exception& e) {
        zel::log("error", kLogger,
                 "Error while applying change " + jsonStringify(c) + " from transaction " + std::to_string(number));
        if (!options.force) throw;
        zel::log("error", kLogger, e.what());
      }
    }
  }
  std::int64_t timestamp = integer(tx, "timestamp", -1);
  log_.push_back(std::move(tx));
  lastNumber_ = number;
  lastInternalId_ = internalId ? *internalId : std::to_string(timestamp);
  lastTimestamp_ = timestamp;
  if (options.emit && listener_) {
    Json emitted = log_.back();  // a listener may add to the log
    listener_(emitted);
  }
  return true;
}

void ChangeHandler::replayTransactions(const Json& transactions, ReplayOptions options) {
  if (!transactions.is_array()) throw EngineError("Transactions must be a list");
  for (const Json& tx : transactions) replayTransaction(tx, options);
}

Json ChangeHandler::getNewTransactions(bool clear) {
  createTransaction();
  Json out = Json::array();
  for (const Json& tx : newTransactions_) out.push_back(tx);
  if (clear) newTransactions_.clear();
  return out;
}

Json ChangeHandler::getTransactionLog() {
  createTransaction();
  Json out = Json::array();
  for (const Json& tx : log_) out.push_back(tx);
  return out;
}

void ChangeHandler::setTransactionState(std::int64_t number, std::int64_t timestamp,
                                        std::optional<std::string> internalId) {
  lastNumber_ = number;
  lastTimestamp_ = timestamp;
  lastInternalId_ = std::move(internalId);
}

void ChangeHandler::reset() {
  pending_.clear();
  log_.clear();
  lastNumber_ = -1;
  lastTimestamp_ = -1;
  lastInternalId_.reset();
  cancelTimer();
}

void ChangeHandler::restartTimer() {
  timerPending_ = true;
  if (scheduler_) scheduler_->schedule(kBatchDelayMs);
}

void ChangeHandler::cancelTimer() {
  if (!timerPending_) return;
  timerPending_ = false;
  if (scheduler_) scheduler_->cancel();
}

}  // namespace zel
