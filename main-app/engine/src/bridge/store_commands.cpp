// Bridge commands of the engine core (tournament store, change handler,
// persistence, writer, reader, snapshot). Every command takes one JSON object;
// store commands name their store with "store": <handle>.
//
// Store (TournamentRepos)
//   repos.create {tournamentId, streamsEnabled = true} -> handle
//   repos.createFromDump {snapshot, streamsEnabled = true} -> handle
//   repos.destroy {store} -> bool (also frees its PersistenceService)
//   repos.name / repos.getTournamentId / repos.clear / repos.notifyAllChanged {store}
//   repos.setStreamsEnabled {store, enabled} / repos.getStreamsEnabled {store}
//   repos.loadFromDump {store, snapshot}
//   repos.dump {store, appVersion, sport, transactionNumber = -1, transactionTimestamp = -1,
//               transactionInternalId = ""} -> TournamentSnapshot
//   snapshot.export {store, appVersion, sport, tournamentId, transactionNumber,
//                    transactionTimestamp, transactionInternalId} -> TournamentSnapshot
// PersistenceService (one per store; reader, changeHandler and writer below act on it)
//   persistence.create {store, options: {manualMode, transactionNumber, transactionTimestamp,
//                       internalId, clockOffsetMs}} -> store handle
//   persistence.init / createTransaction (-> list) / recalculateStandings /
//   getCurrentTransactionNumber {store}
//   persistence.prepareTransaction {store, name}; persistence.setStreamsEnabled {store, enabled}
//   persistence.loadTournament {store, transactions, force = false}
//   persistence.reloadFromDump {store, snapshot}; persistence.dump {store, appVersion, sport}
//   persistence.setClockOffset {store, offsetMs}: the clock is the system clock plus this offset
//   persistence.timerFired {store}: the 100 ms batch timer ran out (see the flushTimer event)
// ChangeHandler
//   changeHandler.applyChange {store, change, log = true}
//   changeHandler.prepareTransaction {store, name}
//   changeHandler.createTransaction {store} -> Transaction or null
//   changeHandler.replayTransaction {store, transaction, force = false, emit = true} -> bool
//   changeHandler.replayTransactions {store, transactions, force, emit}
//   changeHandler.getNewTransactions {store, clear = false}; changeHandler.getTransactionLog {store}
//   changeHandler.setTransactionState {store, number, timestamp, internalId}
//   changeHandler.reset {store}
//   changeHandler.state {store} -> {lastTransactionNumber, lastTransactionTimestamp, lastInternalId}
// TournamentWriter: writer.<operation> {store, ...} with the operation's arguments by name
//   (tournamentId, disciplineId(s), stageId, groupId, roundId, matchId(s), entryId(s), courtId(s),
//   patch, fields, entries, matches, courts, assignments, rows, options, meta, ...), see below.
// TournamentReader: reader.<query> {store, ...} with the query's arguments by name, see below.
// Chain check: chain.validateTransactionChain {transactions, fullChain = true}
//   -> {result: {isValid, error?}, transactions: <sorted by number>} (chain.cpp)
//
// Writer, reader and persistence commands accept an optional "now" (milliseconds): the clock
// gives that value for the command.
//
// A patch field set to nothing: JSON has no undefined, so the facade sends {"$undefined": true}
// for such a field; it removes the field from the stored record and never reaches the log.
//
// Events (bridge::emit), delivered with the answer of the command that caused them:
//   {"type": "repoChange", "store": h, "repo": <repository>, "kind": "insert"|"update"|"remove"|"clear",
//    "payload": <id | record | {"groupId"} | null>}   (shapes in core/repos.hpp; only while the
//    store's streams are enabled)
//   {"type": "transaction", "store": h, "transaction": Transaction}   (the transaction stream:
//    every created transaction and every replayed one replayed with emit)
//   {"type": "flushTimer", "store": h, "action": "schedule", "delayMs": 100}   (re)start the batch
//    timer; when it runs out unrestarted, call persistence.timerFired
//   {"type": "flushTimer", "store": h, "action": "cancel"}
// Log lines (bridge::log) carry the logger names "ChangeHandler", "PersistenceService" and
// "TournamentWriter".
#include <map>
#include <memory>

#include "bridge/handles.hpp"
#include "bridge/manager_commands.hpp"
#include "bridge/registry.hpp"
#include "core/chain.hpp"
#include "core/persistence.hpp"
#include "core/record.hpp"
#include "core/snapshot.hpp"
#include "util/errors.hpp"

namespace zel {

namespace {

class OffsetClock : public Clock {
 public:
  std::int64_t now() const override { return fixed_ ? *fixed_ : SystemClock::instance().now() + offset_; }
  void setOffset(std::int64_t offset) { offset_ = offset; }
  void fix(std::optional<std::int64_t> value) { fixed_ = value; }

 private:
  std::int64_t offset_ = 0;
  std::optional<std::int64_t> fixed_;
};

// The batch timer requests of one command, coalesced into at most one event.
class BridgeScheduler : public FlushScheduler {
 public:
  void schedule(int delayMs) override {
    pending_ = "schedule";
    delay_ = delayMs;
  }
  void cancel() override { pending_ = "cancel"; }
  void flushEvents(int handle) {
    if (pending_.empty()) return;
    Json e = Json::object();
    e["type"] = "flushTimer";
    e["store"] = handle;
    e["action"] = pending_;
    if (pending_ == "schedule") e["delayMs"] = delay_;
    bridge::emit(std::move(e));
    pending_.clear();
  }

 private:
  std::string pending_;
  int delay_ = 0;
};

struct Engine {
  std::unique_ptr<TournamentRepos> repos;
  std::unique_ptr<OffsetClock> clock;
  std::unique_ptr<BridgeScheduler> scheduler;
  std::unique_ptr<PersistenceService> persistence;
};

bridge::HandleTable<Engine>& engines() {
  static bridge::HandleTable<Engine> table("TournamentRepos");
  return table;
}

// ---- arguments

int handleOf(const Json& args) {
  const Json* h = field(args, "store");
  if (!h || !h->is_number_integer()) throw EngineError("Missing argument: store");
  return h->get<int>();
}

std::string S(const Json& args, const char* name) {
  const Json* f = field(args, name);
  if (!f || !f->is_string()) throw EngineError(std::string("Missing argument: ") + name);
  return f->get<std::string>();
}

OptId OS(const Json& args, const char* name) { return optStr(args, name); }

Ids V(const Json& args, const char* name) {
  const Json* f = field(args, name);
  if (f && !f->is_array() && !f->is_null()) throw EngineError(std::string("Argument must be a list: ") + name);
  return f ? stringsOf(*f) : Ids();
}

Json A(const Json& args, const char* name) {
  const Json* f = field(args, name);
  return f ? *f : Json();
}

Json O(const Json& args, const char* name = "options") {
  const Json* f = field(args, name);
  return f && f->is_object() ? *f : Json::object();
}

bool B(const Json& args, const char* name, bool fallback = false) {
  const Json* f = field(args, name);
  return f && f->is_boolean() ? f->get<bool>() : fallback;
}

std::int64_t I(const Json& args, const char* name, std::int64_t fallback) { return integer(args, name, fallback); }

// {"$undefined": true} -> absent(), everywhere in the arguments.
Json decodeAbsent(const Json& value) {
  if (value.is_object()) {
    if (value.size() == 1 && value.contains("$undefined") && value["$undefined"] == true) return absent();
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = decodeAbsent(it.value());
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(decodeAbsent(item));
    return out;
  }
  return value;
}

Json eventOf(int handle, const RepoChange& c) {
  Json e = Json::object();
  e["type"] = "repoChange";
  e["store"] = handle;
  e["repo"] = c.repo;
  e["kind"] = c.kind;
  e["payload"] = c.payload;
  return e;
}

int addEngine(std::unique_ptr<TournamentRepos> repos) {
  auto engine = std::make_unique<Engine>();
  engine->repos = std::move(repos);
  TournamentRepos* raw = engine->repos.get();
  int handle = engines().add(std::move(engine));
  raw->setListener([handle](const RepoChange& c) { bridge::emit(eventOf(handle, c)); });
  return handle;
}

// Runs a command on a store: applies "now", decodes absent markers, sends the
// timer event afterwards (also when the command failed).
template <typename Fn>
Json onEngine(const Json& rawArgs, Fn&& fn) {
  int handle = handleOf(rawArgs);
  Engine& engine = engines().get(handle);
  checkDepth(rawArgs);
  Json args = decodeAbsent(rawArgs);
  const Json* now = field(args, "now");
  if (engine.clock)
    engine.clock->fix(now && now->is_number() ? std::optional<std::int64_t>(toInteger(*now)) : std::nullopt);
  struct After {
    Engine& e;
    int h;
    ~After() {
      if (e.clock) e.clock->fix(std::nullopt);
      if (e.scheduler) e.scheduler->flushEvents(h);
    }
  } after{engine, handle};
  return fn(engine, args);
}

PersistenceService& persistenceOf(Engine& e) {
  if (!e.persistence) throw EngineError("No PersistenceService for this store: call persistence.create first");
  return *e.persistence;
}

using Command = std::function<Json(Engine&, const Json&)>;

void registerStoreCommand(const std::string& name, Command command) {
  static std::vector<std::unique_ptr<bridge::Registration>> keep;
  keep.push_back(std::make_unique<bridge::Registration>(
      name.c_str(), [command](const Json& args) -> Json { return onEngine(args, command); }));
}

Json done() { return Json(); }

// ---- store and persistence

void registerStoreCommands() {
  registerStoreCommand("repos.name", [](Engine& e, const Json&) -> Json { return e.repos->name(); });
  registerStoreCommand("repos.getTournamentId", [](Engine& e, const Json&) -> Json {
    auto id = e.repos->getTournamentId();
    return id ? Json(*id) : Json();
  });
  registerStoreCommand("repos.clear", [](Engine& e, const Json&) -> Json {
    e.repos->clear();
    return done();
  });
  registerStoreCommand("repos.notifyAllChanged", [](Engine& e, const Json&) -> Json {
    e.repos->notifyAllChanged();
    return done();
  });
  registerStoreCommand("repos.setStreamsEnabled", [](Engine& e, const Json& a) -> Json {
    e.repos->setStreamsEnabled(B(a, "enabled", true));
    return done();
  });
  registerStoreCommand("repos.getStreamsEnabled",
                       [](Engine& e, const Json&) -> Json { return e.repos->getStreamsEnabled(); });
  registerStoreCommand("repos.loadFromDump", [](Engine& e, const Json& a) -> Json {
    loadFromDump(*e.repos, A(a, "snapshot"));
    return done();
  });
  registerStoreCommand("repos.dump", [](Engine& e, const Json& a) -> Json {
    return dumpStore(*e.repos, S(a, "appVersion"), S(a, "sport"), I(a, "transactionNumber", -1),
                     I(a, "transactionTimestamp", -1), OS(a, "transactionInternalId").value_or(""));
  });
  registerStoreCommand("snapshot.export", [](Engine& e, const Json& a) -> Json {
    return SnapshotExporter(*e.repos, S(a, "appVersion"), S(a, "sport"))
        .exportSnapshot(S(a, "tournamentId"), I(a, "transactionNumber", -1), I(a, "transactionTimestamp", -1),
                        OS(a, "transactionInternalId").value_or(""));
  });

  registerStoreCommand("persistence.create", [](Engine& e, const Json& a) -> Json {
    if (e.persistence) throw EngineError("This store already has a PersistenceService");
    Json o = O(a);
    e.clock = std::make_unique<OffsetClock>();
    e.clock->setOffset(I(o, "clockOffsetMs", 0));
    e.scheduler = std::make_unique<BridgeScheduler>();
    ChangeHandlerOptions options;
    options.timestampGenerator = e.clock.get();
    options.manualMode = B(o, "manualMode");
    if (field(o, "transactionNumber")) options.transactionNumber = I(o, "transactionNumber", -1);
    if (field(o, "transactionTimestamp")) options.transactionTimestamp = I(o, "transactionTimestamp", -1);
    options.internalId = OS(o, "internalId");
    e.persistence = std::make_unique<PersistenceService>(*e.repos, options);
    e.persistence->changeHandler.setScheduler(e.scheduler.get());
    int handle = handleOf(a);
    e.persistence->addTransactionListener([handle](const Json& tx) {
      Json ev = Json::object();
      ev["type"] = "transaction";
      ev["store"] = handle;
      ev["transaction"] = tx;
      bridge::emit(std::move(ev));
    });
    return handle;
  });
  registerStoreCommand("persistence.setClockOffset", [](Engine& e, const Json& a) -> Json {
    persistenceOf(e);
    e.clock->setOffset(I(a, "offsetMs", 0));
    return done();
  });
  registerStoreCommand("persistence.init", [](Engine& e, const Json&) -> Json {
    persistenceOf(e).init();
    return done();
  });
  registerStoreCommand("persistence.prepareTransaction", [](Engine& e, const Json& a) -> Json {
    persistenceOf(e).prepareTransaction(S(a, "name"));
    return done();
  });
  registerStoreCommand("persistence.setStreamsEnabled", [](Engine& e, const Json& a) -> Json {
    persistenceOf(e).setStreamsEnabled(B(a, "enabled", true));
    return done();
  });
  registerStoreCommand("persistence.getCurrentTransactionNumber",
                       [](Engine& e, const Json&) -> Json { return persistenceOf(e).getCurrentTransactionNumber(); });
  registerStoreCommand("persistence.loadTournament", [](Engine& e, const Json& a) -> Json {
    persistenceOf(e).loadTournament(A(a, "transactions"), B(a, "force"));
    return done();
  });
  registerStoreCommand("persistence.reloadFromDump", [](Engine& e, const Json& a) -> Json {
    persistenceOf(e).reloadFromDump(A(a, "snapshot"));
    return done();
  });
  registerStoreCommand("persistence.dump", [](Engine& e, const Json& a) -> Json {
    return persistenceOf(e).dump(S(a, "appVersion"), S(a, "sport"));
  });
  registerStoreCommand("persistence.createTransaction",
                       [](Engine& e, const Json&) -> Json { return persistenceOf(e).createTransaction(); });
  registerStoreCommand("persistence.recalculateStandings", [](Engine& e, const Json&) -> Json {
    persistenceOf(e).recalculateStandings();
    return done();
  });
  registerStoreCommand("persistence.timerFired", [](Engine& e, const Json&) -> Json {
    persistenceOf(e).changeHandler.onTimer();
    return done();
  });

  // ---- change handler
  auto handler = [](Engine& e) -> ChangeHandler& { return persistenceOf(e).changeHandler; };
  registerStoreCommand("changeHandler.applyChange", [handler](Engine& e, const Json& a) -> Json {
    handler(e).applyChange(A(a, "change"), B(a, "log", true));
    return done();
  });
  registerStoreCommand("changeHandler.prepareTransaction", [handler](Engine& e, const Json& a) -> Json {
    handler(e).prepareTransaction(S(a, "name"));
    return done();
  });
  registerStoreCommand("changeHandler.createTransaction", [handler](Engine& e, const Json&) -> Json {
    auto tx = handler(e).createTransaction();
    return tx ? *tx : Json();
  });
  registerStoreCommand("changeHandler.replayTransaction", [handler](Engine& e, const Json& a) -> Json {
    ReplayOptions o;
    o.force = B(a, "force");
    o.emit = B(a, "emit", true);
    return handler(e).replayTransaction(A(a, "transaction"), o);
  });
  registerStoreCommand("changeHandler.replayTransactions", [handler](Engine& e, const Json& a) -> Json {
    ReplayOptions o;
    o.force = B(a, "force");
    o.emit = B(a, "emit", true);
    handler(e).replayTransactions(A(a, "transactions"), o);
    return done();
  });
  registerStoreCommand("changeHandler.getNewTransactions", [handler](Engine& e, const Json& a) -> Json {
    return handler(e).getNewTransactions(B(a, "clear"));
  });
  registerStoreCommand("changeHandler.getTransactionLog",
                       [handler](Engine& e, const Json&) -> Json { return handler(e).getTransactionLog(); });
  registerStoreCommand("changeHandler.setTransactionState", [handler](Engine& e, const Json& a) -> Json {
    handler(e).setTransactionState(I(a, "number", -1), I(a, "timestamp", -1), OS(a, "internalId"));
    return done();
  });
  registerStoreCommand("changeHandler.reset", [handler](Engine& e, const Json&) -> Json {
    handler(e).reset();
    return done();
  });
  registerStoreCommand("changeHandler.state", [handler](Engine& e, const Json&) -> Json {
    Json s = Json::object();
    s["lastTransactionNumber"] = handler(e).lastTransactionNumber();
    s["lastTransactionTimestamp"] = handler(e).lastTransactionTimestamp();
    s["lastInternalId"] = handler(e).lastInternalId() ? Json(*handler(e).lastInternalId()) : Json();
    return s;
  });
}

// ---- writer

void registerWriterCommands() {
  using W = TournamentWriter;
  auto w = [](const std::string& op, std::function<Json(W&, const Json&)> fn) {
    registerStoreCommand("writer." + op,
                         [fn](Engine& e, const Json& a) -> Json { return fn(persistenceOf(e).writer, a); });
  };
  auto v = [](std::function<void(W&, const Json&)> fn) {
    return [fn](W& wr, const Json& a) -> Json {
      fn(wr, a);
      return done();
    };
  };
  w("addTournament", [](W& wr, const Json& a) { return wr.addTournament(A(a, "tournament")); });
  w("updateTournament", [](W& wr, const Json& a) { return wr.updateTournament(S(a, "tournamentId"), O(a, "patch")); });
  w("addDiscipline", [](W& wr, const Json& a) { return wr.addDiscipline(S(a, "tournamentId"), O(a, "fields")); });
  w("updateDiscipline", [](W& wr, const Json& a) { return wr.updateDiscipline(S(a, "disciplineId"), O(a, "patch")); });
  w("deleteDiscipline", v([](W& wr, const Json& a) { wr.deleteDiscipline(S(a, "disciplineId")); }));
  w("addStage",
    [](W& wr, const Json& a) { return wr.addStage(S(a, "tournamentId"), V(a, "disciplineIds"), O(a, "fields")); });
  w("updateStage", [](W& wr, const Json& a) { return wr.updateStage(S(a, "stageId"), O(a, "patch")); });
  w("removeStage", v([](W& wr, const Json& a) { wr.removeStage(S(a, "stageId")); }));
  w("addGroup", [](W& wr, const Json& a) {
    return wr.addGroup(S(a, "tournamentId"), V(a, "disciplineIds"), S(a, "stageId"), O(a, "fields"));
  });
  w("removeGroup", v([](W& wr, const Json& a) { wr.removeGroup(S(a, "groupId")); }));
  w("removeGroupData", v([](W& wr, const Json& a) { wr.removeGroupData(S(a, "groupId")); }));
  w("updateGroup", [](W& wr, const Json& a) { return wr.updateGroup(S(a, "groupId"), O(a, "patch")); });
  w("addRound", [](W& wr, const Json& a) {
    return wr.addRound(S(a, "tournamentId"), S(a, "stageId"), S(a, "groupId"), A(a, "groupOrder"), O(a, "fields"));
  });
  w("removeRound", v([](W& wr, const Json& a) { wr.removeRound(S(a, "roundId")); }));
  w("updateRound", [](W& wr, const Json& a) { return wr.updateRound(S(a, "roundId"), O(a, "patch")); });
  w("addMatches", [](W& wr, const Json& a) {
    return wr.addMatches(S(a, "tournamentId"), S(a, "stageId"), S(a, "groupId"), S(a, "roundId"), A(a, "roundOrder"),
                         A(a, "matches"));
  });
  w("removeMatches", v([](W& wr, const Json& a) { wr.removeMatches(V(a, "matchIds")); }));
  w("updateMatch", v([](W& wr, const Json& a) { wr.updateMatch(S(a, "matchId"), O(a, "patch")); }));
  w("updateMatches", v([](W& wr, const Json& a) { wr.updateMatches(A(a, "matches")); }));
  w("addEntry", v([](W& wr, const Json& a) { wr.addEntry(A(a, "entry")); }));
  w("addEntries", v([](W& wr, const Json& a) { wr.addEntries(A(a, "entries")); }));
  w("addEntriesToDiscipline", v([](W& wr, const Json& a) {
      wr.addEntriesToDiscipline(A(a, "entries"), S(a, "tournamentId"), S(a, "disciplineId"), OS(a, "stageId"),
                                OS(a, "groupId"), A(a, "meta"));
    }));
  w("addEntriesToDisciplinePreRegistration", v([](W& wr, const Json& a) {
      wr.addEntriesToDisciplinePreRegistration(A(a, "entries"), S(a, "tournamentId"), S(a, "disciplineId"),
                                               A(a, "order"), A(a, "meta"));
    }));
  w("assignEntries", v([](W& wr, const Json& a) {
      wr.assignEntries(V(a, "entryIds"), S(a, "tournamentId"), S(a, "disciplineId"), S(a, "stageId"), OS(a, "groupId"),
                       B(a, "replaceOrder"), A(a, "meta"));
    }));
  w("updateEntryAssignments", v([](W& wr, const Json& a) {
      wr.updateEntryAssignments(V(a, "entryIds"), S(a, "stageId"), OS(a, "groupId"), B(a, "replaceOrder"));
    }));
  w("unassignEntries", v([](W& wr, const Json& a) { wr.unassignEntries(V(a, "entryIds"), S(a, "disciplineId")); }));
  w("updateAssignmentOrder",
    v([](W& wr, const Json& a) { wr.updateAssignmentOrder(V(a, "entryIds"), S(a, "disciplineId"), S(a, "stageId")); }));
  w("updateDrawOrder", v([](W& wr, const Json& a) { wr.updateDrawOrder(S(a, "groupId"), V(a, "entryIds")); }));
  w("updateEntryBuckets", v([](W& wr, const Json& a) {
      wr.updateEntryBuckets(S(a, "entryId"), S(a, "disciplineId"), S(a, "stageId"), A(a, "bucketAssignments"));
    }));
  w("moveEntryToDiscipline", v([](W& wr, const Json& a) {
      wr.moveEntryToDiscipline(S(a, "entryId"), S(a, "fromDisciplineId"), S(a, "fromStageId"), S(a, "toDisciplineId"),
                               S(a, "toStageId"), OS(a, "groupId"));
    }));
  w("replaceEntryInDiscipline", v([](W& wr, const Json& a) {
      wr.replaceEntryInDiscipline(S(a, "disciplineId"), S(a, "oldEntryId"), S(a, "newEntryId"));
    }));
  w("removeEntry", v([](W& wr, const Json& a) { wr.removeEntry(S(a, "entryId")); }));
  w("pauseEntry", v([](W& wr, const Json& a) { wr.pauseEntry(S(a, "entryId")); }));
  w("unpauseEntry", v([](W& wr, const Json& a) { wr.unpauseEntry(S(a, "entryId")); }));
  w("deactivateEntry", v([](W& wr, const Json& a) { wr.deactivateEntry(S(a, "entryId"), S(a, "disciplineId")); }));
  w("reactivateEntry", v([](W& wr, const Json& a) { wr.reactivateEntry(S(a, "entryId"), S(a, "disciplineId")); }));
  w("markParticipant", v([](W& wr, const Json& a) {
      wr.markParticipant(S(a, "entryId"), A(a, "color"), A(a, "isPublic"), A(a, "glow"));
    }));
  w("updatePreRegistrationBuckets", v([](W& wr, const Json& a) {
      wr.updatePreRegistrationBuckets(S(a, "entryId"), S(a, "disciplineId"), A(a, "bucketAssignments"));
    }));
  w("savePreRegistrationOrder",
    v([](W& wr, const Json& a) { wr.savePreRegistrationOrder(V(a, "entryIds"), S(a, "disciplineId")); }));
  w("removePreRegistration",
    v([](W& wr, const Json& a) { wr.removePreRegistration(V(a, "entryIds"), S(a, "disciplineId")); }));
  w("markDisciplinesAsPaid",
    v([](W& wr, const Json& a) { wr.markDisciplinesAsPaid(S(a, "tournamentId"), S(a, "playerId"), A(a, "flags")); }));
  w("updateStandings", v([](W& wr, const Json& a) { wr.updateStandings(S(a, "groupId"), A(a, "rows")); }));
  w("updateTournamentOptions",
    v([](W& wr, const Json& a) { wr.updateTournamentOptions(S(a, "tournamentId"), O(a, "options")); }));
  w("addCourts", v([](W& wr, const Json& a) { wr.addCourts(A(a, "courts")); }));
  w("removeCourts", v([](W& wr, const Json& a) { wr.removeCourts(V(a, "courtIds")); }));
  w("saveCourts", v([](W& wr, const Json& a) { wr.saveCourts(A(a, "courts")); }));
  w("saveCourtAssignments", v([](W& wr, const Json& a) { wr.saveCourtAssignments(A(a, "assignments")); }));
  w("addActiveMatch",
    v([](W& wr, const Json& a) { wr.addActiveMatch(S(a, "courtId"), S(a, "matchId"), B(a, "announced")); }));
  w("announceMatches", v([](W& wr, const Json& a) { wr.announceMatches(V(a, "matchIds")); }));
  w("unannounceMatches", v([](W& wr, const Json& a) { wr.unannounceMatches(V(a, "matchIds")); }));
  w("unplanMatches", v([](W& wr, const Json& a) { wr.unplanMatches(V(a, "matchIds")); }));
  w("removeActiveMatch", v([](W& wr, const Json& a) { wr.removeActiveMatch(S(a, "tournamentId"), S(a, "courtId")); }));
  w("removeActiveMatches", v([](W& wr, const Json& a) { wr.removeActiveMatches(V(a, "courtIds")); }));
  w("removeActiveMatchesFromDisciplines",
    v([](W& wr, const Json& a) { wr.removeActiveMatchesFromDisciplines(V(a, "disciplineIds")); }));
  w("reannounce", v([](W& wr, const Json& a) { wr.reannounce(S(a, "entryId"), S(a, "matchId")); }));
  w("clearReannouncements", v([](W& wr, const Json& a) { wr.clearReannouncements(S(a, "entryId"), S(a, "matchId")); }));
}

// ---- reader (works on a bare store too)

void registerReaderCommands() {
  using R = TournamentReader;
  auto r = [](const std::string& q, std::function<Json(const R&, const Json&)> fn) {
    registerStoreCommand("reader." + q, [fn](Engine& e, const Json& a) -> Json {
      if (e.persistence) return fn(e.persistence->reader, a);
      return fn(TournamentReader(*e.repos), a);
    });
  };
  // tournament, disciplines, stages
  r("tournamentId", [](const R& x, const Json&) -> Json { return x.tournamentId(); });
  r("tournamentById", [](const R& x, const Json& a) { return x.tournamentById(S(a, "tournamentId")); });
  r("tournamentState", [](const R& x, const Json& a) { return x.tournamentState(S(a, "tournamentId")); });
  r("disciplinesByTournament",
    [](const R& x, const Json& a) { return x.disciplinesByTournament(S(a, "tournamentId")); });
  r("disciplinesByIds", [](const R& x, const Json& a) { return x.disciplinesByIds(V(a, "ids")); });
  r("disciplineById", [](const R& x, const Json& a) { return x.disciplineById(S(a, "id")); });
  r("disciplineOrNullById", [](const R& x, const Json& a) { return x.disciplineOrNullById(OS(a, "id")); });
  r("plannedDisciplinesByTournament",
    [](const R& x, const Json& a) { return x.plannedDisciplinesByTournament(S(a, "tournamentId")); });
  r("runningDisciplinesByTournament",
    [](const R& x, const Json& a) { return x.runningDisciplinesByTournament(S(a, "tournamentId"), O(a)); });
  r("disciplinesByStage", [](const R& x, const Json& a) { return x.disciplinesByStage(S(a, "stageId")); });
  r("disciplineIdsByStage", [](const R& x, const Json& a) { return x.disciplineIdsByStage(S(a, "stageId")); });
  r("disciplineNameByStage", [](const R& x, const Json& a) { return x.disciplineNameByStage(S(a, "stageId")); });
  r("entryTypeByDisciplineId",
    [](const R& x, const Json& a) { return x.entryTypeByDisciplineId(S(a, "disciplineId")); });
  r("stageById", [](const R& x, const Json& a) { return x.stageById(S(a, "id")); });
  r("stageOrNullById", [](const R& x, const Json& a) { return x.stageOrNullById(OS(a, "id")); });
  r("stagesByTournament", [](const R& x, const Json& a) { return x.stagesByTournament(S(a, "tournamentId")); });
  r("stagesByDiscipline", [](const R& x, const Json& a) { return x.stagesByDiscipline(S(a, "disciplineId")); });
  r("stagesByDisciplines", [](const R& x, const Json& a) { return x.stagesByDisciplines(V(a, "disciplineIds")); });
  r("stageIdsByEntryId", [](const R& x, const Json& a) { return x.stageIdsByEntryId(S(a, "entryId")); });
  r("latestStageByDiscipline",
    [](const R& x, const Json& a) { return x.latestStageByDiscipline(S(a, "disciplineId"), O(a)); });
  r("latestStageOrNullByDiscipline",
    [](const R& x, const Json& a) { return x.latestStageOrNullByDiscipline(S(a, "disciplineId"), O(a)); });
  r("previousStageOrNull", [](const R& x, const Json& a) { return x.previousStageOrNull(S(a, "stageId")); });
  r("runningStagesByTournament",
    [](const R& x, const Json& a) { return x.runningStagesByTournament(S(a, "tournamentId"), O(a)); });
  r("plannedStagesByTournament",
    [](const R& x, const Json& a) { return x.plannedStagesByTournament(S(a, "tournamentId")); });
  r("isStageOfFinishedDisciplines", [](const R& x, const Json& a) -> Json {
    return x.isStageOfFinishedDisciplines(field(a, "stage") ? A(a, "stage") : Json(S(a, "stageId")));
  });
  r("readyStages", [](const R& x, const Json& a) { return x.readyStages(S(a, "tournamentId")); });
  r("standingsConfigByStage", [](const R& x, const Json& a) { return x.standingsConfigByStage(S(a, "stageId")); });
  // groups, rounds, matches
  r("groupById", [](const R& x, const Json& a) { return x.groupById(S(a, "id")); });
  r("groupOrNullById", [](const R& x, const Json& a) { return x.groupOrNullById(OS(a, "id")); });
  r("groupsByTournament", [](const R& x, const Json& a) { return x.groupsByTournament(S(a, "tournamentId")); });
  r("groupsByStage", [](const R& x, const Json& a) { return x.groupsByStage(S(a, "stageId")); });
  r("groupsByDisciplines", [](const R& x, const Json& a) { return x.groupsByDisciplines(V(a, "disciplineIds")); });
  r("groupIdsByEntryId", [](const R& x, const Json& a) { return x.groupIdsByEntryId(S(a, "entryId")); });
  r("roundById", [](const R& x, const Json& a) { return x.roundById(S(a, "id")); });
  r("roundOrNullById", [](const R& x, const Json& a) { return x.roundOrNullById(OS(a, "id")); });
  r("roundsByGroup", [](const R& x, const Json& a) { return x.roundsByGroup(S(a, "groupId")); });
  r("roundIdsByGroup", [](const R& x, const Json& a) { return x.roundIdsByGroup(S(a, "groupId")); });
  r("roundIdsByStage", [](const R& x, const Json& a) { return x.roundIdsByStage(S(a, "stageId")); });
  r("matchById", [](const R& x, const Json& a) { return x.matchById(S(a, "id")); });
  r("matchOrNullById", [](const R& x, const Json& a) { return x.matchOrNullById(OS(a, "id")); });
  r("matchesByIds", [](const R& x, const Json& a) { return x.matchesByIds(V(a, "ids")); });
  r("matchesByRound", [](const R& x, const Json& a) { return x.matchesByRound(S(a, "roundId")); });
  r("matchesByGroup", [](const R& x, const Json& a) { return x.matchesByGroup(S(a, "groupId")); });
  r("matchesByStage", [](const R& x, const Json& a) { return x.matchesByStage(S(a, "stageId")); });
  r("matchesByDiscipline", [](const R& x, const Json& a) { return x.matchesByDiscipline(S(a, "disciplineId")); });
  r("matchesByEntry", [](const R& x, const Json& a) { return x.matchesByEntry(S(a, "entryId")); });
  r("runningAndPlannedMatchesByEntry",
    [](const R& x, const Json& a) { return x.runningAndPlannedMatchesByEntry(S(a, "entryId")); });
  r("matchesByEntryAndStage",
    [](const R& x, const Json& a) { return x.matchesByEntryAndStage(V(a, "entryIds"), S(a, "stageId"), O(a)); });
  r("currentRoundNumberByGroup",
    [](const R& x, const Json& a) -> Json { return x.currentRoundNumberByGroup(S(a, "groupId")); });
  r("lastRoundNumberByGroup",
    [](const R& x, const Json& a) -> Json { return x.lastRoundNumberByGroup(S(a, "groupId")); });
  r("maxPlannedRoundsByGroup", [](const R& x, const Json& a) { return x.maxPlannedRoundsByGroup(S(a, "groupId")); });
  r("minPlannedRoundsByGroup", [](const R& x, const Json& a) { return x.minPlannedRoundsByGroup(S(a, "groupId")); });
  r("lastMatchStartDateByGroup",
    [](const R& x, const Json& a) -> Json { return x.lastMatchStartDateByGroup(S(a, "groupId")); });
  r("nextMatchByGroup", [](const R& x, const Json& a) { return x.nextMatchByGroup(S(a, "groupId")); });
  r("checkIfMatchCanBePlayed",
    [](const R& x, const Json& a) -> Json { return x.checkIfMatchCanBePlayed(A(a, "match")); });
  r("nextMatchesByGroup", [](const R& x, const Json& a) { return x.nextMatchesByGroup(S(a, "groupId"), O(a)); });
  r("allNextMatches", [](const R& x, const Json& a) { return x.allNextMatches(S(a, "tournamentId"), O(a)); });
  r("allPreviousMatches", [](const R& x, const Json& a) { return x.allPreviousMatches(S(a, "tournamentId")); });
  r("groupOrderByLastCourtAssignment", [](const R& x, const Json& a) {
    return x.groupOrderByLastCourtAssignment(V(a, "groupIds"), static_cast<int>(I(a, "offset", 0)));
  });
  r("nextMatchesByCourt",
    [](const R& x, const Json& a) { return x.nextMatchesByCourt(S(a, "tournamentId"), S(a, "courtId"), O(a)); });
  // entries, relations, pre-registrations
  r("entryById", [](const R& x, const Json& a) { return x.entryById(S(a, "id")); });
  r("entryOrNullById", [](const R& x, const Json& a) { return x.entryOrNullById(OS(a, "id")); });
  r("entriesByIds", [](const R& x, const Json& a) { return x.entriesByIds(V(a, "ids")); });
  r("allPlayersAndTeams", [](const R& x, const Json&) { return x.allPlayersAndTeams(); });
  r("entryIdsByDiscipline",
    [](const R& x, const Json& a) { return x.entryIdsByDiscipline(S(a, "disciplineId"), O(a)); });
  r("entriesByDiscipline", [](const R& x, const Json& a) { return x.entriesByDiscipline(S(a, "disciplineId"), O(a)); });
  r("entriesByDisciplines",
    [](const R& x, const Json& a) { return x.entriesByDisciplines(V(a, "disciplineIds"), O(a)); });
  r("entryIdsByDisciplineAndStage", [](const R& x, const Json& a) {
    return x.entryIdsByDisciplineAndStage(S(a, "disciplineId"), S(a, "stageId"), O(a));
  });
  r("entriesOfFirstStage", [](const R& x, const Json& a) { return x.entriesOfFirstStage(S(a, "disciplineId"), O(a)); });
  r("entriesGroupedByDisciplines",
    [](const R& x, const Json& a) { return x.entriesGroupedByDisciplines(S(a, "tournamentId")); });
  r("entryIdsByGroup", [](const R& x, const Json& a) { return x.entryIdsByGroup(S(a, "groupId"), O(a)); });
  r("entriesByGroup", [](const R& x, const Json& a) { return x.entriesByGroup(S(a, "groupId"), O(a)); });
  r("entryAssignmentsByGroup",
    [](const R& x, const Json& a) { return x.entryAssignmentsByGroup(S(a, "groupId"), O(a)); });
  r("entriesWithoutGroup", [](const R& x, const Json& a) { return x.entriesWithoutGroup(V(a, "disciplineIds")); });
  r("deactivatedEntryIdsByDiscipline",
    [](const R& x, const Json& a) { return x.deactivatedEntryIdsByDiscipline(V(a, "disciplineIds")); });
  r("pausedEntryIdsByGroup", [](const R& x, const Json& a) { return x.pausedEntryIdsByGroup(S(a, "groupId")); });
  r("entriesByTournament", [](const R& x, const Json& a) { return x.entriesByTournament(S(a, "tournamentId")); });
  r("simpleEntriesByTournament", [](const R& x, const Json&) { return x.simpleEntriesByTournament(); });
  r("simpleEntryById", [](const R& x, const Json& a) { return x.simpleEntryById(OS(a, "id")); });
  r("convertEntryToSimple", [](const R& x, const Json& a) { return x.convertEntryToSimple(A(a, "entry")); });
  r("convertPlayerToSimple", [](const R& x, const Json& a) { return x.convertPlayerToSimple(A(a, "entry")); });
  r("isEntryCheckedIn", [](const R& x, const Json& a) -> Json {
    return x.isEntryCheckedIn(S(a, "tournamentId"), S(a, "entryId"), OS(a, "disciplineId"));
  });
  r("isPlayerCheckedIn", [](const R& x, const Json& a) -> Json {
    return x.isPlayerCheckedIn(S(a, "tournamentId"), S(a, "playerId"), OS(a, "disciplineId"));
  });
  r("isEntryAssignedToDiscipline", [](const R& x, const Json& a) -> Json {
    return x.isEntryAssignedToDiscipline(S(a, "tournamentId"), S(a, "entryId"), S(a, "disciplineId"));
  });
  r("assignments", [](const R& x, const Json& a) { return x.assignments(S(a, "tournamentId")); });
  r("assignmentsByDiscipline",
    [](const R& x, const Json& a) { return x.assignmentsByDiscipline(S(a, "disciplineId")); });
  r("assignmentsByPlayerId",
    [](const R& x, const Json& a) { return x.assignmentsByPlayerId(S(a, "tournamentId"), S(a, "playerId")); });
  r("assignmentsByEntryIds",
    [](const R& x, const Json& a) { return x.assignmentsByEntryIds(S(a, "tournamentId"), V(a, "entryIds")); });
  r("directAssignmentsByEntryId",
    [](const R& x, const Json& a) { return x.directAssignmentsByEntryId(S(a, "tournamentId"), S(a, "entryId")); });
  r("directAssignmentByEntryIdAndDiscipline", [](const R& x, const Json& a) {
    return x.directAssignmentByEntryIdAndDiscipline(S(a, "tournamentId"), S(a, "entryId"), S(a, "disciplineId"));
  });
  r("allAssignmentsByEntryId",
    [](const R& x, const Json& a) { return x.allAssignmentsByEntryId(S(a, "tournamentId"), S(a, "entryId")); });
  r("disciplineAssignmentsByPlayerId", [](const R& x, const Json& a) {
    return x.disciplineAssignmentsByPlayerId(S(a, "tournamentId"), S(a, "playerId"));
  });
  r("assignmentByEntryAndStageId",
    [](const R& x, const Json& a) { return x.assignmentByEntryAndStageId(S(a, "entryId"), S(a, "stageId")); });
  r("playerIdsByDiscipline",
    [](const R& x, const Json& a) { return x.playerIdsByDiscipline(S(a, "disciplineId"), O(a)); });
  r("playerIdsByDisciplines",
    [](const R& x, const Json& a) { return x.playerIdsByDisciplines(V(a, "disciplineIds"), O(a)); });
  r("playersByDiscipline", [](const R& x, const Json& a) { return x.playersByDiscipline(S(a, "disciplineId"), O(a)); });
  r("playerIdsByTournament", [](const R& x, const Json& a) { return x.playerIdsByTournament(S(a, "tournamentId")); });
  r("playersByTournament", [](const R& x, const Json& a) { return x.playersByTournament(S(a, "tournamentId")); });
  r("teamsByPlayerId", [](const R& x, const Json& a) { return x.teamsByPlayerId(S(a, "playerId")); });
  r("preRegistrationById", [](const R& x, const Json& a) { return x.preRegistrationById(S(a, "id")); });
  r("preRegistrations", [](const R& x, const Json& a) { return x.preRegistrations(S(a, "tournamentId")); });
  r("preRegistrationsByDiscipline",
    [](const R& x, const Json& a) { return x.preRegistrationsByDiscipline(S(a, "disciplineId")); });
  r("preRegistrationEntryIdsByDiscipline",
    [](const R& x, const Json& a) { return x.preRegistrationEntryIdsByDiscipline(S(a, "disciplineId")); });
  r("preRegistrationEntriesByDiscipline",
    [](const R& x, const Json& a) { return x.preRegistrationEntriesByDiscipline(S(a, "disciplineId")); });
  r("preRegistrationEntriesByTournament",
    [](const R& x, const Json& a) { return x.preRegistrationEntriesByTournament(S(a, "tournamentId")); });
  r("preRegistrationsByPlayerId",
    [](const R& x, const Json& a) { return x.preRegistrationsByPlayerId(S(a, "tournamentId"), S(a, "playerId")); });
  r("preRegistrationsByEntryId",
    [](const R& x, const Json& a) { return x.preRegistrationsByEntryId(S(a, "tournamentId"), S(a, "entryId")); });
  r("preRegistrationsByDisciplineAndEntryId", [](const R& x, const Json& a) {
    return x.preRegistrationsByDisciplineAndEntryId(S(a, "disciplineId"), S(a, "entryId"));
  });
  r("preRegistrationByEntryIdAndDiscipline", [](const R& x, const Json& a) {
    return x.preRegistrationByEntryIdAndDiscipline(S(a, "entryId"), S(a, "disciplineId"));
  });
  r("preRegisteredPlayersByDiscipline",
    [](const R& x, const Json& a) { return x.preRegisteredPlayersByDiscipline(S(a, "disciplineId")); });
  r("preRegisteredPlayerIdsByTournament",
    [](const R& x, const Json& a) { return x.preRegisteredPlayerIdsByTournament(S(a, "tournamentId")); });
  r("preRegisteredPlayerByTournament",
    [](const R& x, const Json& a) { return x.preRegisteredPlayerByTournament(S(a, "tournamentId")); });
  r("openPreRegistrationsByPlayerId",
    [](const R& x, const Json& a) { return x.openPreRegistrationsByPlayerId(S(a, "tournamentId"), S(a, "playerId")); });
  r("entryIdsWithCompletedPreRegistrations",
    [](const R& x, const Json& a) { return x.entryIdsWithCompletedPreRegistrations(S(a, "tournamentId")); });
  r("hasUnPaidDisciplines",
    [](const R& x, const Json& a) -> Json { return x.hasUnPaidDisciplines(S(a, "tournamentId"), S(a, "playerId")); });
  r("entryFeePaymentByPlayerAndDiscipline", [](const R& x, const Json& a) {
    return x.entryFeePaymentByPlayerAndDiscipline(S(a, "playerId"), S(a, "disciplineId"));
  });
  r("allGroupsEmpty", [](const R& x, const Json& a) -> Json { return x.allGroupsEmpty(S(a, "disciplineId")); });
  // counts
  auto count = [&r](const char* name, int (R::*fn)(const std::string&) const, const char* arg) {
    r(name, [fn, arg](const R& x, const Json& a) -> Json { return (x.*fn)(S(a, arg)); });
  };
  count("numberOfEntriesInDiscipline", &R::numberOfEntriesInDiscipline, "disciplineId");
  count("numberOfEntriesInFirstStage", &R::numberOfEntriesInFirstStage, "disciplineId");
  count("numberOfTeams", &R::numberOfTeams, "tournamentId");
  count("numberOfTeamsByDiscipline", &R::numberOfTeamsByDiscipline, "disciplineId");
  count("numberOfPlayersByDiscipline", &R::numberOfPlayersByDiscipline, "disciplineId");
  count("numberOfCheckedInPlayers", &R::numberOfCheckedInPlayers, "tournamentId");
  count("simpleNumberOfPreRegisteredPlayers", &R::simpleNumberOfPreRegisteredPlayers, "tournamentId");
  count("numberOfPreRegistrationPlayersByDiscipline", &R::numberOfPreRegistrationPlayersByDiscipline, "disciplineId");
  count("numberOfPreRegisteredTeamsByDiscipline", &R::numberOfPreRegisteredTeamsByDiscipline, "disciplineId");
  count("numberOfPreRegistrationEntriesByDiscipline", &R::numberOfPreRegistrationEntriesByDiscipline, "disciplineId");
  count("maxNumberOfEntriesInGroup", &R::maxNumberOfEntriesInGroup, "disciplineId");
  r("numberOfPreRegisteredPlayers",
    [](const R& x, const Json& a) { return x.numberOfPreRegisteredPlayers(S(a, "tournamentId")); });
  r("numberOfPreRegisteredTeams",
    [](const R& x, const Json& a) { return x.numberOfPreRegisteredTeams(S(a, "tournamentId")); });
  r("maxNumEliminationTrees", [](const R& x, const Json& a) -> Json {
    return x.maxNumEliminationTrees(S(a, "disciplineId"), static_cast<int>(I(a, "wanted", 1)));
  });
  // standings, courts, active matches
  r("standingsByGroup", [](const R& x, const Json& a) { return x.standingsByGroup(S(a, "groupId"), O(a)); });
  r("standingsByStage", [](const R& x, const Json& a) { return x.standingsByStage(S(a, "stageId")); });
  r("standingsEntryInStage",
    [](const R& x, const Json& a) { return x.standingsEntryInStage(S(a, "entryId"), S(a, "stageId")); });
  r("standingsByStageGrouped",
    [](const R& x, const Json& a) { return x.standingsByStageGrouped(S(a, "stageId"), O(a)); });
  r("courtsByTournament",
    [](const R& x, const Json& a) { return x.courtsByTournament(OS(a, "tournamentId").value_or("")); });
  r("courtById", [](const R& x, const Json& a) { return x.courtById(S(a, "courtId")); });
  r("courtsByIds", [](const R& x, const Json& a) { return x.courtsByIds(V(a, "courtIds")); });
  r("courtIdsByTournament",
    [](const R& x, const Json& a) { return x.courtIdsByTournament(S(a, "tournamentId"), O(a)); });
  r("courtAssignmentById",
    [](const R& x, const Json& a) { return x.courtAssignmentById(S(a, "tournamentId"), S(a, "courtId")); });
  r("courtAssignmentsByTournament",
    [](const R& x, const Json& a) { return x.courtAssignmentsByTournament(S(a, "tournamentId")); });
  r("courtAssignmentsByDisciplines",
    [](const R& x, const Json& a) { return x.courtAssignmentsByDisciplines(V(a, "disciplineIds")); });
  r("getCourtAssignmentsByGroup",
    [](const R& x, const Json& a) { return x.getCourtAssignmentsByGroup(S(a, "groupId")); });
  r("activeMatchesByTournament",
    [](const R& x, const Json& a) { return x.activeMatchesByTournament(S(a, "tournamentId")); });
  r("activeMatchByCourt",
    [](const R& x, const Json& a) { return x.activeMatchByCourt(S(a, "tournamentId"), S(a, "courtId")); });
  r("activeMatchByMatchId", [](const R& x, const Json& a) { return x.activeMatchByMatchId(S(a, "matchId")); });
  r("activeMatchesByEntry", [](const R& x, const Json& a) { return x.activeMatchesByEntry(S(a, "entryId")); });
  r("activeMatchesByEntryAndStage",
    [](const R& x, const Json& a) { return x.activeMatchesByEntryAndStage(S(a, "entryId"), S(a, "stageId")); });
  r("unannouncedActiveMatches",
    [](const R& x, const Json& a) { return x.unannouncedActiveMatches(S(a, "tournamentId")); });
  r("reannouncementsByTournament",
    [](const R& x, const Json& a) { return x.reannouncementsByTournament(S(a, "tournamentId")); });
  r("reannouncementsByMatch", [](const R& x, const Json& a) { return x.reannouncementsByMatch(S(a, "matchId")); });
}

struct Registrar {
  Registrar() {
    registerStoreCommands();
    registerWriterCommands();
    registerReaderCommands();
    // The tournament manager's commands run on the same engine instances.
    setManagerStoreRunner([](const Json& args, const ManagerStoreCommand& command) {
      return onEngine(args, [&](Engine& e, const Json& a) { return command(persistenceOf(e), a); });
    });
  }
};
const Registrar registrar;

}  // namespace

ZEL_COMMAND("repos.create", [](const Json& args) -> Json {
  return addEngine(std::make_unique<TournamentRepos>(S(args, "tournamentId"), B(args, "streamsEnabled", true)));
});

ZEL_COMMAND("repos.destroy", [](const Json& args) -> Json { return engines().destroy(handleOf(args)); });

ZEL_COMMAND("repos.createFromDump", [](const Json& args) -> Json {
  checkDepth(args);
  return addEngine(createFromDump(A(args, "snapshot"), B(args, "streamsEnabled", true)));
});

}  // namespace zel
