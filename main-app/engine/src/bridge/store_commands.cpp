// Bridge commands of the engine core: the tournament store (TournamentRepos),
// its engine instance (PersistenceService) with the change handler, writer and
// reader, the snapshot, and the engine instance that the other areas' store
// commands run on (bridge/store.hpp). Store commands name their store with
// "store": <handle> and may give "now" (milliseconds): the store's clock gives
// that value for the command.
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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/command.hpp"
#include "bridge/handles.hpp"
#include "bridge/registry.hpp"
#include "bridge/store.hpp"
#include "core/entries.hpp"
#include "core/persistence.hpp"
#include "core/record.hpp"
#include "core/snapshot.hpp"
#include "standings/shown_rows.hpp"
#include "standings/standings_store.hpp"
#include "util/errors.hpp"

namespace zel::bridge {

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
    emit(std::move(e));
    pending_.clear();
  }

 private:
  std::string pending_;
  int delay_ = 0;
};

struct Engine {
  std::shared_ptr<TournamentRepos> repos;
  std::unique_ptr<OffsetClock> clock;
  std::unique_ptr<BridgeScheduler> scheduler;
  std::shared_ptr<PersistenceService> persistence;
};

HandleTable<Engine>& engines() {
  static HandleTable<Engine> table("TournamentRepos");
  return table;
}

int handleOf(const Json& args) {
  const Json* h = field(args, "store");
  if (!h) throw EngineError("Missing argument: store");
  if (!h->is_number_integer()) throw EngineError("Argument must be a whole number: store");
  return h->get<int>();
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
  raw->setListener([handle](const RepoChange& c) { emit(eventOf(handle, c)); });
  return handle;
}

// Runs a command on a store: applies "now", sends the timer event afterwards
// (also when the command failed).
template <typename Fn>
auto onEngine(const Json& args, Fn&& fn) {
  const int handle = handleOf(args);
  Engine& engine = engines().get(handle);
  const Json* now = field(args, "now");
  if (now && !now->is_number()) throw EngineError("Argument must be a number: now");
  if (engine.clock) engine.clock->fix(now ? std::optional<std::int64_t>(toInteger(*now)) : std::nullopt);
  struct After {
    Engine& e;
    int h;
    ~After() {
      if (e.clock) e.clock->fix(std::nullopt);
      if (e.scheduler) e.scheduler->flushEvents(h);
    }
  } after{engine, handle};
  return fn(engine);
}

PersistenceService& persistenceOf(Engine& e) {
  if (!e.persistence) throw EngineError("No PersistenceService for this store: call persistence.create first");
  return *e.persistence;
}

Json done() { return Json(); }

// A reader query that writes its answer as JSON text itself (see textCommand); on a bare store too.
CommandSpec readerText(std::string name, std::string_view args, std::string result,
                       std::function<std::string(const TournamentReader&, const Args&)> run) {
  return textCommand("reader." + name, args, std::move(result), [run](const Args& a) -> std::string {
    return onEngine(a.all(), [&](Engine& e) -> std::string {
      if (e.persistence) return run(e.persistence->reader, a);
      return run(TournamentReader(*e.repos), a);
    });
  });
}

// A command on a store: the store handle and "now" are read by onEngine.
CommandSpec store(std::string name, std::string_view args, std::string result,
                  std::function<Json(Engine&, const Args&)> run) {
  return command(std::move(name), args, std::move(result),
                 [run](const Args& a) -> Json { return onEngine(a.all(), [&](Engine& e) { return run(e, a); }); });
}

CommandSpec persistence(std::string name, std::string_view args, std::string result,
                        std::function<Json(PersistenceService&, const Args&)> run) {
  return store(std::move(name), args, std::move(result),
               [run](Engine& e, const Args& a) { return run(persistenceOf(e), a); });
}

CommandSpec handler(std::string name, std::string_view args, std::string result,
                    std::function<Json(ChangeHandler&, const Args&)> run) {
  return store(std::move(name), args, std::move(result),
               [run](Engine& e, const Args& a) { return run(persistenceOf(e).changeHandler, a); });
}

CommandSpec writer(std::string name, std::string_view args, std::string result,
                   std::function<Json(TournamentWriter&, const Args&)> run) {
  return store("writer." + name, args, std::move(result),
               [run](Engine& e, const Args& a) { return run(persistenceOf(e).writer, a); });
}

// Reader queries work on a bare store too.
CommandSpec reader(std::string name, std::string_view args, std::string result,
                   std::function<Json(const TournamentReader&, const Args&)> run) {
  return store("reader." + name, args, std::move(result), [run](Engine& e, const Args& a) -> Json {
    if (e.persistence) return run(e.persistence->reader, a);
    return run(TournamentReader(*e.repos), a);
  });
}

// The options of persistence.create.
const std::vector<ArgSpec>& optionSpecs() {
  static const std::vector<ArgSpec> specs = parseArgSpecs(
      "manualMode?: bool, transactionNumber?: int, transactionTimestamp?: int, internalId?: text, clockOffsetMs?: int");
  return specs;
}

ReplayOptions replayOptions(const Args& a) {
  ReplayOptions o;
  o.force = a.flag("force");
  o.emit = a.flag("emit", true);
  return o;
}

const std::vector<CommandSpec>& storeCommands() {
  static const std::vector<CommandSpec> table = {
      // ---- the store
      command("repos.create", "tournamentId: text, streamsEnabled?: bool", "number",
              [](const Args& a) -> Json {
                return addEngine(std::make_unique<TournamentRepos>(a.text("tournamentId"),
                                                                   a.flag("streamsEnabled", true)));
              }),
      command("repos.createFromDump", "snapshot: record, streamsEnabled?: bool", "number",
              [](const Args& a) -> Json {
                return addEngine(createFromDump(a.value("snapshot"), a.flag("streamsEnabled", true)));
              }),
      command("repos.destroy", "store: int", "boolean",
              [](const Args& a) -> Json { return engines().destroy(a.int32("store")); }),
      store("repos.name", "", "string", [](Engine& e, const Args&) -> Json { return e.repos->name(); }),
      store("repos.getTournamentId", "", "TournamentId | null",
            [](Engine& e, const Args&) -> Json {
              auto id = e.repos->getTournamentId();
              return id ? Json(*id) : Json();
            }),
      store("repos.clear", "", "void",
            [](Engine& e, const Args&) -> Json {
              e.repos->clear();
              return done();
            }),
      store("repos.notifyAllChanged", "", "void",
            [](Engine& e, const Args&) -> Json {
              e.repos->notifyAllChanged();
              return done();
            }),
      store("repos.setStreamsEnabled", "enabled: bool", "void",
            [](Engine& e, const Args& a) -> Json {
              e.repos->setStreamsEnabled(a.flag("enabled"));
              return done();
            }),
      store("repos.getStreamsEnabled", "", "boolean",
            [](Engine& e, const Args&) -> Json { return e.repos->getStreamsEnabled(); }),
      store("repos.loadFromDump", "snapshot: record", "void",
            [](Engine& e, const Args& a) -> Json {
              loadFromDump(*e.repos, a.value("snapshot"));
              return done();
            }),
      store("repos.dump",
            "appVersion: text, sport: text, transactionNumber?: int, transactionTimestamp?: int, "
            "transactionInternalId?: text",
            "TournamentSnapshot",
            [](Engine& e, const Args& a) -> Json {
              return dumpStore(*e.repos, a.text("appVersion"), a.text("sport"), a.integer("transactionNumber", -1),
                               a.integer("transactionTimestamp", -1), a.text("transactionInternalId", ""));
            }),
      store("snapshot.export",
            "appVersion: text, sport: text, tournamentId: text, transactionNumber?: int, "
            "transactionTimestamp?: int, transactionInternalId?: text",
            "TournamentSnapshot",
            [](Engine& e, const Args& a) -> Json {
              return SnapshotExporter(*e.repos, a.text("appVersion"), a.text("sport"))
                  .exportSnapshot(a.text("tournamentId"), a.integer("transactionNumber", -1),
                                  a.integer("transactionTimestamp", -1), a.text("transactionInternalId", ""));
            }),

      // ---- its engine instance
      store("persistence.create", "options?: record", "number",
            [](Engine& e, const Args& a) -> Json {
              if (e.persistence) throw EngineError("This store already has a PersistenceService");
              const Json given = a.value("options");
              const Args o(given, optionSpecs());
              e.clock = std::make_unique<OffsetClock>();
              e.clock->setOffset(o.integer("clockOffsetMs", 0));
              e.scheduler = std::make_unique<BridgeScheduler>();
              ChangeHandlerOptions options;
              options.timestampGenerator = e.clock.get();
              options.manualMode = o.flag("manualMode");
              if (o.has("transactionNumber")) options.transactionNumber = o.integer("transactionNumber");
              if (o.has("transactionTimestamp")) options.transactionTimestamp = o.integer("transactionTimestamp");
              options.internalId = o.optText("internalId");
              e.persistence = standings::persistenceWithStandings(*e.repos, options);
              e.persistence->changeHandler.setScheduler(e.scheduler.get());
              const int handle = handleOf(a.all());
              e.persistence->addTransactionListener([handle](const Json& tx) {
                Json ev = Json::object();
                ev["type"] = "transaction";
                ev["store"] = handle;
                ev["transaction"] = tx;
                emit(std::move(ev));
              });
              return handle;
            }),
      store("persistence.setClockOffset", "offsetMs: int", "void",
            [](Engine& e, const Args& a) -> Json {
              persistenceOf(e);
              e.clock->setOffset(a.integer("offsetMs"));
              return done();
            }),
      persistence("persistence.init", "", "void",
                  [](PersistenceService& p, const Args&) -> Json {
                    p.init();
                    return done();
                  }),
      persistence("persistence.prepareTransaction", "name: text", "void",
                  [](PersistenceService& p, const Args& a) -> Json {
                    p.prepareTransaction(a.text("name"));
                    return done();
                  }),
      persistence("persistence.setStreamsEnabled", "enabled: bool", "void",
                  [](PersistenceService& p, const Args& a) -> Json {
                    p.setStreamsEnabled(a.flag("enabled"));
                    return done();
                  }),
      persistence("persistence.getCurrentTransactionNumber", "", "number",
                  [](PersistenceService& p, const Args&) -> Json { return p.getCurrentTransactionNumber(); }),
      persistence("persistence.loadTournament", "transactions: list, force?: bool", "void",
                  [](PersistenceService& p, const Args& a) -> Json {
                    const bool force = a.flag("force");
                    p.loadTournament(a.take("transactions"), force);
                    return done();
                  }),
      persistence("persistence.reloadFromDump", "snapshot: record", "void",
                  [](PersistenceService& p, const Args& a) -> Json {
                    p.reloadFromDump(a.value("snapshot"));
                    return done();
                  }),
      persistence("persistence.dump", "appVersion: text, sport: text", "TournamentSnapshot",
                  [](PersistenceService& p, const Args& a) -> Json {
                    return p.dump(a.text("appVersion"), a.text("sport"));
                  }),
      persistence("persistence.createTransaction", "", "Transaction[]",
                  [](PersistenceService& p, const Args&) -> Json { return p.createTransaction(); }),
      persistence("persistence.recalculateStandings", "", "void",
                  [](PersistenceService& p, const Args&) -> Json {
                    p.recalculateStandings();
                    return done();
                  }),
      persistence("persistence.timerFired", "", "void",
                  [](PersistenceService& p, const Args&) -> Json {
                    p.changeHandler.onTimer();
                    return done();
                  }),

      // ---- the change handler
      handler("changeHandler.applyChange", "change: record, log?: bool", "void",
              [](ChangeHandler& h, const Args& a) -> Json {
                h.applyChange(a.value("change"), a.flag("log", true));
                return done();
              }),
      handler("changeHandler.prepareTransaction", "name: text", "void",
              [](ChangeHandler& h, const Args& a) -> Json {
                h.prepareTransaction(a.text("name"));
                return done();
              }),
      handler("changeHandler.createTransaction", "", "Transaction | null",
              [](ChangeHandler& h, const Args&) -> Json {
                auto tx = h.createTransaction();
                return tx ? *tx : Json();
              }),
      handler("changeHandler.replayTransaction", "transaction: record, force?: bool, emit?: bool", "boolean",
              [](ChangeHandler& h, const Args& a) -> Json {
                return h.replayTransaction(a.value("transaction"), replayOptions(a));
              }),
      handler("changeHandler.replayTransactions", "transactions: list, force?: bool, emit?: bool", "void",
              [](ChangeHandler& h, const Args& a) -> Json {
                h.replayTransactions(a.value("transactions"), replayOptions(a));
                return done();
              }),
      handler("changeHandler.getNewTransactions", "clear?: bool", "Transaction[]",
              [](ChangeHandler& h, const Args& a) -> Json { return h.getNewTransactions(a.flag("clear")); }),
      handler("changeHandler.getTransactionLog", "", "Transaction[]",
              [](ChangeHandler& h, const Args&) -> Json { return h.getTransactionLog(); }),
      handler("changeHandler.setTransactionState", "number: int, timestamp: int, internalId?: text", "void",
              [](ChangeHandler& h, const Args& a) -> Json {
                h.setTransactionState(a.integer("number"), a.integer("timestamp"), a.optText("internalId"));
                return done();
              }),
      handler("changeHandler.reset", "", "void",
              [](ChangeHandler& h, const Args&) -> Json {
                h.reset();
                return done();
              }),
      handler("changeHandler.state", "", "ChangeHandlerState",
              [](ChangeHandler& h, const Args&) -> Json {
                Json s = Json::object();
                s["lastTransactionNumber"] = h.lastTransactionNumber();
                s["lastTransactionTimestamp"] = h.lastTransactionTimestamp();
                s["lastInternalId"] = h.lastInternalId() ? Json(*h.lastInternalId()) : Json();
                return s;
              }),

      // ---- the writer (every operation with the arguments of TournamentWriter)
      writer("addTournament", "tournament?: record", "Tournament",
             [](TournamentWriter& wr, const Args& a) -> Json { return wr.addTournament(a.optValue("tournament")); }),
      writer("updateTournament", "tournamentId: text, patch?: record", "Tournament",
             [](TournamentWriter& wr, const Args& a) -> Json { return wr.updateTournament(a.text("tournamentId"), a.optValue("patch")); }),
      writer("addDiscipline", "tournamentId: text, fields?: record", "Discipline",
             [](TournamentWriter& wr, const Args& a) -> Json { return wr.addDiscipline(a.text("tournamentId"), a.value("fields")); }),
      writer("updateDiscipline", "disciplineId: text, patch?: record", "Discipline",
             [](TournamentWriter& wr, const Args& a) -> Json { return wr.updateDiscipline(a.text("disciplineId"), a.optValue("patch")); }),
      writer("deleteDiscipline", "disciplineId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.deleteDiscipline(a.text("disciplineId")); return done(); }),
      writer("addStage", "tournamentId: text, disciplineIds?: ids, fields?: record", "Stage",
             [](TournamentWriter& wr, const Args& a) -> Json { return wr.addStage(a.text("tournamentId"), a.ids("disciplineIds"), a.value("fields")); }),
      writer("updateStage", "stageId: text, patch?: record", "Stage",
             [](TournamentWriter& wr, const Args& a) -> Json { return wr.updateStage(a.text("stageId"), a.optValue("patch")); }),
      writer("removeStage", "stageId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.removeStage(a.text("stageId")); return done(); }),
      writer("addGroup", "tournamentId: text, disciplineIds?: ids, stageId: text, fields?: record", "Group",
             [](TournamentWriter& wr, const Args& a) -> Json { return wr.addGroup(a.text("tournamentId"), a.ids("disciplineIds"), a.text("stageId"), a.value("fields")); }),
      writer("removeGroup", "groupId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.removeGroup(a.text("groupId")); return done(); }),
      writer("removeGroupData", "groupId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.removeGroupData(a.text("groupId")); return done(); }),
      writer("updateGroup", "groupId: text, patch?: record", "Group",
             [](TournamentWriter& wr, const Args& a) -> Json { return wr.updateGroup(a.text("groupId"), a.value("patch")); }),
      writer("addRound", "tournamentId: text, stageId: text, groupId: text, groupOrder?: int, fields?: record", "Round",
             [](TournamentWriter& wr, const Args& a) -> Json { return wr.addRound(a.text("tournamentId"), a.text("stageId"), a.text("groupId"), a.value("groupOrder"), a.value("fields")); }),
      writer("removeRound", "roundId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.removeRound(a.text("roundId")); return done(); }),
      writer("updateRound", "roundId: text, patch?: record", "Round",
             [](TournamentWriter& wr, const Args& a) -> Json { return wr.updateRound(a.text("roundId"), a.value("patch")); }),
      writer("addMatches", "tournamentId: text, stageId: text, groupId: text, roundId: text, roundOrder?: int, matches?: list", "Match[]",
             [](TournamentWriter& wr, const Args& a) -> Json { return wr.addMatches(a.text("tournamentId"), a.text("stageId"), a.text("groupId"), a.text("roundId"), a.value("roundOrder"), a.optValue("matches")); }),
      writer("removeMatches", "matchIds?: ids", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.removeMatches(a.ids("matchIds")); return done(); }),
      writer("updateMatch", "matchId: text, patch?: record", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.updateMatch(a.text("matchId"), a.value("patch")); return done(); }),
      writer("updateMatches", "matches?: list", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.updateMatches(a.optValue("matches")); return done(); }),
      writer("addEntry", "entry?: record", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.addEntry(a.optValue("entry")); return done(); }),
      writer("addEntries", "entries?: list", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.addEntries(a.optValue("entries")); return done(); }),
      writer("addEntriesToDiscipline", "entries?: list, tournamentId: text, disciplineId: text, stageId?: text, groupId?: text, meta?: record", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.addEntriesToDiscipline(a.optValue("entries"), a.text("tournamentId"), a.text("disciplineId"), a.optText("stageId"), a.optText("groupId"), a.optValue("meta")); return done(); }),
      writer("addEntriesToDisciplinePreRegistration", "entries?: list, tournamentId: text, disciplineId: text, order?: int, meta?: record", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.addEntriesToDisciplinePreRegistration(a.optValue("entries"), a.text("tournamentId"), a.text("disciplineId"), a.value("order"), a.optValue("meta")); return done(); }),
      writer("assignEntries", "entryIds?: ids, tournamentId: text, disciplineId: text, stageId: text, groupId?: text, replaceOrder?: bool, meta?: record", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.assignEntries(a.ids("entryIds"), a.text("tournamentId"), a.text("disciplineId"), a.text("stageId"), a.optText("groupId"), a.flag("replaceOrder"), a.optValue("meta")); return done(); }),
      writer("updateEntryAssignments", "entryIds?: ids, stageId: text, groupId?: text, replaceOrder?: bool", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.updateEntryAssignments(a.ids("entryIds"), a.text("stageId"), a.optText("groupId"), a.flag("replaceOrder")); return done(); }),
      writer("unassignEntries", "entryIds?: ids, disciplineId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.unassignEntries(a.ids("entryIds"), a.text("disciplineId")); return done(); }),
      writer("updateAssignmentOrder", "entryIds?: ids, disciplineId: text, stageId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.updateAssignmentOrder(a.ids("entryIds"), a.text("disciplineId"), a.text("stageId")); return done(); }),
      writer("updateDrawOrder", "groupId: text, entryIds?: ids", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.updateDrawOrder(a.text("groupId"), a.ids("entryIds")); return done(); }),
      writer("updateEntryBuckets", "entryId: text, disciplineId: text, stageId: text, bucketAssignments?: list", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.updateEntryBuckets(a.text("entryId"), a.text("disciplineId"), a.text("stageId"), a.optValue("bucketAssignments")); return done(); }),
      writer("moveEntryToDiscipline", "entryId: text, fromDisciplineId: text, fromStageId: text, toDisciplineId: text, toStageId: text, groupId?: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.moveEntryToDiscipline(a.text("entryId"), a.text("fromDisciplineId"), a.text("fromStageId"), a.text("toDisciplineId"), a.text("toStageId"), a.optText("groupId")); return done(); }),
      writer("replaceEntryInDiscipline", "disciplineId: text, oldEntryId: text, newEntryId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.replaceEntryInDiscipline(a.text("disciplineId"), a.text("oldEntryId"), a.text("newEntryId")); return done(); }),
      writer("removeEntry", "entryId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.removeEntry(a.text("entryId")); return done(); }),
      writer("pauseEntry", "entryId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.pauseEntry(a.text("entryId")); return done(); }),
      writer("unpauseEntry", "entryId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.unpauseEntry(a.text("entryId")); return done(); }),
      writer("deactivateEntry", "entryId: text, disciplineId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.deactivateEntry(a.text("entryId"), a.text("disciplineId")); return done(); }),
      writer("reactivateEntry", "entryId: text, disciplineId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.reactivateEntry(a.text("entryId"), a.text("disciplineId")); return done(); }),
      writer("markParticipant", "entryId: text, color?: text, isPublic?: bool, glow?: bool", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.markParticipant(a.text("entryId"), a.value("color"), a.value("isPublic"), a.value("glow")); return done(); }),
      writer("updatePreRegistrationBuckets", "entryId: text, disciplineId: text, bucketAssignments?: list", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.updatePreRegistrationBuckets(a.text("entryId"), a.text("disciplineId"), a.optValue("bucketAssignments")); return done(); }),
      writer("savePreRegistrationOrder", "entryIds?: ids, disciplineId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.savePreRegistrationOrder(a.ids("entryIds"), a.text("disciplineId")); return done(); }),
      writer("removePreRegistration", "entryIds?: ids, disciplineId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.removePreRegistration(a.ids("entryIds"), a.text("disciplineId")); return done(); }),
      writer("markDisciplinesAsPaid", "tournamentId: text, playerId: text, flags?: list", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.markDisciplinesAsPaid(a.text("tournamentId"), a.text("playerId"), a.optValue("flags")); return done(); }),
      writer("updateStandings", "groupId: text, rows?: list", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.updateStandings(a.text("groupId"), a.optValue("rows")); return done(); }),
      writer("updateTournamentOptions", "tournamentId: text, options?: record", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.updateTournamentOptions(a.text("tournamentId"), a.value("options")); return done(); }),
      writer("addCourts", "courts?: list", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.addCourts(a.optValue("courts")); return done(); }),
      writer("removeCourts", "courtIds?: ids", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.removeCourts(a.ids("courtIds")); return done(); }),
      writer("saveCourts", "courts?: list", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.saveCourts(a.optValue("courts")); return done(); }),
      writer("saveCourtAssignments", "assignments?: list", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.saveCourtAssignments(a.optValue("assignments")); return done(); }),
      writer("addActiveMatch", "courtId: text, matchId: text, announced?: bool", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.addActiveMatch(a.text("courtId"), a.text("matchId"), a.flag("announced")); return done(); }),
      writer("announceMatches", "matchIds?: ids", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.announceMatches(a.ids("matchIds")); return done(); }),
      writer("unannounceMatches", "matchIds?: ids", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.unannounceMatches(a.ids("matchIds")); return done(); }),
      writer("unplanMatches", "matchIds?: ids", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.unplanMatches(a.ids("matchIds")); return done(); }),
      writer("removeActiveMatch", "tournamentId: text, courtId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.removeActiveMatch(a.text("tournamentId"), a.text("courtId")); return done(); }),
      writer("removeActiveMatches", "courtIds?: ids", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.removeActiveMatches(a.ids("courtIds")); return done(); }),
      writer("removeActiveMatchesFromDisciplines", "disciplineIds?: ids", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.removeActiveMatchesFromDisciplines(a.ids("disciplineIds")); return done(); }),
      writer("reannounce", "entryId: text, matchId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.reannounce(a.text("entryId"), a.text("matchId")); return done(); }),
      writer("clearReannouncements", "entryId: text, matchId: text", "void",
             [](TournamentWriter& wr, const Args& a) -> Json { wr.clearReannouncements(a.text("entryId"), a.text("matchId")); return done(); }),

      // ---- the reader (every query with the arguments of TournamentReader)
      reader("tournamentId", "", "TournamentId",
             [](const TournamentReader& x, const Args& a) -> Json { return x.tournamentId(); }),
      reader("tournamentById", "tournamentId: text", "Tournament",
             [](const TournamentReader& x, const Args& a) -> Json { return x.tournamentById(a.text("tournamentId")); }),
      reader("tournamentState", "tournamentId: text", "TournamentState",
             [](const TournamentReader& x, const Args& a) -> Json { return x.tournamentState(a.text("tournamentId")); }),
      reader("disciplinesByTournament", "tournamentId: text", "Discipline[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.disciplinesByTournament(a.text("tournamentId")); }),
      reader("disciplinesByIds", "ids?: ids", "Discipline[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.disciplinesByIds(a.ids("ids")); }),
      reader("disciplineById", "id: text", "Discipline",
             [](const TournamentReader& x, const Args& a) -> Json { return x.disciplineById(a.text("id")); }),
      reader("disciplineOrNullById", "id?: text", "Discipline | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.disciplineOrNullById(a.optText("id")); }),
      reader("plannedDisciplinesByTournament", "tournamentId: text", "Discipline[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.plannedDisciplinesByTournament(a.text("tournamentId")); }),
      reader("runningDisciplinesByTournament", "tournamentId: text, options?: record", "Discipline[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.runningDisciplinesByTournament(a.text("tournamentId"), a.value("options")); }),
      reader("disciplinesByStage", "stageId: text", "Discipline[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.disciplinesByStage(a.text("stageId")); }),
      reader("disciplineIdsByStage", "stageId: text", "DisciplineId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.disciplineIdsByStage(a.text("stageId")); }),
      reader("disciplineNameByStage", "stageId: text", "DisciplineNames",
             [](const TournamentReader& x, const Args& a) -> Json { return x.disciplineNameByStage(a.text("stageId")); }),
      reader("entryTypeByDisciplineId", "disciplineId: text", "DisciplineEntryType",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entryTypeByDisciplineId(a.text("disciplineId")); }),
      reader("stageById", "id: text", "Stage",
             [](const TournamentReader& x, const Args& a) -> Json { return x.stageById(a.text("id")); }),
      reader("stageOrNullById", "id?: text", "Stage | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.stageOrNullById(a.optText("id")); }),
      reader("stagesByTournament", "tournamentId: text", "Stage[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.stagesByTournament(a.text("tournamentId")); }),
      reader("stagesByDiscipline", "disciplineId: text", "Stage[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.stagesByDiscipline(a.text("disciplineId")); }),
      reader("stagesByDisciplines", "disciplineIds?: ids", "Stage[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.stagesByDisciplines(a.ids("disciplineIds")); }),
      reader("stageIdsByEntryId", "entryId: text", "StageId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.stageIdsByEntryId(a.text("entryId")); }),
      reader("latestStageByDiscipline", "disciplineId: text, options?: record", "Stage",
             [](const TournamentReader& x, const Args& a) -> Json { return x.latestStageByDiscipline(a.text("disciplineId"), a.value("options")); }),
      reader("latestStageOrNullByDiscipline", "disciplineId: text, options?: record", "Stage | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.latestStageOrNullByDiscipline(a.text("disciplineId"), a.value("options")); }),
      reader("previousStageOrNull", "stageId: text", "Stage | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.previousStageOrNull(a.text("stageId")); }),
      reader("runningStagesByTournament", "tournamentId: text, options?: record", "Stage[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.runningStagesByTournament(a.text("tournamentId"), a.value("options")); }),
      reader("plannedStagesByTournament", "tournamentId: text", "Stage[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.plannedStagesByTournament(a.text("tournamentId")); }),
      reader("isStageOfFinishedDisciplines", "stage?: record", "boolean",
             [](const TournamentReader& x, const Args& a) -> Json { return x.isStageOfFinishedDisciplines(a.optValue("stage")); }),
      reader("readyStages", "tournamentId: text", "Stage[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.readyStages(a.text("tournamentId")); }),
      reader("standingsConfigByStage", "stageId: text", "StandingsConfig | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.standingsConfigByStage(a.text("stageId")); }),
      reader("groupById", "id: text", "Group",
             [](const TournamentReader& x, const Args& a) -> Json { return x.groupById(a.text("id")); }),
      reader("groupOrNullById", "id?: text", "Group | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.groupOrNullById(a.optText("id")); }),
      reader("groupsByTournament", "tournamentId: text", "Group[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.groupsByTournament(a.text("tournamentId")); }),
      reader("groupsByStage", "stageId: text", "Group[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.groupsByStage(a.text("stageId")); }),
      reader("groupsByDisciplines", "disciplineIds?: ids", "Group[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.groupsByDisciplines(a.ids("disciplineIds")); }),
      reader("groupIdsByEntryId", "entryId: text", "GroupId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.groupIdsByEntryId(a.text("entryId")); }),
      reader("roundById", "id: text", "Round",
             [](const TournamentReader& x, const Args& a) -> Json { return x.roundById(a.text("id")); }),
      reader("roundOrNullById", "id?: text", "Round | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.roundOrNullById(a.optText("id")); }),
      reader("matchLabels", "stageId?: text, groupId?: text, roundId?: text", "MatchLabels",
             [](const TournamentReader& x, const Args& a) -> Json { return x.matchLabels(a.optText("stageId"), a.optText("groupId"), a.optText("roundId")); }),
      reader("roundsByGroup", "groupId: text", "Round[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.roundsByGroup(a.text("groupId")); }),
      reader("roundIdsByGroup", "groupId: text", "RoundId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.roundIdsByGroup(a.text("groupId")); }),
      reader("roundIdsByStage", "stageId: text", "RoundId[][]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.roundIdsByStage(a.text("stageId")); }),
      reader("matchById", "id: text", "Match",
             [](const TournamentReader& x, const Args& a) -> Json { return x.matchById(a.text("id")); }),
      reader("matchOrNullById", "id?: text", "Match | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.matchOrNullById(a.optText("id")); }),
      reader("matchesByIds", "ids?: ids", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.matchesByIds(a.ids("ids")); }),
      reader("matchesByRound", "roundId: text", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.matchesByRound(a.text("roundId")); }),
      reader("matchesByGroup", "groupId: text", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.matchesByGroup(a.text("groupId")); }),
      reader("matchesByStage", "stageId: text", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.matchesByStage(a.text("stageId")); }),
      reader("matchesByDiscipline", "disciplineId: text", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.matchesByDiscipline(a.text("disciplineId")); }),
      reader("matchesByEntry", "entryId: text", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.matchesByEntry(a.text("entryId")); }),
      reader("runningAndPlannedMatchesByEntry", "entryId: text", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.runningAndPlannedMatchesByEntry(a.text("entryId")); }),
      reader("matchesByEntryAndStage", "entryIds?: ids, stageId: text, options?: record", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.matchesByEntryAndStage(a.ids("entryIds"), a.text("stageId"), a.value("options")); }),
      reader("currentRoundNumberByGroup", "groupId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.currentRoundNumberByGroup(a.text("groupId")); }),
      reader("lastRoundNumberByGroup", "groupId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.lastRoundNumberByGroup(a.text("groupId")); }),
      reader("maxPlannedRoundsByGroup", "groupId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.maxPlannedRoundsByGroup(a.text("groupId")); }),
      reader("minPlannedRoundsByGroup", "groupId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.minPlannedRoundsByGroup(a.text("groupId")); }),
      reader("lastMatchStartDateByGroup", "groupId: text", "string",
             [](const TournamentReader& x, const Args& a) -> Json { return x.lastMatchStartDateByGroup(a.text("groupId")); }),
      reader("nextMatchByGroup", "groupId: text", "Match | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.nextMatchByGroup(a.text("groupId")); }),
      reader("checkIfMatchCanBePlayed", "match?: record", "boolean",
             [](const TournamentReader& x, const Args& a) -> Json { return x.checkIfMatchCanBePlayed(a.optValue("match")); }),
      reader("nextMatchesByGroup", "groupId: text, options?: record", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.nextMatchesByGroup(a.text("groupId"), a.value("options")); }),
      reader("allNextMatches", "tournamentId: text, options?: record", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.allNextMatches(a.text("tournamentId"), a.value("options")); }),
      reader("allPreviousMatches", "tournamentId: text", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.allPreviousMatches(a.text("tournamentId")); }),
      reader("groupOrderByLastCourtAssignment", "groupIds?: ids, offset?: int", "GroupId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.groupOrderByLastCourtAssignment(a.ids("groupIds"), a.int32("offset", 0)); }),
      reader("nextMatchesByCourt", "tournamentId: text, courtId: text, options?: record", "Match[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.nextMatchesByCourt(a.text("tournamentId"), a.text("courtId"), a.value("options")); }),
      reader("entryById", "id: text", "Entry",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entryById(a.text("id")); }),
      reader("entryOrNullById", "id?: text", "Entry | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entryOrNullById(a.optText("id")); }),
      reader("namedEntryById", "id?: text", "NamedEntryRecord | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.namedEntryById(a.optText("id")); }),
      reader("entriesByIds", "ids?: ids", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entriesByIds(a.ids("ids")); }),
      reader("allPlayersAndTeams", "", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.allPlayersAndTeams(); }),
      reader("entryIdsByDiscipline", "disciplineId: text, options?: record", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entryIdsByDiscipline(a.text("disciplineId"), a.value("options")); }),
      reader("entriesByDiscipline", "disciplineId: text, options?: record", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entriesByDiscipline(a.text("disciplineId"), a.value("options")); }),
      reader("entriesByDisciplines", "disciplineIds?: ids, options?: record", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entriesByDisciplines(a.ids("disciplineIds"), a.value("options")); }),
      reader("entryIdsByDisciplineAndStage", "disciplineId: text, stageId: text, options?: record", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entryIdsByDisciplineAndStage(a.text("disciplineId"), a.text("stageId"), a.value("options")); }),
      reader("entriesOfFirstStage", "disciplineId: text, options?: record", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entriesOfFirstStage(a.text("disciplineId"), a.value("options")); }),
      reader("entriesGroupedByDisciplines", "tournamentId: text", "DisciplineEntries[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entriesGroupedByDisciplines(a.text("tournamentId")); }),
      reader("entryIdsByGroup", "groupId: text, options?: record", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entryIdsByGroup(a.text("groupId"), a.value("options")); }),
      reader("entriesByGroup", "groupId: text, options?: record", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entriesByGroup(a.text("groupId"), a.value("options")); }),
      reader("entryAssignmentsByGroup", "groupId: text, options?: record", "EntryRelation[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entryAssignmentsByGroup(a.text("groupId"), a.value("options")); }),
      reader("entriesWithoutGroup", "disciplineIds?: ids", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entriesWithoutGroup(a.ids("disciplineIds")); }),
      reader("deactivatedEntryIdsByDiscipline", "disciplineIds?: ids", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.deactivatedEntryIdsByDiscipline(a.ids("disciplineIds")); }),
      reader("pausedEntryIdsByGroup", "groupId: text", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.pausedEntryIdsByGroup(a.text("groupId")); }),
      reader("entriesByTournament", "tournamentId: text", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entriesByTournament(a.text("tournamentId")); }),
      reader("simpleEntriesByTournament", "", "SimpleEntry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.simpleEntriesByTournament(); }),
      reader("simpleEntryById", "id?: text", "SimpleEntry | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.simpleEntryById(a.optText("id")); }),
      reader("convertEntryToSimple", "entry?: record", "SimpleEntry",
             [](const TournamentReader& x, const Args& a) -> Json { return x.convertEntryToSimple(a.optValue("entry")); }),
      reader("convertPlayerToSimple", "entry?: record", "SimpleEntry",
             [](const TournamentReader& x, const Args& a) -> Json { return x.convertPlayerToSimple(a.optValue("entry")); }),
      // No entry gives an empty text; a team is named by its members in this store.
      reader("entryDisplayName", "entry?: record", "string",
             [](const TournamentReader& x, const Args& a) -> Json {
               const Json& entry = a.optValue("entry");
               return entryDisplayName(entry.is_object() ? &entry : nullptr, x.store());
             }),
      reader("isEntryCheckedIn", "tournamentId: text, entryId: text, disciplineId?: text", "boolean",
             [](const TournamentReader& x, const Args& a) -> Json { return x.isEntryCheckedIn(a.text("tournamentId"), a.text("entryId"), a.optText("disciplineId")); }),
      reader("isPlayerCheckedIn", "tournamentId: text, playerId: text, disciplineId?: text", "boolean",
             [](const TournamentReader& x, const Args& a) -> Json { return x.isPlayerCheckedIn(a.text("tournamentId"), a.text("playerId"), a.optText("disciplineId")); }),
      reader("isEntryAssignedToDiscipline", "tournamentId: text, entryId: text, disciplineId: text", "boolean",
             [](const TournamentReader& x, const Args& a) -> Json { return x.isEntryAssignedToDiscipline(a.text("tournamentId"), a.text("entryId"), a.text("disciplineId")); }),
      reader("assignments", "tournamentId: text", "EntryRelation[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.assignments(a.text("tournamentId")); }),
      reader("assignmentsByDiscipline", "disciplineId: text", "EntryRelation[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.assignmentsByDiscipline(a.text("disciplineId")); }),
      reader("assignmentsByPlayerId", "tournamentId: text, playerId: text", "EntryRelation[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.assignmentsByPlayerId(a.text("tournamentId"), a.text("playerId")); }),
      reader("assignmentsByEntryIds", "tournamentId: text, entryIds?: ids", "EntryRelation[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.assignmentsByEntryIds(a.text("tournamentId"), a.ids("entryIds")); }),
      reader("directAssignmentsByEntryId", "tournamentId: text, entryId: text", "EntryRelation[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.directAssignmentsByEntryId(a.text("tournamentId"), a.text("entryId")); }),
      reader("directAssignmentByEntryIdAndDiscipline", "tournamentId: text, entryId: text, disciplineId: text", "EntryRelation | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.directAssignmentByEntryIdAndDiscipline(a.text("tournamentId"), a.text("entryId"), a.text("disciplineId")); }),
      reader("allAssignmentsByEntryId", "tournamentId: text, entryId: text", "EntryRelation[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.allAssignmentsByEntryId(a.text("tournamentId"), a.text("entryId")); }),
      reader("disciplineAssignmentsByPlayerId", "tournamentId: text, playerId: text", "EntryRelation[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.disciplineAssignmentsByPlayerId(a.text("tournamentId"), a.text("playerId")); }),
      reader("assignmentByEntryAndStageId", "entryId: text, stageId: text", "EntryRelation",
             [](const TournamentReader& x, const Args& a) -> Json { return x.assignmentByEntryAndStageId(a.text("entryId"), a.text("stageId")); }),
      reader("playerIdsByDiscipline", "disciplineId: text, options?: record", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.playerIdsByDiscipline(a.text("disciplineId"), a.value("options")); }),
      reader("playerIdsByDisciplines", "disciplineIds?: ids, options?: record", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.playerIdsByDisciplines(a.ids("disciplineIds"), a.value("options")); }),
      reader("playersByDiscipline", "disciplineId: text, options?: record", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.playersByDiscipline(a.text("disciplineId"), a.value("options")); }),
      reader("playerIdsByTournament", "tournamentId: text", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.playerIdsByTournament(a.text("tournamentId")); }),
      reader("playersByTournament", "tournamentId: text", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.playersByTournament(a.text("tournamentId")); }),
      reader("teamsByPlayerId", "playerId: text", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.teamsByPlayerId(a.text("playerId")); }),
      reader("preRegistrationById", "id: text", "PreRegistration | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegistrationById(a.text("id")); }),
      reader("preRegistrations", "tournamentId: text", "PreRegistration[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegistrations(a.text("tournamentId")); }),
      reader("preRegistrationsByDiscipline", "disciplineId: text", "PreRegistration[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegistrationsByDiscipline(a.text("disciplineId")); }),
      reader("preRegistrationEntryIdsByDiscipline", "disciplineId: text", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegistrationEntryIdsByDiscipline(a.text("disciplineId")); }),
      reader("preRegistrationEntriesByDiscipline", "disciplineId: text", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegistrationEntriesByDiscipline(a.text("disciplineId")); }),
      reader("preRegistrationEntriesByTournament", "tournamentId: text", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegistrationEntriesByTournament(a.text("tournamentId")); }),
      reader("preRegistrationsByPlayerId", "tournamentId: text, playerId: text", "PreRegistration[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegistrationsByPlayerId(a.text("tournamentId"), a.text("playerId")); }),
      reader("preRegistrationsByEntryId", "tournamentId: text, entryId: text", "PreRegistration[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegistrationsByEntryId(a.text("tournamentId"), a.text("entryId")); }),
      reader("preRegistrationsByDisciplineAndEntryId", "disciplineId: text, entryId: text", "PreRegistration | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegistrationsByDisciplineAndEntryId(a.text("disciplineId"), a.text("entryId")); }),
      reader("preRegistrationByEntryIdAndDiscipline", "entryId: text, disciplineId: text", "PreRegistration | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegistrationByEntryIdAndDiscipline(a.text("entryId"), a.text("disciplineId")); }),
      reader("preRegisteredPlayersByDiscipline", "disciplineId: text", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegisteredPlayersByDiscipline(a.text("disciplineId")); }),
      reader("preRegisteredPlayerIdsByTournament", "tournamentId: text", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegisteredPlayerIdsByTournament(a.text("tournamentId")); }),
      reader("preRegisteredPlayerByTournament", "tournamentId: text", "Entry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.preRegisteredPlayerByTournament(a.text("tournamentId")); }),
      reader("openPreRegistrationsByPlayerId", "tournamentId: text, playerId: text", "PreRegistration[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.openPreRegistrationsByPlayerId(a.text("tournamentId"), a.text("playerId")); }),
      reader("entryIdsWithCompletedPreRegistrations", "tournamentId: text", "EntryId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entryIdsWithCompletedPreRegistrations(a.text("tournamentId")); }),
      reader("hasUnPaidDisciplines", "tournamentId: text, playerId: text", "boolean",
             [](const TournamentReader& x, const Args& a) -> Json { return x.hasUnPaidDisciplines(a.text("tournamentId"), a.text("playerId")); }),
      reader("entryFeePaymentByPlayerAndDiscipline", "playerId: text, disciplineId: text", "EntryFeePayment | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.entryFeePaymentByPlayerAndDiscipline(a.text("playerId"), a.text("disciplineId")); }),
      reader("allGroupsEmpty", "disciplineId: text", "boolean",
             [](const TournamentReader& x, const Args& a) -> Json { return x.allGroupsEmpty(a.text("disciplineId")); }),
      reader("numberOfPreRegisteredPlayers", "tournamentId: text", "PreRegisteredCount",
             [](const TournamentReader& x, const Args& a) -> Json { return x.numberOfPreRegisteredPlayers(a.text("tournamentId")); }),
      reader("numberOfPreRegisteredTeams", "tournamentId: text", "PreRegisteredCount",
             [](const TournamentReader& x, const Args& a) -> Json { return x.numberOfPreRegisteredTeams(a.text("tournamentId")); }),
      reader("maxNumEliminationTrees", "disciplineId: text, wanted?: int", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.maxNumEliminationTrees(a.text("disciplineId"), a.int32("wanted", 1)); }),
      reader("standingsByGroup", "groupId: text, options?: record", "StandingsEntry[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.standingsByGroup(a.text("groupId"), a.value("options")); }),
      readerText("shownStandingsRows", "groupId: text, fields?: list, options?: record", "ShownStandingsRow[]",
                 [](const TournamentReader& x, const Args& a) { return standings::shownStandingsRowsText(x.store(), a.text("groupId"), a.value("fields"), a.value("options")); }),
      reader("standingsByStage", "stageId: text", "StandingsEntry[][]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.standingsByStage(a.text("stageId")); }),
      reader("standingsEntryInStage", "entryId: text, stageId: text", "StandingsEntry | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.standingsEntryInStage(a.text("entryId"), a.text("stageId")); }),
      reader("standingsByStageGrouped", "stageId: text, options?: record", "Record<GroupId, StandingsEntry[]>",
             [](const TournamentReader& x, const Args& a) -> Json { return x.standingsByStageGrouped(a.text("stageId"), a.value("options")); }),
      reader("courtsByTournament", "tournamentId?: text", "Court[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.courtsByTournament(a.optText("tournamentId").value_or("")); }),
      reader("courtById", "courtId: text", "Court | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.courtById(a.text("courtId")); }),
      reader("courtsByIds", "courtIds?: ids", "Court[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.courtsByIds(a.ids("courtIds")); }),
      reader("courtIdsByTournament", "tournamentId: text, options?: record", "CourtId[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.courtIdsByTournament(a.text("tournamentId"), a.value("options")); }),
      reader("courtAssignmentById", "tournamentId: text, courtId: text", "CourtAssignment | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.courtAssignmentById(a.text("tournamentId"), a.text("courtId")); }),
      reader("courtAssignmentsByTournament", "tournamentId: text", "Record<CourtId, CourtAssignment>",
             [](const TournamentReader& x, const Args& a) -> Json { return x.courtAssignmentsByTournament(a.text("tournamentId")); }),
      reader("courtAssignmentsByDisciplines", "disciplineIds?: ids", "CourtAssignment[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.courtAssignmentsByDisciplines(a.ids("disciplineIds")); }),
      reader("getCourtAssignmentsByGroup", "groupId: text", "CourtAssignment[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.getCourtAssignmentsByGroup(a.text("groupId")); }),
      reader("activeMatchesByTournament", "tournamentId: text", "ActiveMatch[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.activeMatchesByTournament(a.text("tournamentId")); }),
      reader("activeMatchByCourt", "tournamentId: text, courtId: text", "ActiveMatch | null",
             [](const TournamentReader& x, const Args& a) -> Json { return x.activeMatchByCourt(a.text("tournamentId"), a.text("courtId")); }),
      reader("activeMatchByMatchId", "matchId: text", "ActiveMatch[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.activeMatchByMatchId(a.text("matchId")); }),
      reader("courtsByGroupMatches", "groupId: text", "MatchCourts[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.courtsByGroupMatches(a.text("groupId")); }),
      reader("activeMatchesByEntry", "entryId: text", "ActiveMatch[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.activeMatchesByEntry(a.text("entryId")); }),
      reader("activeMatchesByEntryAndStage", "entryId: text, stageId: text", "ActiveMatch[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.activeMatchesByEntryAndStage(a.text("entryId"), a.text("stageId")); }),
      reader("unannouncedActiveMatches", "tournamentId: text", "ActiveMatch[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.unannouncedActiveMatches(a.text("tournamentId")); }),
      reader("reannouncementsByTournament", "tournamentId: text", "Reannouncement[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.reannouncementsByTournament(a.text("tournamentId")); }),
      reader("reannouncementsByMatch", "matchId: text", "Reannouncement[]",
             [](const TournamentReader& x, const Args& a) -> Json { return x.reannouncementsByMatch(a.text("matchId")); }),
      reader("numberOfEntriesInDiscipline", "disciplineId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.numberOfEntriesInDiscipline(a.text("disciplineId")); }),
      reader("numberOfEntriesInFirstStage", "disciplineId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.numberOfEntriesInFirstStage(a.text("disciplineId")); }),
      reader("numberOfTeams", "tournamentId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.numberOfTeams(a.text("tournamentId")); }),
      reader("numberOfTeamsByDiscipline", "disciplineId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.numberOfTeamsByDiscipline(a.text("disciplineId")); }),
      reader("numberOfPlayersByDiscipline", "disciplineId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.numberOfPlayersByDiscipline(a.text("disciplineId")); }),
      reader("numberOfCheckedInPlayers", "tournamentId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.numberOfCheckedInPlayers(a.text("tournamentId")); }),
      reader("simpleNumberOfPreRegisteredPlayers", "tournamentId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.simpleNumberOfPreRegisteredPlayers(a.text("tournamentId")); }),
      reader("numberOfPreRegistrationPlayersByDiscipline", "disciplineId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.numberOfPreRegistrationPlayersByDiscipline(a.text("disciplineId")); }),
      reader("numberOfPreRegisteredTeamsByDiscipline", "disciplineId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.numberOfPreRegisteredTeamsByDiscipline(a.text("disciplineId")); }),
      reader("numberOfPreRegistrationEntriesByDiscipline", "disciplineId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.numberOfPreRegistrationEntriesByDiscipline(a.text("disciplineId")); }),
      reader("maxNumberOfEntriesInGroup", "disciplineId: text", "number",
             [](const TournamentReader& x, const Args& a) -> Json { return x.maxNumberOfEntriesInGroup(a.text("disciplineId")); }),
  };
  return table;
}

}  // namespace

int attachEngine(TournamentRepos& store, PersistenceService& persistence) {
  auto engine = std::make_unique<Engine>();
  engine->repos = std::shared_ptr<TournamentRepos>(&store, [](TournamentRepos*) {});
  engine->persistence = std::shared_ptr<PersistenceService>(&persistence, [](PersistenceService*) {});
  return engines().add(std::move(engine));
}

Json onStore(const Json& args, const std::function<Json(PersistenceService&)>& run) {
  return onEngine(args, [&](Engine& e) { return run(persistenceOf(e)); });
}

void addStoreCommands(Registry& registry) {
  for (const auto& spec : storeCommands()) registry.add(spec);
}

}  // namespace zel::bridge
