#include "bridge/manager_commands.hpp"

#include <memory>
#include <string>
#include <vector>

#include "bridge/registry.hpp"
#include "core/record.hpp"
#include "manager/tournament_manager.hpp"
#include "util/errors.hpp"

namespace zel {

namespace {

ManagerStoreRunner& runner() {
  static ManagerStoreRunner r;
  return r;
}

std::string S(const Json& args, const char* name) {
  const Json* f = field(args, name);
  if (!f || !f->is_string()) throw EngineError(std::string("Missing argument: ") + name);
  return f->get<std::string>();
}
std::optional<std::string> OS(const Json& args, const char* name) {
  const Json* f = field(args, name);
  if (!f || f->is_null() || f->is_discarded()) return std::nullopt;
  if (!f->is_string()) throw EngineError(std::string("Argument must be a text: ") + name);
  return f->get<std::string>();
}
std::vector<std::string> V(const Json& args, const char* name) {
  const Json* f = field(args, name);
  if (!f || f->is_null()) return {};
  if (!f->is_array()) throw EngineError(std::string("Argument must be a list: ") + name);
  for (const auto& v : *f)
    if (!v.is_string()) throw EngineError(std::string("Argument must be a list of ids: ") + name);
  return stringsOf(*f);
}
Json A(const Json& args, const char* name) {
  const Json* f = field(args, name);
  return f && !f->is_discarded() ? *f : Json();
}
Json O(const Json& args, const char* name) {
  const Json* f = field(args, name);
  return f && f->is_object() ? *f : Json::object();
}
bool B(const Json& args, const char* name, bool fallback = false) {
  const Json* f = field(args, name);
  if (!f || f->is_null()) return fallback;
  if (!f->is_boolean()) throw EngineError(std::string("Argument must be a boolean: ") + name);
  return f->get<bool>();
}
int I(const Json& args, const char* name, int fallback = 0) {
  const Json* f = field(args, name);
  if (!f || f->is_null()) return fallback;
  if (!f->is_number_integer()) throw EngineError(std::string("Argument must be a whole number: ") + name);
  return f->get<int>();
}
std::optional<int> OI(const Json& args, const char* name) {
  const Json* f = field(args, name);
  if (!f || f->is_null()) return std::nullopt;
  return I(args, name);
}

using Operation = std::function<Json(TournamentManager&, const Json& args)>;

void add(const std::string& operation, Operation op) {
  static std::vector<std::unique_ptr<bridge::Registration>> keep;
  std::string name = "tournamentManager." + operation;
  keep.push_back(std::make_unique<bridge::Registration>(name.c_str(), [op](const Json& args) -> Json {
    if (!runner()) throw EngineError("The tournament manager has no access to the engine's stores");
    return runner()(args, [&op](PersistenceService& p, const Json& a) -> Json {
      TournamentManager manager(S(a, "tournamentId"), p);
      return op(manager, a);
    });
  }));
}

Json none() { return Json(); }

struct Registrar {
  Registrar() {
    // tournament
    add("createTournament", [](TournamentManager& m, const Json& a) {
      return m.createTournament(S(a, "sport"), A(a, "data"), A(a, "options"));
    });
    add("updateTournament", [](TournamentManager& m, const Json& a) { return m.updateTournament(A(a, "patch")); });
    add("prepareForCheckIn", [](TournamentManager& m, const Json& a) {
      m.prepareForCheckIn(I(a, "numberOfCourts"));
      return none();
    });
    add("switchToPreRegistration", [](TournamentManager& m, const Json&) {
      m.switchToPreRegistration();
      return none();
    });
    add("switchToCheckIn", [](TournamentManager& m, const Json&) {
      m.switchToCheckIn();
      return none();
    });
    add("updateTournamentSettings", [](TournamentManager& m, const Json& a) {
      m.updateTournamentSettings(A(a, "options"));
      return none();
    });
    add("endTournament", [](TournamentManager& m, const Json&) {
      m.endTournament();
      return none();
    });
    add("resumeTournament", [](TournamentManager& m, const Json&) {
      m.resumeTournament();
      return none();
    });
    // disciplines and stages
    add("addDisciplineWithStage", [](TournamentManager& m, const Json& a) {
      return m.addDisciplineWithStage(A(a, "name"), A(a, "shortName"), A(a, "stageName"), S(a, "entryType"),
                                      S(a, "mode"), O(a, "stageOptions"), A(a, "standingsConfig"), O(a, "extra"));
    });
    add("addDiscipline", [](TournamentManager& m, const Json& a) {
      return m.addDiscipline(A(a, "name"), A(a, "shortName"), S(a, "entryType"), O(a, "extra"));
    });
    add("updateDiscipline", [](TournamentManager& m, const Json& a) {
      m.updateDiscipline(S(a, "disciplineId"), A(a, "patch"));
      return none();
    });
    add("deleteDiscipline", [](TournamentManager& m, const Json& a) {
      m.deleteDiscipline(S(a, "disciplineId"));
      return none();
    });
    add("updateOptionsForDiscipline", [](TournamentManager& m, const Json& a) {
      m.updateOptionsForDiscipline(S(a, "disciplineId"), A(a, "options"));
      return none();
    });
    add("addStage", [](TournamentManager& m, const Json& a) {
      return m.addStage(A(a, "name"), S(a, "mode"), A(a, "standingsConfig"), O(a, "options"), V(a, "disciplineIds"));
    });
    add("updateStage", [](TournamentManager& m, const Json& a) {
      m.updateStage(S(a, "stageId"), A(a, "patch"));
      return none();
    });
    add("updateStageAndGroups", [](TournamentManager& m, const Json& a) {
      std::optional<std::vector<std::string>> disciplineIds;
      if (!A(a, "disciplineIds").is_null()) disciplineIds = V(a, "disciplineIds");
      m.updateStageAndGroups(S(a, "stageId"), S(a, "mode"), A(a, "standingsConfig"), O(a, "options"),
                             B(a, "alsoGroups"), disciplineIds);
      return none();
    });
    add("updateOptionsForStage", [](TournamentManager& m, const Json& a) {
      m.updateOptionsForStage(S(a, "stageId"), A(a, "options"));
      return none();
    });
    add("startStages", [](TournamentManager& m, const Json& a) {
      StartStageFlags flags;
      flags.skipGroupCreation = B(a, "skipGroupCreation");
      flags.force = B(a, "force");
      m.startStages(V(a, "stageIds"), flags);
      return none();
    });
    add("addGroup", [](TournamentManager& m, const Json& a) {
      return m.addGroup(S(a, "disciplineId"), OS(a, "stageId"), A(a, "name"), O(a, "options"), S(a, "mode"));
    });
    add("removeGroup", [](TournamentManager& m, const Json& a) {
      m.removeGroup(S(a, "groupId"));
      return none();
    });
    add("newRound", [](TournamentManager& m, const Json& a) {
      m.newRound(S(a, "stageId"));
      return none();
    });
    add("removeLastRound", [](TournamentManager& m, const Json& a) {
      m.removeLastRound(S(a, "stageId"));
      return none();
    });
    add("createStageFromSeeds", [](TournamentManager& m, const Json& a) {
      return m.createStageFromSeeds(S(a, "disciplineId"), A(a, "name"), A(a, "standingsConfig"), A(a, "seeds"));
    });
    add("updateStandingsConfig", [](TournamentManager& m, const Json& a) {
      m.updateStandingsConfig(S(a, "stageId"), A(a, "standingsConfig"));
      return none();
    });
    add("resetDisciplineToCheckIn", [](TournamentManager& m, const Json& a) {
      m.resetDisciplineToCheckIn(S(a, "disciplineId"));
      return none();
    });
    add("forceStage", [](TournamentManager& m, const Json& a) {
      m.forceStage(S(a, "stageId"), B(a, "deleteFollowing"));
      return none();
    });
    add("finishDiscipline", [](TournamentManager& m, const Json& a) {
      m.finishDiscipline(S(a, "disciplineId"));
      return none();
    });
    add("resumeDiscipline", [](TournamentManager& m, const Json& a) {
      m.resumeDiscipline(S(a, "disciplineId"));
      return none();
    });
    add("deleteStage", [](TournamentManager& m, const Json& a) {
      m.deleteStage(S(a, "stageId"));
      return none();
    });
    // entries and pre-registrations
    add("addEntriesToDiscipline", [](TournamentManager& m, const Json& a) {
      m.addEntriesToDiscipline(A(a, "entries"), S(a, "disciplineId"), OS(a, "stageId"), OS(a, "groupId"));
      return none();
    });
    add("addPreRegistration", [](TournamentManager& m, const Json& a) {
      m.addPreRegistration(A(a, "entries"), S(a, "disciplineId"), A(a, "meta"));
      return none();
    });
    add("savePreRegistrationOrder", [](TournamentManager& m, const Json& a) {
      m.savePreRegistrationOrder(V(a, "entryIds"), S(a, "disciplineId"));
      return none();
    });
    add("replacePreRegistration", [](TournamentManager& m, const Json& a) {
      m.replacePreRegistration(S(a, "entryId"), A(a, "newEntries"), S(a, "disciplineId"), A(a, "meta"));
      return none();
    });
    add("saveCheckInOrder", [](TournamentManager& m, const Json& a) {
      m.saveCheckInOrder(V(a, "entryIds"), S(a, "disciplineId"));
      return none();
    });
    add("replaceEntryInDiscipline", [](TournamentManager& m, const Json& a) {
      m.replaceEntryInDiscipline(S(a, "disciplineId"), S(a, "oldEntryId"), A(a, "newEntry"));
      return none();
    });
    add("removeEntryFromDiscipline", [](TournamentManager& m, const Json& a) {
      m.removeEntryFromDiscipline(S(a, "entryId"), S(a, "disciplineId"));
      return none();
    });
    add("moveEntryToDiscipline", [](TournamentManager& m, const Json& a) {
      m.moveEntryToDiscipline(S(a, "entryId"), S(a, "disciplineId"));
      return none();
    });
    add("updateEntryBuckets", [](TournamentManager& m, const Json& a) {
      m.updateEntryBuckets(S(a, "entryId"), S(a, "disciplineId"), A(a, "bucketAssignments"));
      return none();
    });
    add("updatePreRegistrationBuckets", [](TournamentManager& m, const Json& a) {
      m.updatePreRegistrationBuckets(S(a, "entryId"), S(a, "disciplineId"), A(a, "bucketAssignments"));
      return none();
    });
    add("removePreRegistration", [](TournamentManager& m, const Json& a) {
      m.removePreRegistration(S(a, "entryId"), S(a, "disciplineId"));
      return none();
    });
    add("removeEntryFromTournament", [](TournamentManager& m, const Json& a) {
      m.removeEntryFromTournament(S(a, "entryId"));
      return none();
    });
    add("removeAllPreRegistrationsForEntry", [](TournamentManager& m, const Json& a) {
      m.removeAllPreRegistrationsForEntry(S(a, "entryId"));
      return none();
    });
    add("assignEntriesToGroup", [](TournamentManager& m, const Json& a) {
      m.assignEntriesToGroup(V(a, "entryIds"), S(a, "stageId"), S(a, "groupId"));
      return none();
    });
    add("markDisciplinesAsPaid", [](TournamentManager& m, const Json& a) {
      m.markDisciplinesAsPaid(S(a, "playerId"), A(a, "flags"));
      return none();
    });
    add("markParticipant", [](TournamentManager& m, const Json& a) {
      m.markParticipant(S(a, "entryId"), A(a, "color"), A(a, "isPublic"), A(a, "glow"));
      return none();
    });
    add("pauseEntry", [](TournamentManager& m, const Json& a) {
      m.pauseEntry(S(a, "entryId"), B(a, "removeFromCourts"));
      return none();
    });
    add("unpauseEntry", [](TournamentManager& m, const Json& a) {
      m.unpauseEntry(S(a, "entryId"));
      return none();
    });
    add("deactivateEntry", [](TournamentManager& m, const Json& a) {
      m.deactivateEntry(S(a, "entryId"), V(a, "disciplineIds"));
      return none();
    });
    add("reactivateEntry", [](TournamentManager& m, const Json& a) {
      m.reactivateEntry(S(a, "entryId"), V(a, "disciplineIds"));
      return none();
    });
    // matches
    add("proposeEncounterResult", [](TournamentManager& m, const Json& a) {
      m.proposeEncounterResult(S(a, "entryId"), S(a, "matchId"), I(a, "encounterIndex"), A(a, "sets"));
      return none();
    });
    add("saveMatchResult", [](TournamentManager& m, const Json& a) {
      Json confirmations = A(a, "confirmations");
      m.saveMatchResult(S(a, "matchId"), A(a, "encounters"), B(a, "adminConfirmation"),
                        confirmations.is_null() ? Json::array() : confirmations);
      return none();
    });
    add("saveLiveMatchResult", [](TournamentManager& m, const Json& a) {
      m.saveLiveMatchResult(S(a, "matchId"), A(a, "encounters"));
      return none();
    });
    add("resetMatch", [](TournamentManager& m, const Json& a) {
      m.resetMatch(S(a, "matchId"));
      return none();
    });
    add("pauseMatch", [](TournamentManager& m, const Json& a) {
      m.pauseMatch(S(a, "matchId"));
      return none();
    });
    add("resumeMatch", [](TournamentManager& m, const Json& a) {
      m.resumeMatch(S(a, "matchId"));
      return none();
    });
    add("announceMatch", [](TournamentManager& m, const Json& a) {
      m.announceMatch(S(a, "matchId"));
      return none();
    });
    add("announceAllMatches", [](TournamentManager& m, const Json&) {
      m.announceAllMatches();
      return none();
    });
    add("unannounceMatch", [](TournamentManager& m, const Json& a) {
      m.unannounceMatch(S(a, "matchId"));
      return none();
    });
    add("reannounce", [](TournamentManager& m, const Json& a) {
      m.reannounce(S(a, "entryId"), S(a, "matchId"));
      return none();
    });
    add("clearReannouncements", [](TournamentManager& m, const Json& a) {
      m.clearReannouncements(S(a, "entryId"), S(a, "matchId"));
      return none();
    });
    // courts
    add("addCourts", [](TournamentManager& m, const Json& a) { return m.addCourts(I(a, "count"), OI(a, "start")); });
    add("ensureCourts", [](TournamentManager& m, const Json& a) {
      m.ensureCourts(I(a, "count"));
      return none();
    });
    add("removeCourts", [](TournamentManager& m, const Json& a) {
      m.removeCourts(V(a, "courtIds"));
      return none();
    });
    add("saveCourts", [](TournamentManager& m, const Json& a) {
      m.saveCourts(A(a, "courts"));
      return none();
    });
    add("saveCourtAssignments", [](TournamentManager& m, const Json& a) {
      m.saveCourtAssignments(A(a, "assignments"));
      return none();
    });
    add("assignMatch", [](TournamentManager& m, const Json& a) {
      m.assignMatch(S(a, "matchId"), S(a, "courtId"));
      return none();
    });
    // unlocked
    add("getMeta", [](TournamentManager& m, const Json& a) { return m.getMeta(S(a, "sport")); });
    add("getSnapshot",
        [](TournamentManager& m, const Json& a) { return m.getSnapshot(S(a, "appVersion"), S(a, "sport")); });
    add("getDisciplineSummary", [](TournamentManager& m, const Json&) { return m.getDisciplineSummary(); });
    add("checkPrerequisitesForNextStage",
        [](TournamentManager& m, const Json& a) -> Json { return m.checkPrerequisitesForNextStage(S(a, "stageId")); });
    add("createTestRound",
        [](TournamentManager& m, const Json& a) { return m.createTestRound(S(a, "disciplineId"), A(a, "seed")); });
  }
};
const Registrar registrar;

}  // namespace

ManagerStoreRunner setManagerStoreRunner(ManagerStoreRunner r) {
  ManagerStoreRunner previous = std::move(runner());
  runner() = std::move(r);
  return previous;
}

Json runOnManagerStore(const Json& args, const ManagerStoreCommand& command) {
  if (!runner()) throw EngineError("The engine's stores are not available");
  return runner()(args, command);
}

ZEL_COMMAND("tournamentManager.buildDefaultStageOptions",
            [](const Json& args) -> Json { return buildDefaultStageOptions(A(args, "input")); });
ZEL_COMMAND("tournamentManager.notSetBucket", [](const Json& args) -> Json { return notSetBucket(S(args, "name")); });

}  // namespace zel
