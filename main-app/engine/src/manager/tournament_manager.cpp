/*
 * Each public operation of a tournament opens a scope, checks its input, changes records through
 * the writer or a court, discipline or stage manager, and in many cases ends by assigning matches
 * to free courts. The scope is declared first and so destroyed last: the court assignment belongs
 * to the same transaction, and an exception anywhere in the operation takes its changes back.
 * Reading operations open a scope without a transaction name, which only logs the call. Entries
 * that lose their last use are cleaned up at the end of the operations that detach them.
 */
#include "manager/tournament_manager.hpp"

#include <algorithm>
#include <exception>
#include <set>

#include "core/entries.hpp"
#include "core/ids.hpp"
#include "core/record.hpp"
#include "core/record_hasher.hpp"
#include "core/transaction_names.hpp"
#include "manager/court_manager.hpp"
#include "manager/discipline_manager.hpp"
#include "manager/stage_manager.hpp"
#include "modes/mode.hpp"
#include "modes/poules.hpp"
#include "results/match_result.hpp"
#include "standings/qualification_seeder.hpp"
#include "standings/standings_store.hpp"
#include "util/core_error.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/log.hpp"

namespace zel {

namespace {

constexpr const char* kManagerLogger = "TournamentManager";

// One argument of a log line: texts as they are, lists of ids or of records
// as their ids in brackets, other objects and lists as "...".
std::string logArgument(const Json& value) {
  // Null is logged as "undefined", so an optional argument that was not given still shows its
  // place in the call.
  if (value.is_discarded() || value.is_null()) return "undefined";
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean() || value.is_number()) return value.dump();
  if (value.is_array()) {
    // The ids "a" and "b" give "[a, b]" and an empty list gives "[]". One item without a text id
    // turns the whole list into "...", so no partial list is logged.
    std::string out = "[";
    bool first = true;
    for (const auto& item : value) {
      std::string id;
      if (item.is_string())
        id = item.get<std::string>();
      else if (item.is_object() && item.contains("_id") && item["_id"].is_string())
        id = item["_id"].get<std::string>();
      else
        return "...";
      if (!first) out += ", ";
      out += id;
      first = false;
    }
    return out + "]";
  }
  return "...";
}

Json optionalText(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

Json idListOf(const std::vector<std::string>& ids) { return toJsonList(ids); }

bool listContains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void pushUniqueValue(std::vector<std::string>& list, const std::string& value) {
  // Empty ids are dropped here, so callers can pass the result of str() for a field that may be
  // missing. The list keeps the order of first appearance.
  if (!value.empty() && !listContains(list, value)) list.push_back(value);
}

// The record's options with the given ones laid over them.
Json laidOver(const Json& record, const Json& options) {
  // Works on a copy: the record itself is not changed. Options {pointsForWin: 2, byeRating: false}
  // with {pointsForWin: 3} laid over them give {pointsForWin: 3, byeRating: false}.
  Json merged = field(record, "options") && record["options"].is_object() ? record["options"] : Json::object();
  if (options.is_object()) mergeInto(merged, options);
  return merged;
}

Json defaultTournamentOptions() {
  Json o = Json::object();
  o["brasquelAppEnabled"] = false;
  o["appCheckInAllowed"] = false;
  o["disableSingleDisciplineCheckInMode"] = false;
  o["shareOnResultPage"] = false;
  o["multiDisciplineTournament"] = false;
  o["matchAnnouncement"] = "automatic";
  o["activeMatchSize"] = "normal";
  o["longMatchIndicatorEnabled"] = true;
  o["longMatchIndicatorThreshold"] = 0;
  o["preRegistration"] = false;
  o["preRegistrationPublicWaitlist"] = false;
  return o;
}

const char* const kSeriesFormat = "ravk-challenger";

}  // namespace

// ---- shared helpers -----------------------------------------------------------

Json buildDefaultStageOptions(const Json& input) {
  // Input that is not a record counts as empty and gives the full set of defaults.
  const Json in = input.is_object() ? input : Json::object();
  // Null counts as not given and takes the fallback, while false and 0 are values and stay. That
  // is why the test is on null and not on truth.
  auto pick = [&](const char* name, Json fallback) -> Json {
    const Json* f = field(in, name);
    return f && !f->is_null() && !f->is_discarded() ? *f : fallback;
  };
  Json o = Json::object();
  o["pointsForWin"] = pick("pointsForWin", 2);
  o["pointsForDraw"] = pick("pointsForDraw", 1);
  o["courtsPerMatch"] = pick("courtsPerMatch", 1);
  o["maxLostMatches"] = pick("maxLostMatches", 3);
  o["byeRating"] = pick("byeRating", false);
  o["useCloseMatchRating"] = pick("useCloseMatchRating", false);
  o["closeMatchDifference"] = pick("closeMatchDifference", 1);
  o["closeMatchPointsWin"] = pick("closeMatchPointsWin", 2);
  o["closeMatchPointsLoose"] = pick("closeMatchPointsLoose", 1);
  o["numPlayersPerTeam"] = pick("numPlayersPerTeam", 1);
  o["hasMatchConfiguration"] = pick("hasMatchConfiguration", false);
  // The match configuration is filled from the same flat input as the stage options. An input of
  // {numSets: 3} leaves the stage fields at their defaults and gives one configuration named
  // "Default" with 3 sets and 7 points.
  Json configuration = Json::object();
  configuration["name"] = pick("name", "Default");
  configuration["draw"] = pick("draw", false);
  configuration["numPoints"] = pick("numPoints", 7);
  configuration["numSets"] = pick("numSets", 1);
  configuration["twoAhead"] = pick("twoAhead", false);
  configuration["quickEntry"] = pick("quickEntry", false);
  o["matchConfigurations"] = Json::array({configuration});
  o["eliminationThirdPlace"] = pick("eliminationThirdPlace", true);
  o["preventByes"] = pick("preventByes", false);
  o["preDrawMatches"] = pick("preDrawMatches", false);
  o["pairingStyle"] = pick("pairingStyle", "monrad");
  o["randomizeEntries"] = pick("randomizeEntries", true);
  // These two have no default: when they are missing or null the option is left out, so a reader
  // can tell that nobody set it.
  if (const Json* f = field(in, "numRoundsPlanned"); f && !f->is_null()) o["numRoundsPlanned"] = *f;
  if (const Json* f = field(in, "bucketCategories"); f && !f->is_null()) o["bucketCategories"] = *f;
  // Checked after filling, so the limits see the complete options that will be used, defaults
  // included.
  limits::checkStageOptions(o);
  return o;
}

Json notSetBucket(const std::string& name) {
  Json b = Json::object();
  b["bucketId"] = nullptr;
  b["name"] = name;
  b["code"] = "\u2013";
  b["color"] = "muted";
  return b;
}

// ---- construction and plumbing ---------------------------------------------------

TournamentManager::TournamentManager(std::string tournamentId, PersistenceService& persistence, const Clock* localClock,
                                     std::shared_ptr<RandomSource> random)
    : tournamentId_(std::move(tournamentId)),
      p_(persistence),
      localClock_(localClock ? *localClock : SystemClock::instance()),
      random_(random ? std::move(random) : std::make_shared<CryptoRandomSource>()),
      services_{persistence.store(),
                persistence.reader,
                persistence.writer,
                persistence.changeHandler.clock(),
                *random_,
                {},
                {},
                {}} {
  // The hooks capture `this`, so the manager must stay at its address for as long as services_ is
  // used. services_ also refers to *random_ while it is being built, so random_ must be declared
  // before it. The log hook stays empty here, which makes managerLog write to the engine log.
  services_.recomputeStandings = [this](const std::string& groupId) {
    standings::StandingsCalculator::recalculateGroup(p_.reader, p_.writer, groupId);
  };
  // A group that seeds itself on start takes its first round from its own
  // standings through the qualification seeder, as a next stage would.
  services_.seedGroup = [this](const std::string& groupId, const Json& transition) {
    // The seeder works on a stage, so the group is read first to find which one it belongs to. It
    // shares random_ with the managers, so seeding and drawing take their numbers from one source.
    Json group = p_.reader.groupById(groupId);
    return standings::QualificationSeeder(p_.reader, str(group, "stageId"), random_).getSeed(transition);
  };
}

void TournamentManager::logInfo(const std::string& message) const { zel::log("info", kManagerLogger, message); }
void TournamentManager::logDebug(const std::string& message) const { zel::log("debug", kManagerLogger, message); }
void TournamentManager::logWarn(const std::string& message) const { zel::log("warn", kManagerLogger, message); }

// The number of exceptions in flight is kept at construction. The destructor compares against it,
// so a scope opened while another exception is already unwinding is not mistaken for a failed one.
TournamentManager::Scope::Scope(PersistenceService& p, const char* transaction)
    : p_(p), uncaught_(std::uncaught_exceptions()) {
  // Without a name there is no checkpoint, and the destructor then has nothing to commit or roll
  // back.
  if (!transaction) return;
  // Every name has a text in the pages' transaction timeline.
  if (!isTransactionName(transaction)) throw EngineError(std::string("Unknown transaction name: ") + transaction);
  // The mark and the checkpoint are both taken before the transaction is prepared, so a rollback
  // returns to the point before this operation left anything behind.
  batch_ = p_.changeHandler.mark();
  checkpoint_.emplace(p_.store());
  p_.prepareTransaction(transaction);
}

// Runs on normal exits and early returns as well as on exceptions, so an operation that returns
// early still commits what it has done. An exception caught inside the operation no longer counts
// here and does not cause a rollback.
TournamentManager::Scope::~Scope() {
  if (!checkpoint_) return;
  if (std::uncaught_exceptions() > uncaught_) {
    // Pending changes and store have to go back together. With only one of them undone, the change
    // log would describe a state the store does not have.
    p_.changeHandler.rollbackTo(batch_);
    checkpoint_->rollback();
  } else {
    checkpoint_->commit();
  }
}

std::unique_ptr<TournamentManager::Scope> TournamentManager::begin(const char* logName, const char* transaction,
                                                                   std::initializer_list<Json> args) {
  // Builds a line such as "addCourts(4, undefined)". It is logged before the scope exists, so a
  // call that fails later, or whose transaction name is refused, can still be found in the log.
  std::string line = std::string(logName) + "(";
  bool first = true;
  for (const Json& a : args) {
    if (!first) line += ", ";
    line += logArgument(a);
    first = false;
  }
  logInfo(line + ")");
  return std::make_unique<Scope>(p_, transaction);
}

// Called as the last step by operations that may free a court or make a match playable. It opens
// no scope of its own, so its changes join the transaction of the caller.
void TournamentManager::assignCourts() { CourtManager(services_).assignMatches(tournamentId_); }

// The configuration found is dropped; the lookup is made for its check of the id.
void TournamentManager::checkMode(const std::string& mode) const { modes::lookupModeConfig(mode); }

void TournamentManager::checkEntryType(const std::string& entryType) const {
  // Fails with "Unreachable case: ..." for a type outside the five.
  Json probe = Json::object();
  // The probe's own type does not matter, as the answer whether it fits is ignored. Only the
  // exception for an unknown entry type counts.
  probe["type"] = "player";
  entryFitsEntryType(probe, entryType);
}

// Checks in three steps: the shape of each entry, then the teams, then the fit with the
// discipline. The shape comes first because the later steps read fields of the records. An empty
// list passes without a fit check, so callers that need at least one entry must test for that
// themselves.
void TournamentManager::checkEntriesFor(const Json& entries, const Json& discipline) const {
  if (!entries.is_array()) throw EngineError("Entries must be a list");
  for (const auto& e : entries)
    if (!e.is_object() || !field(e, "_id") || !e["_id"].is_string()) throw EngineError("Entries must be records");
  p_.writer.checkTeams(entries);
  if (entries.empty()) return;
  std::string entryType = str(discipline, "entryType");
  // One fitting entry is enough. A list that holds a team together with its players passes for an
  // entry type that only the team fits.
  for (const auto& e : entries)
    if (entryFitsEntryType(e, entryType)) return;
  throw EngineError("None of the entries fits the entry type (" + entryType + ") of discipline " +
                    str(discipline, "_id"));
}

// Relations of the entry or holding it as a member.
Json TournamentManager::relationsHolding(const std::string& entryId) const {
  Json out = Json::array();
  for (const auto& r : p_.reader.assignmentsByEntryIds(tournamentId_, {entryId})) out.push_back(r);
  return out;
}

Json TournamentManager::preRegistrationHolding(const std::string& entryId, const std::string& disciplineId) const {
  // A registration under the entry's own id wins. Only without one is a registration looked for
  // that holds the entry as a player, for example the one of its team.
  Json own = p_.reader.preRegistrationByEntryIdAndDiscipline(entryId, disciplineId);
  if (own.is_object()) return own;
  for (const auto& pr : p_.reader.preRegistrationsByPlayerId(tournamentId_, entryId))
    if (str(pr, "disciplineId") == disciplineId) return pr;
  return Json();
}

// An entry is still in use while a relation or a pre-registration names it directly, or while a
// stored team lists it as a player. The scan over the stored entries comes last because the two
// counts before it can often settle the answer without it.
bool TournamentManager::isOrphaned(const std::string& entryId) const {
  const auto& store = p_.store();
  if (store.entryRelations.count("entryId", entryId) > 0) return false;
  if (store.preRegistrations.count("entryId", entryId) > 0) return false;
  for (const Json* e : store.entries.all())
    if (str(*e, "type") == "team" && listHas(*e, "players", entryId)) return false;
  return true;
}

// Can be called for any id: an entry that is gone or still in use is left alone. Operations call
// it after they have removed relations or registrations, since before that the entry would still
// count as used.
void TournamentManager::removeWhenOrphaned(const std::string& entryId) {
  const Json* entry = p_.store().entries.get(entryId);
  if (!entry || !isOrphaned(entryId)) return;
  // Copied, because the pointer refers to the stored entry that is about to be removed, and its
  // type and players are needed afterwards.
  Json record = *entry;
  logDebug("Remove orphaned entry: " + entryId);
  try {
    p_.writer.checkIds({{"entryId", entryId}});
    p_.writer.removeEntry(entryId);
  } catch (const std::exception&) {
    logWarn("Failed to remove orphaned entry: " + entryId);
    return;
  }
  // The members are tested only after the team is gone, since the team itself would count as their
  // use. For a team of A and B, where B also plays singles, A is removed and B stays. Each level
  // of the recursion has removed one entry, so it comes to an end.
  if (str(record, "type") == "team")
    for (const auto& member : strings(record, "players"))
      if (!member.empty()) removeWhenOrphaned(member);
}

Json TournamentManager::disciplineSummaries() const {
  Json out = Json::array();
  for (const auto& d : p_.reader.disciplinesByTournament(tournamentId_)) {
    Json s = Json::object();
    s["_id"] = d["_id"];
    if (const Json* f = field(d, "shortName")) s["shortName"] = *f;
    if (const Json* f = field(d, "name")) s["name"] = *f;
    // One item per stage in stage order, with null for a stage without a mode, so a position in
    // the list always matches the same stage.
    Json modesList = Json::array();
    for (const auto& st : p_.reader.stagesByDiscipline(str(d, "_id")))
      modesList.push_back(field(st, "tournamentMode") ? st["tournamentMode"] : Json());
    s["modes"] = modesList;
    if (const Json* f = field(d, "entryType")) s["entryType"] = *f;
    if (const Json* f = field(d, "seriesFormat")) s["seriesFormat"] = *f;
    out.push_back(s);
  }
  return out;
}

// ---- tournament -------------------------------------------------------------------------

Json TournamentManager::createTournament(const std::string& sport, const Json& data, const Json& options) {
  auto scope = begin("createTournament", "CREATE_TOURNAMENT", {sport, data, options});
  if (!data.is_null() && !data.is_object()) throw EngineError("Tournament data must be a record");
  if (!options.is_null() && !options.is_object()) throw EngineError("Tournament options must be a record");
  const Json in = data.is_object() ? data : Json::object();
  // Start, end, creation and update times share this one reading of the local clock, so a new
  // tournament has equal values in the fields the data does not replace.
  std::string now = isoTime(localClock_.now());
  Json t = Json::object();
  t["_id"] = tournamentId_;
  if (const Json* f = field(in, "code")) t["code"] = *f;
  t["sport"] = sport;
  t["name"] = "";
  t["description"] = "";
  t["startTime"] = now;
  t["endTime"] = now;
  t["entryFee"] = false;
  t["numTablesPlanned"] = 1;
  t["options"] = defaultTournamentOptions();
  t["adminIds"] = Json::array();
  t["state"] = "planned";
  t["createdAt"] = now;
  t["updatedAt"] = now;
  // The data replaces the defaults set above, field by field. The id and the sport come from the
  // manager and the argument and cannot be replaced this way; options are skipped because they are
  // merged below instead of being swapped whole.
  for (auto it = in.begin(); it != in.end(); ++it) {
    if (it.key() == "_id" || it.key() == "sport" || it.key() == "options") continue;
    t[it.key()] = it.value();
  }
  // Applied after the data was copied in, so a given 0 or -3 also ends up as 1.
  if (integer(t, "numTablesPlanned", 0) <= 0) t["numTablesPlanned"] = 1;
  // Three layers, the later one winning: the defaults, the options inside the data, then the
  // options argument. With preRegistration true in the data and false in the argument the result
  // is false.
  if (const Json* o = field(in, "options"); o && o->is_object()) mergeInto(t["options"], *o);
  if (options.is_object()) mergeInto(t["options"], options);
  // Starting from nothing cannot be taken back in the pending batch: the
  // record must be one the log can hold (it sits in its ADD_TOURNAMENT
  // change) before the store is cleared.
  checkDepth(t, kStoredChangeDepth + 1);
  p_.init();
  return p_.writer.addTournament(t);
}

Json TournamentManager::updateTournament(const Json& patch) {
  auto scope = begin("updateTournament", "UPDATE_TOURNAMENT", {patch});
  if (!patch.is_object()) throw EngineError("Tournament patch must be a record");
  return p_.writer.updateTournament(tournamentId_, patch);
}

void TournamentManager::prepareForCheckIn(int numberOfCourts) {
  auto scope = begin("prepareForCheckIn", "PREPARE_FOR_CHECK_IN", {numberOfCourts});
  Json t = p_.reader.tournamentById(tournamentId_);
  // Zero or a negative number means that the courts are left as they are. For a positive number
  // the limit is checked before the state is written.
  if (numberOfCourts > 0) limits::checkCourtCount(0, numberOfCourts);
  // The preRegistration option decides where the tournament goes: with it the state becomes
  // "pre-registration", otherwise "check-in". switchToCheckIn and switchToPreRegistration move
  // between the two later.
  bool pre = field(t, "options") && flag(t["options"], "preRegistration");
  p_.writer.updateTournament(tournamentId_, Json{{"state", pre ? "pre-registration" : "check-in"}});
  if (numberOfCourts > 0) CourtManager(services_).ensureCourts(tournamentId_, numberOfCourts);
}

void TournamentManager::switchToPreRegistration() {
  auto scope = begin("switchToPreRegistration", "SWITCH_TO_PRE_REGISTRATION", {});
  Json t = p_.reader.tournamentById(tournamentId_);
  // Only a tournament in check-in goes back. In another state, such as "running", the call changes
  // nothing and reports no error.
  if (str(t, "state") == "check-in") p_.writer.updateTournament(tournamentId_, Json{{"state", "pre-registration"}});
}

void TournamentManager::switchToCheckIn() {
  auto scope = begin("switchToCheckIn", "SWITCH_TO_CHECK_IN", {});
  Json t = p_.reader.tournamentById(tournamentId_);
  // The counterpart of switchToPreRegistration, with the same rule: a state other than
  // "pre-registration" is left alone without an error.
  if (str(t, "state") == "pre-registration") p_.writer.updateTournament(tournamentId_, Json{{"state", "check-in"}});
}

void TournamentManager::updateTournamentSettings(const Json& options) {
  auto scope = begin("updateTournamentSettings", "UPDATE_TOURNAMENT_SETTINGS", {options});
  if (!options.is_object()) throw EngineError("Tournament options must be a record");
  p_.writer.updateTournamentOptions(tournamentId_, options);
}

void TournamentManager::endTournament() {
  auto scope = begin("endTournament", "END_TOURNAMENT", {});
  Json t = p_.reader.tournamentById(tournamentId_);
  // A second call does nothing, so the disciplines are not ended twice.
  if (str(t, "state") == "finished") return;
  for (const auto& d : p_.reader.disciplinesByTournament(tournamentId_))
    DisciplineManager(services_, tournamentId_, str(d, "_id")).endTournament();
  p_.writer.updateTournament(tournamentId_, Json{{"state", "finished"}});
}

void TournamentManager::resumeTournament() {
  auto scope = begin("resumeTournament", "RESUME_TOURNAMENT", {});
  Json t = p_.reader.tournamentById(tournamentId_);
  // Unlike ending, which ignores a repeated call, resuming a tournament that is not finished is an
  // error.
  if (str(t, "state") != "finished") throw EngineError("Cannot Resume: Tournament is not finished");
  for (const auto& d : p_.reader.disciplinesByTournament(tournamentId_))
    DisciplineManager(services_, tournamentId_, str(d, "_id")).resumeTournament();
  // Written before the courts are filled, so the assignment sees a running tournament with resumed
  // disciplines.
  p_.writer.updateTournament(tournamentId_, Json{{"state", "running"}});
  assignCourts();
}

// ---- disciplines and stages ----------------------------------------------------------------

Json TournamentManager::addDisciplineWithStage(const Json& name, const Json& shortName, const Json& stageName,
                                               const std::string& entryType, const std::string& mode,
                                               const Json& stageOptions, const Json& standingsConfig,
                                               const Json& extra) {
  auto scope = begin("addDisciplineWithStage", "ADD_DISCIPLINE_WITH_STAGE",
                     {name, shortName, stageName, entryType, mode, stageOptions, standingsConfig, extra});
  // The result is not used; the read makes the call fail for an unknown tournament before anything
  // is written.
  p_.reader.tournamentById(tournamentId_);
  checkEntryType(entryType);
  checkMode(mode);
  limits::checkStageOptions(stageOptions);
  Json fields = Json::object();
  fields["name"] = name;
  fields["shortName"] = shortName;
  fields["entryType"] = entryType;
  // Laid over last, so a name or short name in `extra` wins over the argument.
  if (extra.is_object()) mergeInto(fields, extra);
  Json discipline = p_.writer.addDiscipline(tournamentId_, fields);
  Json stage = Json::object();
  stage["name"] = stageName;
  stage["options"] = stageOptions.is_object() ? stageOptions : Json::object();
  stage["tournamentMode"] = mode;
  stage["standingsConfig"] = standingsConfig;
  // The discipline has to be written first, because the stage is linked to it by the id in the
  // record addDiscipline gives back.
  p_.writer.addStage(tournamentId_, {str(discipline, "_id")}, stage);
  return discipline;
}

Json TournamentManager::addDiscipline(const Json& name, const Json& shortName, const std::string& entryType,
                                      const Json& extra) {
  auto scope = begin("addDiscipline", "ADD_DISCIPLINE", {name, shortName, entryType, extra});
  p_.reader.tournamentById(tournamentId_);
  checkEntryType(entryType);
  Json fields = Json::object();
  fields["name"] = name;
  fields["shortName"] = shortName;
  fields["entryType"] = entryType;
  if (extra.is_object()) mergeInto(fields, extra);
  return p_.writer.addDiscipline(tournamentId_, fields);
}

void TournamentManager::updateDiscipline(const std::string& disciplineId, const Json& patch) {
  auto scope = begin("updateDiscipline", "UPDATE_DISCIPLINE", {disciplineId, patch});
  if (!patch.is_object()) throw EngineError("Discipline patch must be a record");
  p_.reader.disciplineById(disciplineId);
  // A patch that leaves the entry type out needs no check, as the stored type stays.
  if (const Json* type = field(patch, "entryType"); type && type->is_string()) checkEntryType(type->get<std::string>());
  p_.writer.updateDiscipline(disciplineId, patch);
}

void TournamentManager::deleteDiscipline(const std::string& disciplineId) {
  auto scope = begin("deleteDiscipline", "DELETE_DISCIPLINE", {disciplineId});
  p_.reader.disciplineById(disciplineId);
  // Collected before the deletion, since afterwards no relation leads from the discipline to its
  // entries. Deactivated entries are included so that they are cleaned up as well.
  std::vector<std::string> entryIds =
      stringsOf(p_.reader.entryIdsByDiscipline(disciplineId, Json{{"includeDeactivated", true}}));
  DisciplineManager(services_, tournamentId_, disciplineId).deleteDiscipline();
  // An entry that also plays in another discipline still has a relation there and stays stored.
  for (const auto& id : entryIds) removeWhenOrphaned(id);
}

void TournamentManager::updateOptionsForDiscipline(const std::string& disciplineId, const Json& options) {
  auto scope = begin("updateOptionsForDiscipline", "UPDATE_DISCIPLINE_OPTIONS", {disciplineId, options});
  if (!options.is_object()) throw EngineError("Options must be a record");
  limits::checkStageOptions(options);
  p_.reader.disciplineById(disciplineId);
  // The options go to the groups that exist now and not to the stage records. A group's own
  // options win over the stage's, so the change takes effect at once, while fields that are not
  // given keep their value in each group.
  for (const auto& stage : p_.reader.stagesByDiscipline(disciplineId))
    for (const auto& group : p_.reader.groupsByStage(str(stage, "_id")))
      p_.writer.updateGroup(str(group, "_id"), Json{{"options", laidOver(group, options)}});
  assignCourts();
}

Json TournamentManager::addStage(const Json& name, const std::string& mode, const Json& standingsConfig,
                                 const Json& options, const std::vector<std::string>& disciplineIds) {
  auto scope = begin("addStage", "ADD_STAGE", {name, mode, standingsConfig, options, idListOf(disciplineIds)});
  checkMode(mode);
  limits::checkStageOptions(options);
  if (disciplineIds.empty()) throw EngineError("A stage needs at least one discipline");
  // Each id is read before the stage is written, so one unknown discipline stops the call.
  for (const auto& d : disciplineIds) p_.reader.disciplineById(d);
  Json fields = Json::object();
  fields["name"] = name;
  fields["options"] = options.is_object() ? options : Json::object();
  fields["tournamentMode"] = mode;
  fields["standingsConfig"] = standingsConfig;
  return p_.writer.addStage(tournamentId_, disciplineIds, fields);
}

void TournamentManager::updateStage(const std::string& stageId, const Json& patch) {
  auto scope = begin("updateStage", "UPDATE_STAGE", {stageId, patch});
  if (!patch.is_object()) throw EngineError("Stage patch must be a record");
  p_.reader.stageById(stageId);
  // Mode and options are checked only when the patch has them. The patch reaches the stage record
  // alone: a group with its own mode or options keeps using those, which is what
  // updateStageAndGroups is for.
  if (const Json* m = field(patch, "tournamentMode"); m && m->is_string()) checkMode(m->get<std::string>());
  if (const Json* o = field(patch, "options")) limits::checkStageOptions(*o);
  p_.writer.updateStage(stageId, patch);
}

void TournamentManager::updateStageAndGroups(const std::string& stageId, const std::string& mode,
                                             const Json& standingsConfig, const Json& options, bool alsoGroups,
                                             const std::optional<std::vector<std::string>>& disciplineIds) {
  auto scope =
      begin("updateStageAndGroups", "UPDATE_STAGE_AND_GROUPS",
            {stageId, mode, standingsConfig, options, alsoGroups, disciplineIds ? idListOf(*disciplineIds) : Json()});
  p_.reader.stageById(stageId);
  checkMode(mode);
  limits::checkStageOptions(options);
  // No list means that the disciplines stay as they are. An empty list is refused, since the stage
  // would then belong to none.
  if (disciplineIds) {
    if (disciplineIds->empty()) throw EngineError("A stage needs at least one discipline");
    for (const auto& d : *disciplineIds) p_.reader.disciplineById(d);
  }
  Json stagePatch = Json::object();
  stagePatch["options"] = options.is_object() ? options : Json::object();
  stagePatch["tournamentMode"] = mode;
  stagePatch["standingsConfig"] = standingsConfig;
  if (disciplineIds) stagePatch["disciplineIds"] = idListOf(*disciplineIds);
  p_.writer.updateStage(stageId, stagePatch);
  // The groups get the stage's new options as a whole, so their earlier differences are lost.
  // updateOptionsForStage, in contrast, lays the given options over what each group has.
  if (alsoGroups) {
    for (const auto& group : p_.reader.groupsByStage(stageId)) {
      Json groupPatch = Json::object();
      groupPatch["options"] = stagePatch["options"];
      groupPatch["tournamentMode"] = mode;
      if (disciplineIds) groupPatch["disciplineIds"] = idListOf(*disciplineIds);
      p_.writer.updateGroup(str(group, "_id"), groupPatch);
    }
  }
  assignCourts();
}

void TournamentManager::updateOptionsForStage(const std::string& stageId, const Json& options) {
  auto scope = begin("updateOptionsForStage", "UPDATE_STAGE_OPTIONS", {stageId, options});
  if (!options.is_object()) throw EngineError("Options must be a record");
  limits::checkStageOptions(options);
  p_.reader.stageById(stageId);
  // As in updateOptionsForDiscipline, only the groups change; the options in the stage record
  // stay.
  for (const auto& group : p_.reader.groupsByStage(stageId))
    p_.writer.updateGroup(str(group, "_id"), Json{{"options", laidOver(group, options)}});
  assignCourts();
}

// Opens no scope and assigns no matches: startStages and forceStage call it inside their own scope
// and fill the courts once at the end. The order matters: the stages running in the same
// disciplines are ended first, then this one is started, then the courts are handed over.
void TournamentManager::startStage(const std::string& stageId, StartStageFlags flags) {
  p_.reader.tournamentById(tournamentId_);
  Json stage = p_.reader.stageById(stageId);
  // A running stage counts as started: nothing is taken off the courts again.
  if (str(stage, "state") == "running") return;
  std::vector<std::string> disciplineIds = strings(stage, "disciplineIds");
  for (const auto& d : disciplineIds) DisciplineManager(services_, tournamentId_, d).endRunningStage(stageId);
  Json started = StageManager(services_, stageId).start(flags.skipGroupCreation, flags.force);
  // Takes the disciplines' matches off the courts, then gives the courts the stage's groups.
  CourtManager(services_).moveCourtsToStage(stageId);
  std::string state = str(started, "state");
  if (state.empty()) state = str(p_.reader.stageById(stageId), "state");
  // Waiting for its groups counts as started too, so the tournament becomes "running" with the
  // first stage in "group-creation". The state is written only when it differs, which avoids an
  // empty change.
  if ((state == "running" || state == "group-creation") &&
      str(p_.reader.tournamentById(tournamentId_), "state") != "running")
    p_.writer.updateTournament(tournamentId_, Json{{"state", "running"}});
}

void TournamentManager::startStages(const std::vector<std::string>& stageIds, StartStageFlags flags) {
  Json flagsJson = Json::object();
  flagsJson["skipGroupCreation"] = flags.skipGroupCreation;
  flagsJson["force"] = flags.force;
  auto scope = begin("startStages", "START_STAGES", {idListOf(stageIds), flagsJson});
  p_.reader.tournamentById(tournamentId_);
  // A first pass over the ids makes an unknown stage fail before another one has been started.
  for (const auto& id : stageIds) p_.reader.stageById(id);
  for (const auto& id : stageIds) startStage(id, flags);
  assignCourts();
}

Json TournamentManager::addGroup(const std::string& disciplineId, const std::optional<std::string>& stageId,
                                 const Json& name, const Json& options, const std::string& mode) {
  auto scope = begin("addGroup", "ADD_GROUP", {disciplineId, optionalText(stageId), name, options, mode});
  checkMode(mode);
  limits::checkStageOptions(options);
  std::string target;
  if (stageId) {
    if (p_.reader.stageOrNullById(*stageId).is_null()) throw EngineError("Stage not found");
    target = *stageId;
  } else {
    // Without a stage id the group goes to the first stage listed for the discipline; a discipline
    // without stages is an error.
    Json stages = p_.reader.stagesByDiscipline(disciplineId);
    if (stages.empty()) throw EngineError("Stage not found");
    target = str(stages[0], "_id");
  }
  return StageManager(services_, target).addGroup(name, options.is_object() ? options : Json::object(), mode);
}

void TournamentManager::removeGroup(const std::string& groupId) {
  auto scope = begin("removeGroup", "REMOVE_GROUP", {groupId});
  Json group = p_.reader.groupById(groupId);
  std::string stageId = str(group, "stageId");
  Json stage = p_.reader.stageById(stageId);
  StageManager(services_, stageId).removeGroup(groupId);
  std::string mode = str(stage, "tournamentMode");
  // Only poule modes name their groups by position. For the others the removal is finished here
  // and names chosen by the user stay.
  if (mode.empty() || !modes::lookupModeConfig(mode).pouleBracket) return;
  // Closes the gap left by the removed group. When the second of three poules goes, the former
  // third is now at index 1 and takes the name for that index; the first already has its name and
  // is not written again.
  int position = 0;
  for (const auto& g : p_.reader.groupsByStage(stageId)) {
    std::string name = modes::PouleDraw::pouleName(position++);
    if (str(g, "name") != name) p_.writer.updateGroup(str(g, "_id"), Json{{"name", name}});
  }
}

void TournamentManager::newRound(const std::string& stageId) {
  // Groups are drawn one after the other and the first failure stops. The scope then takes back
  // the rounds of the groups before it, so a stage never ends up with a new round in only some of
  // its groups.
  auto scope = begin("newRound", "NEW_ROUND", {stageId});
  p_.reader.stageById(stageId);
  StageManager(services_, stageId).newRound();
  assignCourts();
}

void TournamentManager::removeLastRound(const std::string& stageId) {
  // The log line uses "deleteLastRound" and the transaction DELETE_LAST_ROUND, so a search for the
  // method's name does not find the call.
  auto scope = begin("deleteLastRound", "DELETE_LAST_ROUND", {stageId});
  p_.reader.stageById(stageId);
  StageManager(services_, stageId).removeLastRound();
  assignCourts();
}

Json TournamentManager::createStageFromSeeds(const std::string& disciplineId, const Json& name,
                                             const Json& standingsConfig, const Json& seeds) {
  auto scope = begin("createStageFromSeeds", "CREATE_STAGE_FROM_SEEDS", {disciplineId, name, standingsConfig, seeds});
  p_.reader.disciplineById(disciplineId);
  if (!seeds.is_array() || seeds.empty()) throw EngineError("No seeds given");
  // The first loop only checks and collects, over the whole list of seeds. A bad mode in the last
  // seed therefore stops the call before an entry or a stage is written.
  Json newEntries = Json::array();
  for (const auto& seed : seeds) {
    if (!seed.is_object()) throw EngineError("No seeds given");
    if (const Json* mode = field(seed, "tournamentMode"); mode && mode->is_string())
      checkMode(mode->get<std::string>());
    else
      throw EngineError("Unknown mode " + (mode ? mode->dump() : std::string("undefined")));
    if (const Json* o = field(seed, "options")) limits::checkStageOptions(*o);
    if (const Json* e = field(seed, "newEntries"); e && e->is_array())
      for (const auto& entry : *e) newEntries.push_back(entry);
  }
  p_.writer.checkTeams(newEntries);
  // The new entries, for example teams formed by the seeding, are stored before the stage is
  // built, because the seeds refer to them by id.
  p_.writer.addEntries(newEntries);
  return DisciplineManager(services_, tournamentId_, disciplineId).createStageFromSeeds(name, standingsConfig, seeds);
}

void TournamentManager::updateStandingsConfig(const std::string& stageId, const Json& standingsConfig) {
  auto scope = begin("updateStandingsConfig", "UPDATE_STANDINGS_CONFIG", {stageId, standingsConfig});
  p_.reader.stageById(stageId);
  StageManager(services_, stageId).updateStandingsConfig(standingsConfig);
}

void TournamentManager::resetDisciplineToCheckIn(const std::string& disciplineId) {
  auto scope = begin("resetDisciplineToCheckIn", "RESET_DISCIPLINE_TO_CHECK_IN", {disciplineId});
  p_.reader.disciplineById(disciplineId);
  DisciplineManager(services_, tournamentId_, disciplineId).unprepareAllStages();
  // The tournament goes back to check-in only if none of its stages is running or finished any
  // more. With a second discipline still playing, the loop returns and the tournament state stays.
  for (const auto& s : p_.reader.stagesByTournament(tournamentId_)) {
    std::string state = str(s, "state");
    if (state == "running" || state == "finished") return;
  }
  if (str(p_.reader.tournamentById(tournamentId_), "state") != "check-in")
    p_.writer.updateTournament(tournamentId_, Json{{"state", "check-in"}});
}

void TournamentManager::forceStage(const std::string& stageId, bool deleteFollowing) {
  auto scope = begin("forceStage", "FORCE_STAGE", {stageId, deleteFollowing});
  p_.reader.tournamentById(tournamentId_);
  Json stage = p_.reader.stageById(stageId);
  if (deleteFollowing) {
    double order = number(stage, "order");
    // The ids are collected before a stage is deleted. "Later" means a higher order number among
    // the stages that share a discipline with this one; for a stage of order 1, those with order 2
    // and 3 go and the one with order 0 stays.
    std::vector<std::string> later;
    for (const auto& s : p_.reader.stagesByDisciplines(strings(stage, "disciplineIds")))
      if (str(s, "_id") != stageId && number(s, "order") > order) later.push_back(str(s, "_id"));
    for (const auto& id : later)
      if (!p_.reader.stageOrNullById(id).is_null()) StageManager(services_, id).deleteStage();
  }
  StartStageFlags flags;
  // Force lets the groups start even when they are neither planned nor ready. A stage that is
  // already running is still left alone by startStage.
  flags.force = true;
  startStage(stageId, flags);
  assignCourts();
}

void TournamentManager::finishDiscipline(const std::string& disciplineId) {
  auto scope = begin("finishDiscipline", "FINISH_DISCIPLINE", {disciplineId});
  Json discipline = p_.reader.disciplineById(disciplineId);
  // Finishing twice is ignored, while resumeDiscipline treats a discipline that is not finished as
  // an error.
  if (flag(discipline, "finished")) return;
  DisciplineManager(services_, tournamentId_, disciplineId).endAllStages(true);
  // Done after the stages have ended and before the courts are filled, so the courts this
  // discipline held are free for the matches of others.
  p_.writer.removeActiveMatchesFromDisciplines({disciplineId});
  p_.writer.updateDiscipline(disciplineId, Json{{"finished", true}});
  assignCourts();
}

void TournamentManager::resumeDiscipline(const std::string& disciplineId) {
  auto scope = begin("resumeDiscipline", "RESUME_DISCIPLINE", {disciplineId});
  Json discipline = p_.reader.disciplineById(disciplineId);
  if (!flag(discipline, "finished")) throw EngineError("Cannot Resume: Discipline is not finished");
  // The flag is cleared before the latest stage is resumed, and the courts are filled only when
  // both are done.
  p_.writer.updateDiscipline(disciplineId, Json{{"finished", false}});
  DisciplineManager(services_, tournamentId_, disciplineId).resumeLatestStage(true);
  assignCourts();
}

void TournamentManager::deleteStage(const std::string& stageId) {
  auto scope = begin("deleteStage", "DELETE_STAGE", {stageId});
  p_.reader.stageById(stageId);
  StageManager(services_, stageId).deleteStage();
}

// ---- entries and pre-registrations ---------------------------------------------------------

void TournamentManager::addEntriesToDiscipline(const Json& entries, const std::string& disciplineId,
                                               const std::optional<std::string>& stageId,
                                               const std::optional<std::string>& groupId) {
  auto scope = begin("addEntriesToDiscipline", "ADD_ENTRIES_TO_DISCIPLINE",
                     {entries, disciplineId, optionalText(stageId), optionalText(groupId)});
  if (!entries.is_array()) throw EngineError("Entries must be a list");
  // One such entry refuses the whole list, before a record is written.
  for (const auto& e : entries)
    if (str(e, "type") == "pre-registration-no-partner")
      throw EngineError("Tried to check in a pre-registration entry with no partner");
  Json t = p_.reader.tournamentById(tournamentId_);
  // Entries can join late, while the tournament is running, but not when it is planned or
  // finished.
  assertTournamentState(str(t, "state"), {"ready", "running", "check-in", "pre-registration"});
  Json discipline = p_.reader.disciplineById(disciplineId);
  if (stageId) {
    Json stage = p_.reader.stageById(*stageId);
    // A stage that exists but belongs to another discipline is reported as not found, just like an
    // unknown one.
    if (!listHas(stage, "disciplineIds", disciplineId)) throw EngineError("Stage not found: " + *stageId);
  }
  // The group must belong to the named stage, if one was named, and to the discipline. Without
  // this a call could mix a stage with the group of another.
  if (groupId) {
    Json group = p_.reader.groupById(*groupId);
    if (stageId && str(group, "stageId") != *stageId) throw EngineError("Group not found: " + *groupId);
    if (!listHas(group, "disciplineIds", disciplineId)) throw EngineError("Group not found: " + *groupId);
  }
  // Entries already in the discipline are filtered out, so repeating a check-in does no harm. Of
  // three entries with one already assigned, the other two are added, and the checks below look at
  // those two alone.
  Json fresh = Json::array();
  for (const auto& e : entries)
    if (!p_.reader.isEntryAssignedToDiscipline(tournamentId_, str(e, "_id"), disciplineId)) fresh.push_back(e);
  if (fresh.empty()) {
    logDebug("All entries are already assigned to discipline, skipping");
    return;
  }
  checkEntriesFor(fresh, discipline);
  DisciplineManager(services_, tournamentId_, disciplineId).addEntries(fresh, stageId, groupId);
  assignCourts();
}

void TournamentManager::addPreRegistration(const Json& entries, const std::string& disciplineId, const Json& meta) {
  auto scope = begin("addPreRegistration", "ADD_PRE_REGISTRATION", {entries, disciplineId, meta});
  Json t = p_.reader.tournamentById(tournamentId_);
  assertTournamentState(str(t, "state"), {"pre-registration", "check-in"});
  Json discipline = p_.reader.disciplineById(disciplineId);
  checkEntriesFor(entries, discipline);
  // The null is the place for an order, and a new registration has none yet.
  // replacePreRegistration hands over the order of the old one instead.
  DisciplineManager(services_, tournamentId_, disciplineId).addPreRegistration(entries, Json(), meta);
}

void TournamentManager::savePreRegistrationOrder(const std::vector<std::string>& entryIds,
                                                 const std::string& disciplineId) {
  auto scope = begin("savePreRegistrationOrder", "SAVE_PRE_REGISTRATION_ORDER", {idListOf(entryIds), disciplineId});
  p_.writer.savePreRegistrationOrder(entryIds, disciplineId);
}

void TournamentManager::replacePreRegistration(const std::string& entryId, const Json& newEntries,
                                               const std::string& disciplineId, const Json& meta) {
  auto scope = begin("replacePreRegistration", "REPLACE_PRE_REGISTRATION", {entryId, newEntries, disciplineId, meta});
  Json discipline = p_.reader.disciplineById(disciplineId);
  Json old = p_.reader.preRegistrationByEntryIdAndDiscipline(entryId, disciplineId);
  if (!old.is_object()) throw EngineError("Pre-registration not found");
  checkEntriesFor(newEntries, discipline);
  // checkEntriesFor accepts an empty list, but a replacement by nothing would just be a removal,
  // so it is refused here.
  if (newEntries.empty())
    throw EngineError("None of the entries fits the entry type (" + str(discipline, "entryType") + ") of discipline " +
                      disciplineId);
  // The old registration is removed first, and its order, read before that, goes to the new
  // entries, so they take its place in the list instead of joining at the end.
  p_.writer.removePreRegistration({entryId}, disciplineId);
  p_.writer.addEntriesToDisciplinePreRegistration(newEntries, tournamentId_, disciplineId,
                                                  field(old, "order") ? old["order"] : Json(), meta);
  // Last, since the old entry may be a member of the new team. By now the new entries are stored,
  // and such a player still counts as used and stays.
  removeWhenOrphaned(entryId);
}

void TournamentManager::saveCheckInOrder(const std::vector<std::string>& entryIds, const std::string& disciplineId) {
  auto scope = begin("saveCheckInOrder", "SAVE_CHECK_IN_ORDER", {idListOf(entryIds), disciplineId});
  // The order is kept per stage, and check-in order belongs to the first stage listed for the
  // discipline.
  Json stages = p_.reader.stagesByDiscipline(disciplineId);
  if (stages.empty()) throw EngineError("Stage not found");
  p_.writer.updateAssignmentOrder(entryIds, disciplineId, str(stages[0], "_id"));
}

void TournamentManager::replaceEntryInDiscipline(const std::string& disciplineId, const std::string& oldEntryId,
                                                 const Json& newEntry) {
  auto scope = begin("replaceEntryInDiscipline", "REPLACE_ENTRY_IN_DISCIPLINE", {disciplineId, oldEntryId, newEntry});
  p_.reader.disciplineById(disciplineId);
  p_.reader.entryById(oldEntryId);
  // The shape and the teams are checked before the first write, as the id read below is used for
  // the new relations and team ids.
  if (!newEntry.is_object() || !field(newEntry, "_id") || !newEntry["_id"].is_string())
    throw EngineError("Entries must be records");
  p_.writer.checkTeams(Json::array({newEntry}));
  std::string newId = str(newEntry, "_id");
  // The teams of the discipline holding the old entry, found before anything changes.
  std::vector<std::string> teams;
  for (const auto& r : p_.reader.assignmentsByDiscipline(disciplineId)) {
    std::string id = str(r, "entryId");
    const Json* e = p_.store().entries.get(id);
    if (e && str(*e, "type") == "team" && listHas(*e, "players", oldEntryId)) pushUniqueValue(teams, id);
  }
  p_.writer.addEntry(newEntry);
  // Covers the relation under the old id itself; the teams that hold the entry as a player follow
  // in the loop below.
  p_.writer.replaceEntryInDiscipline(disciplineId, oldEntryId, newId);
  for (const auto& oldTeamId : teams) {
    const Json* stored = p_.store().entries.get(oldTeamId);
    if (!stored) continue;
    // Copied, because the writes further down change the store this pointer leads into.
    Json team = *stored;
    std::vector<std::optional<std::string>> members;
    Json players = Json::array();
    // Rebuilds the players in their old order with the one id swapped: a team of A and B becomes C
    // and B when C replaces A. A slot without a text id stays an empty slot and is written as
    // null.
    for (const auto& slot : team["players"]) {
      std::optional<std::string> member;
      if (slot.is_string()) member = slot.get<std::string>() == oldEntryId ? newId : slot.get<std::string>();
      members.push_back(member);
      players.push_back(member ? Json(*member) : Json());
    }
    std::string newTeamId = teamId(members);
    // A team id is derived from its members, so a changed team is a different entry. When the id
    // comes out the same there is nothing to replace, and removing the "old" team would hit the
    // current one.
    if (newTeamId == oldTeamId) continue;
    Json newTeam = team;
    newTeam["_id"] = newTeamId;
    newTeam["players"] = players;
    p_.writer.addEntry(newTeam);
    p_.writer.replaceEntryInDiscipline(disciplineId, oldTeamId, newTeamId);
    removeWhenOrphaned(oldTeamId);
  }
  // Comes after the teams, because an old team that is still stored would count as a use of the
  // entry and keep it.
  removeWhenOrphaned(oldEntryId);
}

void TournamentManager::removeEntryFromDiscipline(const std::string& entryId, const std::string& disciplineId) {
  auto scope = begin("removeEntryFromDiscipline", "REMOVE_ENTRY_FROM_DISCIPLINE", {entryId, disciplineId});
  p_.reader.disciplineById(disciplineId);
  p_.reader.entryById(entryId);
  // Notes the teams through which the entry takes part in this discipline. They have to be found
  // before the relations are removed.
  std::vector<std::string> held;
  for (const auto& r : relationsHolding(entryId))
    if (str(r, "disciplineId") == disciplineId) pushUniqueValue(held, str(r, "entryId"));
  p_.writer.unassignEntries({entryId}, disciplineId);
  // Teams go before the player, since a stored team keeps its players in use. If removing a team
  // has already removed the player too, the last call finds nothing and returns.
  for (const auto& id : held)
    if (id != entryId) removeWhenOrphaned(id);
  removeWhenOrphaned(entryId);
}

void TournamentManager::moveEntryToDiscipline(const std::string& entryId, const std::string& disciplineId) {
  auto scope = begin("moveEntryToDiscipline", "MOVE_ENTRY_TO_DISCIPLINE", {entryId, disciplineId});
  p_.reader.entryById(entryId);
  p_.reader.disciplineById(disciplineId);
  // Only relations under the entry's own id count, not those of its teams. There has to be exactly
  // one, otherwise it would not be clear which discipline the entry leaves.
  Json relations = p_.reader.directAssignmentsByEntryId(tournamentId_, entryId);
  if (relations.empty()) throw EngineError("Entry is not assigned to any discipline");
  if (relations.size() > 1) throw EngineError("Entry is assigned to multiple disciplines");
  const Json& relation = relations[0];
  std::string stageId = str(relation, "stageId");
  Json stage = p_.reader.stageById(stageId);
  if (!listHas(stage, "disciplineIds", disciplineId))
    throw EngineError("New discipline is not part of the current stage");
  // Only the discipline changes: the same stage is passed as source and target, and the group is
  // kept. This works because one stage can serve several disciplines, which the check above has
  // confirmed for the target.
  p_.writer.moveEntryToDiscipline(entryId, str(relation, "disciplineId"), stageId, disciplineId, stageId,
                                  optStr(relation, "groupId"));
}

void TournamentManager::updateEntryBuckets(const std::string& entryId, const std::string& disciplineId,
                                           const Json& bucketAssignments) {
  auto scope = begin("updateEntryBuckets", "UPDATE_ENTRY_BUCKETS", {entryId, disciplineId, bucketAssignments});
  // The relation is needed for its stage id, since the buckets are written for entry, discipline
  // and stage together. A player who takes part only through a team is refused.
  Json relation = p_.reader.directAssignmentByEntryIdAndDiscipline(tournamentId_, entryId, disciplineId);
  if (!relation.is_object()) throw EngineError("Entry is not assigned to this discipline");
  p_.writer.updateEntryBuckets(entryId, disciplineId, str(relation, "stageId"), bucketAssignments);
}

void TournamentManager::updatePreRegistrationBuckets(const std::string& entryId, const std::string& disciplineId,
                                                     const Json& bucketAssignments) {
  auto scope = begin("updatePreRegistrationBuckets", "UPDATE_PRE_REGISTRATION_BUCKETS",
                     {entryId, disciplineId, bucketAssignments});
  Json pr = preRegistrationHolding(entryId, disciplineId);
  if (!pr.is_object()) throw EngineError("Entry is not pre-registered to this discipline");
  // Uses the id in the registration and not the argument: for a player registered through a team,
  // the buckets are those of the team's registration.
  p_.writer.updatePreRegistrationBuckets(str(pr, "entryId"), disciplineId, bucketAssignments);
}

void TournamentManager::removePreRegistration(const std::string& entryId, const std::string& disciplineId) {
  auto scope = begin("removePreRegistration", "REMOVE_PRE_REGISTRATION", {entryId, disciplineId});
  Json pr = preRegistrationHolding(entryId, disciplineId);
  // Nothing to remove is no error here, unlike in updatePreRegistrationBuckets.
  if (!pr.is_object()) return;
  // As in removeEntryFromDiscipline, the teams holding the entry are noted before the removal and
  // cleaned up after it, the entry itself last.
  std::vector<std::string> held;
  for (const auto& p : p_.reader.preRegistrationsByPlayerId(tournamentId_, entryId))
    if (str(p, "disciplineId") == disciplineId) pushUniqueValue(held, str(p, "entryId"));
  p_.writer.removePreRegistration({entryId}, disciplineId);
  for (const auto& id : held)
    if (id != entryId) removeWhenOrphaned(id);
  removeWhenOrphaned(entryId);
}

void TournamentManager::removeEntryFromTournament(const std::string& entryId) {
  auto scope = begin("removeEntryFromTournament", "REMOVE_ENTRY_FROM_TOURNAMENT", {entryId});
  p_.reader.entryById(entryId);
  // Both lists hold each id once. An entry with a singles relation and a doubles relation through
  // a team gives two disciplines and two held ids, and each discipline is then handled in one
  // step.
  std::vector<std::string> disciplines;
  std::vector<std::string> held;
  for (const auto& r : relationsHolding(entryId)) {
    pushUniqueValue(disciplines, str(r, "disciplineId"));
    pushUniqueValue(held, str(r, "entryId"));
  }
  for (const auto& d : disciplines) p_.writer.unassignEntries({entryId}, d);
  for (const auto& id : held)
    if (id != entryId) removeWhenOrphaned(id);
  // This operation removes relations, not pre-registrations, so an entry that is still
  // pre-registered somewhere stays stored.
  removeWhenOrphaned(entryId);
}

void TournamentManager::removeAllPreRegistrationsForEntry(const std::string& entryId) {
  auto scope = begin("removeAllPreRegistrationsFor", "REMOVE_ALL_PRE_REGISTRATIONS_FOR_ENTRY", {entryId});
  p_.reader.entryById(entryId);
  // Entry and discipline ids are copied out first, because the loop below removes the
  // registrations they come from. The entry id may be that of a team holding the player.
  std::vector<std::pair<std::string, std::string>> found;
  for (const auto& pr : p_.reader.preRegistrationsByPlayerId(tournamentId_, entryId))
    found.emplace_back(str(pr, "entryId"), str(pr, "disciplineId"));
  std::vector<std::string> held;
  for (const auto& [prEntry, discipline] : found) {
    p_.writer.removePreRegistration({prEntry}, discipline);
    pushUniqueValue(held, prEntry);
  }
  for (const auto& id : held)
    if (id != entryId) removeWhenOrphaned(id);
  removeWhenOrphaned(entryId);
}

void TournamentManager::assignEntriesToGroup(const std::vector<std::string>& entryIds, const std::string& stageId,
                                             const std::optional<std::string>& groupId) {
  auto scope =
      begin("assignEntriesToGroup", "ASSIGN_ENTRIES_TO_GROUP", {idListOf(entryIds), stageId, optionalText(groupId)});
  if (groupId) {
    Json group = p_.reader.groupById(*groupId);
    if (str(group, "stageId") != stageId) throw EngineError("Group not found: " + *groupId);
  } else {
    // Without a group the entries go back to the stage's entries without a group, in this order.
    p_.reader.stageById(stageId);
  }
  // Tested after the group or stage was checked, so an empty list with a wrong group still fails.
  if (entryIds.empty()) return;
  p_.writer.updateEntryAssignments(entryIds, stageId, groupId, true);
}

void TournamentManager::markDisciplinesAsPaid(const std::string& playerId, const Json& flags) {
  auto scope = begin("markDisciplinesAsPaid", "MARK_DISCIPLINES_PAID", {playerId, flags});
  p_.writer.markDisciplinesAsPaid(tournamentId_, playerId, flags);
}

void TournamentManager::markParticipant(const std::string& entryId, const Json& color, const Json& isPublic,
                                        const Json& glow) {
  auto scope = begin("markParticipant", "MARK_PARTICIPANT", {entryId, color, isPublic, glow});
  p_.writer.markParticipant(entryId, color, isPublic, glow);
}

void TournamentManager::pauseEntry(const std::string& entryId, bool removeFromCourts) {
  auto scope = begin("pauseEntry", "PAUSE_ENTRY", {entryId, removeFromCourts});
  Json entry = p_.reader.entryById(entryId);
  // For an entry that is already paused nothing happens, even if this call asks to clear the
  // courts and the first one did not.
  if (flag(entry, "paused")) return;
  p_.writer.pauseEntry(entryId);
  // Without the flag the entry finishes the matches it is on court for.
  if (!removeFromCourts) return;
  // The ids are collected before the first match leaves its court, since the query depends on
  // matches being running or planned and the loop changes that.
  std::vector<std::string> matchIds;
  for (const auto& m : p_.reader.runningAndPlannedMatchesByEntry(entryId)) matchIds.push_back(str(m, "_id"));
  CourtManager courts(services_);
  for (const auto& id : matchIds) courts.removeRunningMatch(tournamentId_, id);
  p_.writer.unplanMatches(matchIds);
  // Runs after the entry is marked as paused and its matches are off the courts, so the free
  // courts are filled in view of both.
  assignCourts();
}

void TournamentManager::unpauseEntry(const std::string& entryId) {
  auto scope = begin("unpauseEntry", "UNPAUSE_ENTRY", {entryId});
  Json entry = p_.reader.entryById(entryId);
  // An entry that is not paused is left alone, and the courts are not assigned again.
  if (!flag(entry, "paused")) return;
  p_.writer.unpauseEntry(entryId);
  assignCourts();
}

void TournamentManager::deactivateEntry(const std::string& entryId, const std::vector<std::string>& disciplineIds) {
  auto scope = begin("deactivateEntry", "DEACTIVATE_ENTRY", {entryId, idListOf(disciplineIds)});
  p_.reader.entryById(entryId);
  // The disciplines are checked in a pass of their own, so an unknown one stops the call before
  // the entry is deactivated in another.
  for (const auto& d : disciplineIds) p_.reader.disciplineById(d);
  for (const auto& d : disciplineIds) DisciplineManager(services_, tournamentId_, d).deactivateEntry(entryId);
}

void TournamentManager::reactivateEntry(const std::string& entryId, const std::vector<std::string>& disciplineIds) {
  auto scope = begin("reactivateEntry", "REACTIVATE_ENTRY", {entryId, idListOf(disciplineIds)});
  p_.reader.entryById(entryId);
  for (const auto& d : disciplineIds) p_.reader.disciplineById(d);
  for (const auto& d : disciplineIds) DisciplineManager(services_, tournamentId_, d).reactivateEntry(entryId);
}

// ---- matches ----------------------------------------------------------------------------------

namespace {
// The courts a result is recorded with: those of the match's active matches,
// else the match's stored `courts`.
Json courtsOfMatch(const TournamentReader& reader, const Json& match) {
  // A match can be on several courts at once, so the result is a list. The stored courts help when
  // a result is corrected after the match has left its courts; with neither source the result is
  // null.
  Json courts = Json::array();
  for (const auto& am : reader.activeMatchByMatchId(str(match, "_id"))) courts.push_back(am["courtId"]);
  if (!courts.empty()) return courts;
  if (const Json* stored = field(match, "courts"); stored && stored->is_array()) return *stored;
  return Json();
}
}  // namespace

void TournamentManager::proposeEncounterResult(const std::string& entryId, const std::string& matchId,
                                               int encounterIndex, const Json& sets) {
  auto scope = begin("proposeEncounterResult", "PROPOSE_ENCOUNTER_RESULT", {entryId, matchId, encounterIndex, sets});
  Json match = p_.reader.matchById(matchId);
  // Tested first, so somebody outside the match learns nothing about its confirmation.
  if (!listHas(match, "entryIds", entryId)) throw EngineError("Entry not part of match");
  // Once an administrator has confirmed the match, no proposal is taken for it. A confirmation of
  // one encounter closes only that encounter: with encounter 0 confirmed, a result for encounter 1
  // can still be proposed.
  if (flag(match, "adminConfirmation") || results::isEncounterConfirmed(match, encounterIndex))
    throw EngineError("Match is already confirmed");
  // A match has at most kMaxEncounters encounters: a larger index names none.
  if (encounterIndex < 0 || encounterIndex >= limits::kMaxEncounters)
    throw EngineError("Encounter not found: " + std::to_string(encounterIndex));
  if (!sets.is_array()) throw EngineError("Sets must be a list");
  StageManager(services_, str(match, "stageId"))
      .proposeEncounterResult(entryId, match, courtsOfMatch(p_.reader, match), encounterIndex, sets);
  assignCourts();
}

void TournamentManager::saveMatchResult(const std::string& matchId, const Json& encounters, bool adminConfirmation,
                                        const Json& confirmations) {
  auto scope = begin("saveMatchResult", "SAVE_MATCH_RESULT", {matchId, encounters, adminConfirmation, confirmations});
  Json match = p_.reader.matchById(matchId);
  if (!encounters.is_array()) throw EngineError("Encounters must be a list");
  // The false marks a final result, which in a bracket mode also redraws the bracket. The courts
  // are looked up before the result is saved, and confirmations that are not a list count as none.
  StageManager(services_, str(match, "stageId"))
      .saveMatchResult(match, encounters, false, adminConfirmation, courtsOfMatch(p_.reader, match),
                       confirmations.is_array() ? confirmations : Json::array());
  assignCourts();
}

void TournamentManager::saveLiveMatchResult(const std::string& matchId, const Json& encounters) {
  auto scope = begin("saveLiveMatchResult", "SAVE_LIVE_MATCH_RESULT", {matchId, encounters});
  Json match = p_.reader.matchById(matchId);
  if (!encounters.is_array()) throw EngineError("Encounters must be a list");
  // A live score is passed without admin confirmation and without courts, and being live it does
  // not redraw a bracket.
  StageManager(services_, str(match, "stageId")).saveMatchResult(match, encounters, true, false, Json());
  assignCourts();
}

void TournamentManager::resetMatch(const std::string& matchId) {
  auto scope = begin("resetMatch", "RESET_MATCH", {matchId});
  Json match = p_.reader.matchById(matchId);
  StageManager(services_, str(match, "stageId")).resetMatch(match);
  // A reset can leave a match open for play again, so the courts are filled afterwards.
  assignCourts();
}

void TournamentManager::pauseMatch(const std::string& matchId) {
  // Logged as "deactivateMatch", and resumeMatch as "activateMatch"; the transaction names keep
  // pause and resume.
  auto scope = begin("deactivateMatch", "PAUSE_MATCH", {matchId});
  Json match = p_.reader.matchById(matchId);
  StageManager(services_, str(match, "stageId")).pauseMatch(match);
  assignCourts();
}

void TournamentManager::resumeMatch(const std::string& matchId) {
  auto scope = begin("activateMatch", "RESUME_MATCH", {matchId});
  Json match = p_.reader.matchById(matchId);
  StageManager(services_, str(match, "stageId")).resumeMatch(match);
  assignCourts();
}

void TournamentManager::announceMatch(const std::string& matchId) {
  auto scope = begin("announceMatch", "ANNOUNCE_MATCH", {matchId});
  // Read only for the check that the match exists; unannounceMatch does the same.
  p_.reader.matchById(matchId);
  p_.writer.announceMatches({matchId});
}

void TournamentManager::announceAllMatches() {
  auto scope = begin("announceAllMatches", "ANNOUNCE_ALL_MATCHES", {});
  // The ids are gathered into one list, so a single writer call announces all matches on court
  // that have no announcement yet.
  std::vector<std::string> matchIds;
  for (const auto& am : p_.reader.unannouncedActiveMatches(tournamentId_)) matchIds.push_back(str(am, "matchId"));
  p_.writer.announceMatches(matchIds);
}

void TournamentManager::unannounceMatch(const std::string& matchId) {
  auto scope = begin("unannounceMatch", "UNANNOUNCE_MATCH", {matchId});
  p_.reader.matchById(matchId);
  p_.writer.unannounceMatches({matchId});
}

void TournamentManager::reannounce(const std::string& entryId, const std::string& matchId) {
  auto scope = begin("reannounce", "REANNOUNCE_ENTRY", {entryId, matchId});
  // Match and entry are both read first, so that an unknown id fails and no reannouncement is
  // stored for it.
  p_.reader.matchById(matchId);
  p_.reader.entryById(entryId);
  p_.writer.reannounce(entryId, matchId);
}

void TournamentManager::clearReannouncements(const std::string& entryId, const std::string& matchId) {
  auto scope = begin("clearReannouncements", "CLEAR_REANNOUNCEMENTS", {entryId, matchId});
  p_.reader.matchById(matchId);
  p_.reader.entryById(entryId);
  p_.writer.clearReannouncements(entryId, matchId);
}

// ---- courts -------------------------------------------------------------------------------------

Json TournamentManager::addCourts(int count, std::optional<int> start) {
  auto scope = begin("addCourts", "ADD_COURTS", {count, start ? Json(*start) : Json()});
  if (count < 0) throw EngineError("Invalid number of courts: " + std::to_string(count));
  // The limit is for the total, so the courts already there are passed along with the new ones: 10
  // existing and 5 more are checked as 10 and 5.
  limits::checkCourtCount(static_cast<std::int64_t>(p_.store().courts.size()), count);
  // Without a start number there is nothing to check, and the choice of numbers is left to the
  // court manager.
  if (start) limits::checkRange("start", *start, 0, limits::kMaxCourtNumber);
  Json courts = CourtManager(services_).addCourts(tournamentId_, count, start);
  assignCourts();
  return courts;
}

void TournamentManager::ensureCourts(int count) {
  auto scope = begin("ensureCourts", "ENSURE_COURTS", {count});
  // Here the count is the total wanted and not an addition, so the existing courts are passed as
  // 0. Adding them would count them twice.
  limits::checkCourtCount(0, count);
  CourtManager(services_).ensureCourts(tournamentId_, count);
}

void TournamentManager::removeCourts(const std::vector<std::string>& courtIds) {
  auto scope = begin("removeCourts", "REMOVE_COURTS", {idListOf(courtIds)});
  // The ids are checked before the call that resets the matches on these courts.
  p_.writer.checkIds({{"courtId", idListOf(courtIds)}});
  CourtManager(services_).removeCourtsAndResetMatches(tournamentId_, courtIds);
  assignCourts();
}

void TournamentManager::saveCourts(const Json& courts) {
  auto scope = begin("saveCourts", "SAVE_COURTS", {courts});
  if (!courts.is_array()) throw EngineError("Courts must be a list");
  // The whole list is checked before the first court is saved.
  for (const auto& c : courts)
    if (!c.is_object() || !field(c, "_id") || !c["_id"].is_string()) throw EngineError("Courts must be records");
  CourtManager(services_).saveCourts(courts);
  assignCourts();
}

void TournamentManager::saveCourtAssignments(const Json& assignments) {
  auto scope = begin("saveCourtAssignments", "SAVE_COURT_ASSIGNMENTS", {assignments});
  if (!assignments.is_array()) throw EngineError("Court assignments must be a list");
  // First the assignments are stored, then they are applied to what is on the courts now, and only
  // then are free courts filled, so the new matches follow the new assignments.
  p_.writer.saveCourtAssignments(assignments);
  CourtManager(services_).applyCourtAssignments(assignments);
  assignCourts();
}

void TournamentManager::assignMatch(const std::string& matchId, const std::string& courtId) {
  auto scope = begin("assignMatch", "ASSIGN_MATCH", {matchId, courtId});
  p_.reader.matchById(matchId);
  // The match is checked by reading it and the court by the writer. The match is then put on the
  // court the caller chose; no general assignment follows.
  p_.writer.checkIds({{"courtId", courtId}});
  CourtManager(services_).assignMatch(tournamentId_, matchId, courtId);
}

// ---- unlocked ------------------------------------------------------------------------------------

Json TournamentManager::getMeta(const std::string& sport) {
  auto scope = begin("getMeta", nullptr, {});
  Json t = p_.reader.tournamentById(tournamentId_);
  const Json options = field(t, "options") && t["options"].is_object() ? t["options"] : Json::object();
  Json meta = Json::object();
  // Copies a field only when the source has it, so the result has no placeholder for missing
  // values.
  auto copy = [&](const Json& from, const char* name) {
    if (const Json* f = field(from, name)) meta[name] = *f;
  };
  copy(t, "_id");
  copy(t, "code");
  copy(t, "ownerId");
  copy(t, "adminIds");
  copy(t, "locationId");
  copy(options, "brasquelAppEnabled");
  copy(options, "appCheckInAllowed");
  copy(t, "description");
  copy(t, "stateDetail");
  // The times are taken over only as text; another kind of value is left out.
  if (const Json* f = field(t, "startTime"); f && f->is_string()) meta["startTime"] = *f;
  if (const Json* f = field(t, "endTime"); f && f->is_string()) meta["endTime"] = *f;
  copy(t, "entryFeeCurrency");
  copy(t, "name");
  meta["sport"] = sport;
  Json disciplines = disciplineSummaries();
  meta["disciplines"] = disciplines;
  // Before check-in there are no relations to count, so the numbers of players and teams come from
  // the pre-registrations. In the other states they count who is checked in.
  bool pre = str(t, "state") == "pre-registration";
  if (pre) {
    meta["numPlayers"] = p_.reader.simpleNumberOfPreRegisteredPlayers(tournamentId_);
    meta["numTeams"] = p_.reader.numberOfPreRegisteredTeams(tournamentId_)["total"];
  } else {
    meta["numPlayers"] = p_.reader.numberOfCheckedInPlayers(tournamentId_);
    meta["numTeams"] = p_.reader.numberOfTeams(tournamentId_);
  }
  copy(t, "state");
  meta["stage"] = p_.reader.stagesByTournament(tournamentId_).size();
  meta["seriesId"] = "none";
  meta["entryFee"] = false;
  copy(t, "createdAt");
  copy(t, "updatedAt");
  copy(options, "shareOnResultPage");
  // Either source is enough: the mark on the tournament itself or the format of one of its
  // disciplines. Without a match the field is left out.
  bool series = str(t, "wizzard") == kSeriesFormat;
  for (const auto& d : disciplines) series = series || str(d, "seriesFormat") == kSeriesFormat;
  if (series) meta["seriesFormat"] = kSeriesFormat;
  // Comes last, after the other fields are filled in, so that the hash is taken from the finished
  // record.
  RecordHasher::assignHash(meta);
  return meta;
}

Json TournamentManager::getSnapshot(const std::string& appVersion, const std::string& sport) {
  auto scope = begin("getSnapshot", nullptr, {});
  return p_.dump(appVersion, sport);
}

Json TournamentManager::getDisciplineSummary() {
  auto scope = begin("getDisciplineSummary", nullptr, {});
  return disciplineSummaries();
}

bool TournamentManager::checkPrerequisitesForNextStage(const std::string& stageId) {
  // Has a transaction name although it only reads, so it runs with a checkpoint, unlike the other
  // queries in this section.
  auto scope = begin("checkNextStage", "CHECK_NEXT_STAGE", {stageId});
  Json stage = p_.reader.stageById(stageId);
  std::vector<std::string> disciplineIds = strings(stage, "disciplineIds");
  if (disciplineIds.empty()) throw EngineError("Discipline not found: undefined");
  Json main = p_.reader.disciplineById(disciplineIds.front());
  // Collects the entries of all disciplines of the stage without duplicates. A player in two of
  // them counts once, so the mode judges the real number of participants.
  std::vector<std::string> entryIds;
  for (const auto& d : disciplineIds)
    for (const auto& id : stringsOf(p_.reader.entryIdsByDiscipline(d))) pushUniqueValue(entryIds, id);
  // Nothing is drawn here, so the mode is created without the manager's random source.
  auto mode = modes::createMode(str(stage, "tournamentMode"));
  // The answer is either true or an exception, never false. Entry type and error both refer to the
  // stage's first discipline, also when the stage serves several.
  if (!mode->isCheckInValid(str(main, "entryType"), entryIds)) throw NotEnoughEntriesError(main);
  return true;
}

Json TournamentManager::createTestRound(const std::string& disciplineId, const Json& seed) {
  // The empty record stands in for the seed in the log line, which shows "..." there. Without a
  // transaction name no checkpoint is taken.
  auto scope = begin("createTestRound", nullptr, {disciplineId, Json::object()});
  return DisciplineManager(services_, tournamentId_, disciplineId).createSeededRounds(seed);
}

}  // namespace zel
