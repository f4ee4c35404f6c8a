#pragma once
// ChangeHandler: the only way change records reach a tournament store. It
// applies each change at once, collects the changes of a quiet period into one
// numbered Transaction chained to its predecessor, and replays stored logs.
//
// The batch timer. C++ has no event loop, so the handler does not measure the
// 100 ms itself: it tells a FlushScheduler "(re)start the 100 ms timer" on
// every logged change and "cancel" on a flush or reset, and the host calls
// onTimer() when the timer has run out without being restarted. In the web app
// the scheduler is the facade's setTimeout (the bridge sends the requests as
// events, see bridge/store_commands.cpp); native tests use a fake timer that they
// advance by hand. In manual mode no timer is ever requested and flushing
// happens only on request (createTransaction, getNewTransactions,
// getTransactionLog).
//
// Replay diagnostics (skipped transactions, forced continuity errors, failed
// changes) go to the engine log under the logger name "ChangeHandler".
//
// A replayed transaction is applied whole or not at all: when one of its
// changes fails (without `force`), the changes applied before it are taken
// back and the store is as before the call. With `force` a failing change
// leaves nothing of itself and the next one is applied.
//
// What the handler logs it can read back: a logged change may be nested at
// most as deep as the commands that carry a stored log allow (see
// checkStoredChangeDepth in core/record.hpp); a deeper one is refused with
// "Value nested too deeply" before anything is applied.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/repos.hpp"
#include "util/json.hpp"
#include "util/random.hpp"

namespace zel {

inline constexpr int kTransactionFormat = 2;
inline constexpr int kBatchDelayMs = 100;

class FlushScheduler {
 public:
  virtual ~FlushScheduler() = default;
  // (Re)starts the timer: onTimer() is due `delayMs` after this call.
  virtual void schedule(int delayMs) = 0;
  virtual void cancel() = 0;
};

struct ChangeHandlerOptions {
  const Clock* timestampGenerator = nullptr;  // default: the system clock
  bool manualMode = false;
  std::optional<std::int64_t> transactionNumber;
  std::optional<std::int64_t> transactionTimestamp;
  std::optional<std::string> internalId;
  // For internal ids (and, in PersistenceService, the writer's new ids);
  // default: the cryptographic source.
  ByteSource randomBytes;
};

struct ReplayOptions {
  bool force = false;
  bool emit = true;
};

// 21 characters from A-Z, a-z, 0-9, "_" and "-", each from 6 bits of a random byte.
std::string newInternalId(const ByteSource& bytes);
// "<tournamentId>:<number padded to 10 digits>:<internalId>"
std::string transactionDocId(const std::string& tournamentId, std::int64_t number, const std::string& internalId);

class ChangeHandler {
 public:
  using TransactionListener = std::function<void(const Json& transaction)>;

  explicit ChangeHandler(TournamentRepos& store, ChangeHandlerOptions options = {});

  void setScheduler(FlushScheduler* scheduler) { scheduler_ = scheduler; }
  // The transaction stream: every created transaction and every replayed one
  // replayed with `emit`.
  void setTransactionListener(TransactionListener listener) { listener_ = std::move(listener); }
  // Told when a list of transactions begins to replay (true) and when it is over (false, after a
  // failure too): a follower of the stream can leave what the list's final state settles (the
  // standings) to its end.
  using BatchListener = std::function<void(bool begins)>;
  void setBatchListener(BatchListener listener) { batchListener_ = std::move(listener); }
  const Clock& clock() const { return *clock_; }

  // Applies the change to the store; when logging, it joins the pending batch
  // and (outside manual mode) restarts the batch timer.
  void applyChange(const Json& change, bool log = true);
  // The same with a change the caller gives up: a transient one (standings
  // rows, never logged) moves into the store instead of being copied.
  void applyChange(Json&& change, bool log = true);
  // Names the next transaction, only when no name is pending.
  void prepareTransaction(const std::string& name);
  // The flush: the new transaction, or nothing when the batch held only
  // transient changes (or none). Fails with "No tournamentId set".
  std::optional<Json> createTransaction();
  // The host's timer ran out: flushes when a timer was requested. Failures
  // are logged, never thrown (nobody waits for a timer).
  void onTimer();
  bool timerPending() const { return timerPending_; }

  bool replayTransaction(Json transaction, ReplayOptions options = {});
  void replayTransactions(const Json& transactions, ReplayOptions options = {});
  // Loading aside: replays a whole log into a store that the caller throws
  // away when this fails, so no transaction is taken back on its own (with
  // `force`, a failing change still leaves nothing of itself).
  void replayLog(const Json& transactions, ReplayOptions options);
  // The same with a log the caller gives up: its transactions move into this
  // handler's log instead of being copied.
  void replayLog(Json&& transactions, ReplayOptions options);
  // After loading aside: this handler starts over (as reset) with the chain
  // position and transaction log of `from`.
  void takeReplayedLog(ChangeHandler& from);

  // The pending batch of one operation: mark() before it, rollbackTo() when it
  // fails drops the changes it logged, gives back the pending name as it was
  // and cancels a batch timer it started.
  struct Mark {
    std::size_t pending = 0;
    std::optional<std::string> name;
    bool timer = false;
  };
  Mark mark() const { return Mark{pending_.size(), pendingName_, timerPending_}; }
  void rollbackTo(const Mark& mark);

  Json getNewTransactions(bool clear = false);
  Json getTransactionLog();
  void setTransactionState(std::int64_t number, std::int64_t timestamp, std::optional<std::string> internalId);
  void reset();

  std::int64_t lastTransactionNumber() const { return lastNumber_; }
  std::int64_t lastTransactionTimestamp() const { return lastTimestamp_; }
  const std::optional<std::string>& lastInternalId() const { return lastInternalId_; }
  const std::optional<std::string>& pendingName() const { return pendingName_; }
  std::size_t pendingChangeCount() const { return pending_.size(); }

 private:
  void restartTimer();
  void cancelTimer();
  bool replay(Json& transaction, ReplayOptions options, bool atomic);
  // The continuity check: "" when the transaction continues the chain.
  std::string continuityError(const Json& transaction, std::int64_t number) const;

  TournamentRepos& store_;
  const Clock* clock_;
  bool manualMode_;
  ByteSource random_;
  FlushScheduler* scheduler_ = nullptr;
  TransactionListener listener_;
  BatchListener batchListener_;
  bool timerPending_ = false;

  std::vector<Json> pending_;
  std::vector<Json> log_;
  std::vector<Json> newTransactions_;
  std::optional<std::string> pendingName_;
  std::int64_t lastNumber_ = -1;
  std::int64_t lastTimestamp_ = -1;
  std::optional<std::string> lastInternalId_;
  // The last internal id is a transaction's own (not the timestamp written as
  // text for one without): the next transaction must name it in `basedOn`.
  bool lastIdIsOwn_ = false;
};

}  // namespace zel
