// Bridge commands of the tournament manager: "tournamentManager.<operation>"
// with {"store": <handle>, "tournamentId": ..., "now"?, <the operation's
// arguments by name>}, each run on the engine instance of the store
// (bridge/store.hpp) by a TournamentManager of that tournament, plus the
// shared helpers "tournamentManager.buildDefaultStageOptions" {input} and
// "tournamentManager.notSetBucket" {name}.
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "bridge/command.hpp"
#include "bridge/registry.hpp"
#include "bridge/store.hpp"
#include "core/record.hpp"
#include "manager/tournament_manager.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"

namespace zel::bridge {

namespace {

// Result of the operations declared "void" in the table below. Each lambda has to return a Json,
// so after a manager call that yields nothing they hand back this default-constructed value.
Json noValue() { return Json(); }

// A whole-number argument as int (beyond its range: a RangeError).
int intOr(const Args& a, const char* name, int fallback) {
  // The argument stays in 64 bits until it has been checked. A value such as 3000000000 therefore
  // reaches checkRange unchanged; stored in an int at once, it would already be a different number
  // and could pass the test.
  const std::int64_t v = a.integer(name, fallback);
  limits::checkRange(name, v, INT_MIN, INT_MAX);
  // The cast loses nothing only because it comes after the check: by now v lies between INT_MIN
  // and INT_MAX. No narrower rule applies here, so a negative count or index such as -1 gets
  // through to the manager.
  return static_cast<int>(v);
}

// Keeps an argument that was left out apart from one given as 0: without the name the result is
// nullopt, while 0 gives an optional holding 0. Use it where the manager must see that difference,
// and intOr where a fixed fallback will do.
std::optional<int> optionalInt(const Args& a, const char* name) {
  if (!a.has(name)) return std::nullopt;
  // The 0 is there because intOr needs a fallback. It does not stand for an absent argument, which
  // has already returned above.
  return intOr(a, name, 0);
}

// Argument specs of the record nested under "options" in startStages, whose own spec string says
// only that it is a record. The text is parsed on the first call, and the same vector is returned
// by reference for the rest of the run.
const std::vector<ArgSpec>& startStageSpecs() {
  static const std::vector<ArgSpec> specs = parseArgSpecs("skipGroupCreation?: bool, force?: bool");
  return specs;
}

// Reads the tournament id from the raw argument record, because the spec strings of the operations
// do not list "tournamentId". The checks for presence and type are therefore made here. An empty
// text passes both of them.
std::string tournamentIdOf(const Json& args) {
  // A null pointer means that field found nothing under the name, so the pointer must be tested
  // before it is followed.
  const Json* id = field(args, "tournamentId");
  if (!id) throw EngineError("Missing argument: tournamentId");
  // Must come before get: for an id given as the number 7, say, the caller then receives an
  // EngineError that names the argument, and not the type error of the JSON library.
  if (!id->is_string()) throw EngineError("Argument must be a text: tournamentId");
  return id->get<std::string>();
}

// An operation of the manager of the store's tournament ("tournamentId").
CommandSpec operation(const std::string& name, std::string_view args, std::string result,
                      std::function<Json(TournamentManager&, const Args&)> run) {
  // Wraps a manager call as a command: the prefix turns "addStage" into
  // "tournamentManager.addStage". The outer lambda holds run by value, since it is stored in the
  // command table and outlives this function. The inner one only borrows run and the arguments, so
  // it has to be run before the outer call returns.
  return command("tournamentManager." + name, args, std::move(result), [run](const Args& a) -> Json {
    // Passes the whole record and not single arguments, since the store handle, like the
    // tournament id, is not named in an operation's own spec string. The Json that run returns
    // comes back through onStore as the result of the command.
    return onStore(a.all(), [&](PersistenceService& p) {
      // A new manager is built for each command and gone when it ends, so nothing kept in the
      // manager object lasts until the next command. State that must last has to go through the
      // PersistenceService. The tournament id is read in here too, so a bad id is reported only
      // once onStore has supplied the service.
      TournamentManager manager(tournamentIdOf(a.all()), p);
      return run(manager, a);
    });
  });
}

// The command table, built on the first call and then shared. The two helpers at the top use
// command directly, with their full names, and need neither store nor tournament id; the other
// entries go through operation, which adds the prefix and supplies the manager. A spec string and
// its lambda name the same arguments, so renaming one means changing both, and "?" marks an
// argument that may be left out.
const std::vector<CommandSpec>& managerCommands() {
  static const std::vector<CommandSpec> table = {
      command("tournamentManager.buildDefaultStageOptions", "input?: record", "StageOptions",
              [](const Args& a) -> Json { return buildDefaultStageOptions(a.value("input")); }),
      command("tournamentManager.notSetBucket", "name: text", "BucketItem",
              [](const Args& a) -> Json { return notSetBucket(a.text("name")); }),
      operation("createTournament", "sport: text, data?: record, options?: record", "Tournament",
                [](TournamentManager& m, const Args& a) -> Json {
                  return m.createTournament(a.text("sport"), a.optValue("data"), a.optValue("options"));
                }),
      operation("updateTournament", "patch?: record", "Tournament",
                [](TournamentManager& m, const Args& a) -> Json { return m.updateTournament(a.optValue("patch")); }),
      operation("prepareForCheckIn", "numberOfCourts?: int", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // A missing numberOfCourts arrives as 0, so the manager cannot tell it from a 0
                  // that was given.
                  m.prepareForCheckIn(intOr(a, "numberOfCourts", 0));
                  return noValue();
                }),
      operation("switchToPreRegistration", "", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // This call needs no arguments of its own, but the lambda still takes Args
                  // because operation accepts a single signature for run. The empty spec string
                  // does not free the caller from sending the store and the tournament id.
                  m.switchToPreRegistration();
                  return noValue();
                }),
      operation("switchToCheckIn", "", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.switchToCheckIn();
                  return noValue();
                }),
      operation("updateTournamentSettings", "options?: record", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.updateTournamentSettings(a.optValue("options"));
                  return noValue();
                }),
      operation("endTournament", "", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.endTournament();
                  return noValue();
                }),
      operation("resumeTournament", "", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.resumeTournament();
                  return noValue();
                }),
      operation("addDisciplineWithStage",
                "name?: text, shortName?: text, stageName?: text, entryType: text, mode: text, stageOptions?: record, "
                "standingsConfig?: record, extra?: record",
                "Discipline",
                [](TournamentManager& m, const Args& a) -> Json {
                  // The arguments are positional, and the three names come from the same accessor,
                  // as do entryType and mode. Swapping two of a kind still compiles and would only
                  // show up as wrong data, so keep the order of the manager's parameters.
                  return m.addDisciplineWithStage(a.value("name"), a.value("shortName"), a.value("stageName"),
                                                  a.text("entryType"), a.text("mode"), a.value("stageOptions"),
                                                  a.optValue("standingsConfig"), a.value("extra"));
                }),
      operation("addDiscipline", "name?: text, shortName?: text, entryType: text, extra?: record", "Discipline",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Takes none of the stage arguments: stageName, mode, stageOptions and
                  // standingsConfig belong to addDisciplineWithStage alone, and a caller who has
                  // them needs that command.
                  return m.addDiscipline(a.value("name"), a.value("shortName"), a.text("entryType"), a.value("extra"));
                }),
      operation("updateDiscipline", "disciplineId: text, patch?: record", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.updateDiscipline(a.text("disciplineId"), a.optValue("patch"));
                  return noValue();
                }),
      operation("deleteDiscipline", "disciplineId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.deleteDiscipline(a.text("disciplineId"));
                  return noValue();
                }),
      operation("updateOptionsForDiscipline", "disciplineId: text, options?: record", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.updateOptionsForDiscipline(a.text("disciplineId"), a.optValue("options"));
                  return noValue();
                }),
      operation("addStage", "name?: text, mode: text, standingsConfig?: record, options?: record, disciplineIds?: ids",
                "Stage",
                [](TournamentManager& m, const Args& a) -> Json {
                  // The discipline ids go straight on without a test for their presence, so an
                  // omitted list is not reported to the manager as such. The command
                  // updateStageAndGroups makes that distinction.
                  return m.addStage(a.value("name"), a.text("mode"), a.optValue("standingsConfig"), a.value("options"),
                                    a.ids("disciplineIds"));
                }),
      operation("updateStage", "stageId: text, patch?: record", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.updateStage(a.text("stageId"), a.optValue("patch"));
                  return noValue();
                }),
      operation("updateStageAndGroups",
                "stageId: text, mode: text, standingsConfig?: record, options?: record, alsoGroups?: bool, "
                "disciplineIds?: ids",
                "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Stays empty when the caller sends no disciplineIds, which lets the manager
                  // tell "not mentioned" from a list that was given. Sending [] yields an optional
                  // holding an empty list, and leaving the name out yields nullopt. Passing the
                  // ids directly would merge the two cases.
                  std::optional<std::vector<std::string>> disciplineIds;
                  if (a.has("disciplineIds")) disciplineIds = a.ids("disciplineIds");
                  m.updateStageAndGroups(a.text("stageId"), a.text("mode"), a.optValue("standingsConfig"),
                                         a.value("options"), a.flag("alsoGroups"), disciplineIds);
                  return noValue();
                }),
      operation("updateOptionsForStage", "stageId: text, options?: record", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.updateOptionsForStage(a.text("stageId"), a.optValue("options"));
                  return noValue();
                }),
      operation("startStages", "stageIds?: ids, options?: record", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Held in a named local so that the record lives at least as long as the Args
                  // built on it in the next statement.
                  const Json given = a.value("options");
                  // A second Args reads the nested record against its own specs, so
                  // skipGroupCreation and force are looked up inside "options" and not beside
                  // stageIds at the top level.
                  const Args options(given, startStageSpecs());
                  StartStageFlags flags;
                  flags.skipGroupCreation = options.flag("skipGroupCreation");
                  flags.force = options.flag("force");
                  // Two sources meet here: the stage ids come from the outer arguments, the flags
                  // from the nested record. Reading stageIds through options would look in the
                  // wrong record.
                  m.startStages(a.ids("stageIds"), flags);
                  return noValue();
                }),
      operation("addGroup", "disciplineId: text, stageId?: text, name?: text, options?: record, mode: text", "Group",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Discipline and mode are required, while the stage may be left out: optText
                  // then passes an empty optional, which is not the same as an empty text.
                  return m.addGroup(a.text("disciplineId"), a.optText("stageId"), a.value("name"), a.value("options"),
                                    a.text("mode"));
                }),
      operation("removeGroup", "groupId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.removeGroup(a.text("groupId"));
                  return noValue();
                }),
      operation("newRound", "stageId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.newRound(a.text("stageId"));
                  return noValue();
                }),
      operation("removeLastRound", "stageId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.removeLastRound(a.text("stageId"));
                  return noValue();
                }),
      operation("createStageFromSeeds", "disciplineId: text, name?: text, standingsConfig?: record, seeds?: list",
                "Stage",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Seeds are handed over as the list the caller sent, and nothing is sorted or
                  // counted here. The new stage is returned to the caller, as it is by addStage.
                  return m.createStageFromSeeds(a.text("disciplineId"), a.value("name"), a.optValue("standingsConfig"),
                                                a.optValue("seeds"));
                }),
      operation("updateStandingsConfig", "stageId: text, standingsConfig?: record", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.updateStandingsConfig(a.text("stageId"), a.optValue("standingsConfig"));
                  return noValue();
                }),
      operation("resetDisciplineToCheckIn", "disciplineId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.resetDisciplineToCheckIn(a.text("disciplineId"));
                  return noValue();
                }),
      operation("forceStage", "stageId: text, deleteFollowing?: bool", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.forceStage(a.text("stageId"), a.flag("deleteFollowing"));
                  return noValue();
                }),
      operation("finishDiscipline", "disciplineId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.finishDiscipline(a.text("disciplineId"));
                  return noValue();
                }),
      operation("resumeDiscipline", "disciplineId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.resumeDiscipline(a.text("disciplineId"));
                  return noValue();
                }),
      operation("deleteStage", "stageId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.deleteStage(a.text("stageId"));
                  return noValue();
                }),
      operation("addEntriesToDiscipline", "entries?: list, disciplineId: text, stageId?: text, groupId?: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Stage and group are independent optionals, and no rule ties them together at
                  // this level: a groupId without a stageId is passed on as it is. Both have the
                  // same type, so exchanging them would still compile.
                  m.addEntriesToDiscipline(a.optValue("entries"), a.text("disciplineId"), a.optText("stageId"),
                                           a.optText("groupId"));
                  return noValue();
                }),
      operation("addPreRegistration", "entries?: list, disciplineId: text, meta?: record", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.addPreRegistration(a.optValue("entries"), a.text("disciplineId"), a.optValue("meta"));
                  return noValue();
                }),
      operation("savePreRegistrationOrder", "entryIds?: ids, disciplineId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // The position of an id in the list carries the order to be saved, so nothing
                  // between the caller and the manager may sort the ids.
                  m.savePreRegistrationOrder(a.ids("entryIds"), a.text("disciplineId"));
                  return noValue();
                }),
      operation("replacePreRegistration", "entryId: text, newEntries?: list, disciplineId: text, meta?: record", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // One entry id is paired with a list of new entries, unlike
                  // replaceEntryInDiscipline, which takes a single newEntry record.
                  m.replacePreRegistration(a.text("entryId"), a.optValue("newEntries"), a.text("disciplineId"),
                                           a.optValue("meta"));
                  return noValue();
                }),
      operation("saveCheckInOrder", "entryIds?: ids, disciplineId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.saveCheckInOrder(a.ids("entryIds"), a.text("disciplineId"));
                  return noValue();
                }),
      operation("replaceEntryInDiscipline", "disciplineId: text, oldEntryId: text, newEntry?: record", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.replaceEntryInDiscipline(a.text("disciplineId"), a.text("oldEntryId"), a.optValue("newEntry"));
                  return noValue();
                }),
      operation("removeEntryFromDiscipline", "entryId: text, disciplineId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // The entry comes first and the discipline second, the reverse of
                  // replaceEntryInDiscipline. Both are plain texts, so the compiler does not
                  // notice a swap, and each id would be used as the other kind.
                  m.removeEntryFromDiscipline(a.text("entryId"), a.text("disciplineId"));
                  return noValue();
                }),
      operation("moveEntryToDiscipline", "entryId: text, disciplineId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.moveEntryToDiscipline(a.text("entryId"), a.text("disciplineId"));
                  return noValue();
                }),
      operation("updateEntryBuckets", "entryId: text, disciplineId: text, bucketAssignments?: list", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.updateEntryBuckets(a.text("entryId"), a.text("disciplineId"), a.optValue("bucketAssignments"));
                  return noValue();
                }),
      operation("updatePreRegistrationBuckets", "entryId: text, disciplineId: text, bucketAssignments?: list", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Has the same argument names and shapes as updateEntryBuckets, so the command
                  // name alone decides which of the two manager methods runs.
                  m.updatePreRegistrationBuckets(a.text("entryId"), a.text("disciplineId"),
                                                 a.optValue("bucketAssignments"));
                  return noValue();
                }),
      operation("removePreRegistration", "entryId: text, disciplineId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.removePreRegistration(a.text("entryId"), a.text("disciplineId"));
                  return noValue();
                }),
      operation("removeEntryFromTournament", "entryId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.removeEntryFromTournament(a.text("entryId"));
                  return noValue();
                }),
      operation("removeAllPreRegistrationsForEntry", "entryId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.removeAllPreRegistrationsForEntry(a.text("entryId"));
                  return noValue();
                }),
      operation("assignEntriesToGroup", "entryIds?: ids, stageId: text, groupId?: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // A missing groupId is passed as an empty optional, so the manager can tell "no
                  // group named" from a given id. The stage has to be named in either case.
                  m.assignEntriesToGroup(a.ids("entryIds"), a.text("stageId"), a.optText("groupId"));
                  return noValue();
                }),
      operation("markDisciplinesAsPaid", "playerId: text, flags?: list", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Here "flags" is a list argument and is read as a value; it has nothing to do
                  // with the accessor flag, which reads a single bool.
                  m.markDisciplinesAsPaid(a.text("playerId"), a.optValue("flags"));
                  return noValue();
                }),
      operation("markParticipant", "entryId: text, color?: text, isPublic?: bool, glow?: bool", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // The two bools are read with value and not with flag, as pauseEntry does, so
                  // the manager receives them as Json and itself settles what a missing isPublic
                  // or glow means. Switching to flag would take that decision away from it.
                  m.markParticipant(a.text("entryId"), a.value("color"), a.value("isPublic"), a.value("glow"));
                  return noValue();
                }),
      operation("pauseEntry", "entryId: text, removeFromCourts?: bool", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.pauseEntry(a.text("entryId"), a.flag("removeFromCourts"));
                  return noValue();
                }),
      operation("unpauseEntry", "entryId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.unpauseEntry(a.text("entryId"));
                  return noValue();
                }),
      operation("deactivateEntry", "entryId: text, disciplineIds?: ids", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.deactivateEntry(a.text("entryId"), a.ids("disciplineIds"));
                  return noValue();
                }),
      operation("reactivateEntry", "entryId: text, disciplineIds?: ids", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.reactivateEntry(a.text("entryId"), a.ids("disciplineIds"));
                  return noValue();
                }),
      operation("proposeEncounterResult", "entryId: text, matchId: text, encounterIndex?: int, sets?: list", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Without an encounterIndex the proposal goes to index 0. A number too large for
                  // int is refused while the arguments are being built, before the manager is
                  // called, but whether such an encounter exists is not tested here.
                  m.proposeEncounterResult(a.text("entryId"), a.text("matchId"), intOr(a, "encounterIndex", 0),
                                           a.optValue("sets"));
                  return noValue();
                }),
      operation(
          "saveMatchResult", "matchId: text, encounters?: list, adminConfirmation?: bool, confirmations?: list", "void",
          [](TournamentManager& m, const Args& a) -> Json {
            // Only this command carries adminConfirmation and confirmations; saveLiveMatchResult
            // takes just the match and its encounters.
            m.saveMatchResult(a.text("matchId"), a.optValue("encounters"), a.flag("adminConfirmation"),
                              a.value("confirmations"));
            return noValue();
          }),
      operation("saveLiveMatchResult", "matchId: text, encounters?: list", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.saveLiveMatchResult(a.text("matchId"), a.optValue("encounters"));
                  return noValue();
                }),
      operation("resetMatch", "matchId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.resetMatch(a.text("matchId"));
                  return noValue();
                }),
      operation("pauseMatch", "matchId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.pauseMatch(a.text("matchId"));
                  return noValue();
                }),
      operation("resumeMatch", "matchId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.resumeMatch(a.text("matchId"));
                  return noValue();
                }),
      operation("announceMatch", "matchId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.announceMatch(a.text("matchId"));
                  return noValue();
                }),
      operation("announceAllMatches", "", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.announceAllMatches();
                  return noValue();
                }),
      operation("unannounceMatch", "matchId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.unannounceMatch(a.text("matchId"));
                  return noValue();
                }),
      operation("reannounce", "entryId: text, matchId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Entry first, then match, and the same in clearReannouncements. Both are texts,
                  // so a swapped pair compiles.
                  m.reannounce(a.text("entryId"), a.text("matchId"));
                  return noValue();
                }),
      operation("clearReannouncements", "entryId: text, matchId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.clearReannouncements(a.text("entryId"), a.text("matchId"));
                  return noValue();
                }),
      operation("addCourts", "count?: int, start?: int", "Court[]",
                [](TournamentManager& m, const Args& a) -> Json {
                  // The two numbers treat absence differently: a missing count becomes 0, while a
                  // missing start stays empty. So {count: 3} calls addCourts(3, nullopt) and
                  // {count: 3, start: 0} calls addCourts(3, 0).
                  return m.addCourts(intOr(a, "count", 0), optionalInt(a, "start"));
                }),
      operation("ensureCourts", "count?: int", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  // A missing count is passed as 0 here as well. Unlike addCourts, this command
                  // returns no courts, so a caller who needs them has to get them in another way.
                  m.ensureCourts(intOr(a, "count", 0));
                  return noValue();
                }),
      operation("removeCourts", "courtIds?: ids", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.removeCourts(a.ids("courtIds"));
                  return noValue();
                }),
      operation("saveCourts", "courts?: list", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.saveCourts(a.optValue("courts"));
                  return noValue();
                }),
      operation("saveCourtAssignments", "assignments?: list", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.saveCourtAssignments(a.optValue("assignments"));
                  return noValue();
                }),
      operation("assignMatch", "matchId: text, courtId: text", "void",
                [](TournamentManager& m, const Args& a) -> Json {
                  m.assignMatch(a.text("matchId"), a.text("courtId"));
                  return noValue();
                }),
      operation("getMeta", "sport: text", "TournamentMeta",
                [](TournamentManager& m, const Args& a) -> Json { return m.getMeta(a.text("sport")); }),
      operation("getSnapshot", "appVersion: text, sport: text", "TournamentSnapshot",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Both texts are required, and the version goes before the sport; exchanged,
                  // they would still compile.
                  return m.getSnapshot(a.text("appVersion"), a.text("sport"));
                }),
      operation("getDisciplineSummary", "", "DisciplineSummary[]",
                [](TournamentManager& m, const Args& a) -> Json { return m.getDisciplineSummary(); }),
      operation("checkPrerequisitesForNextStage", "stageId: text", "boolean",
                [](TournamentManager& m, const Args& a) -> Json {
                  return m.checkPrerequisitesForNextStage(a.text("stageId"));
                }),
      operation("createTestRound", "disciplineId: text, seed?: record", "DrawRounds",
                [](TournamentManager& m, const Args& a) -> Json {
                  // Despite its name, seed is declared as a record and not as a number, so it is
                  // handed over as a value and does not go through intOr.
                  return m.createTestRound(a.text("disciplineId"), a.optValue("seed"));
                }),
  };
  return table;
}

}  // namespace

// Hands the specs to the registry in table order; the first call also builds the table. It has to
// run before a "tournamentManager." command is looked up in that registry. The specs are passed by
// reference from a static table, which stays in place until the program ends.
void addManagerCommands(Registry& registry) {
  for (const auto& spec : managerCommands()) registry.add(spec);
}

}  // namespace zel::bridge
