/*
 * Answers read-only questions about a tournament by looking up records in the store's collections
 * and joining them through their ids. A typical query takes pointers to matching records, filters
 * them, sorts them stably by a numeric field and copies them into a Json value at the end, so the
 * caller's result does not follow later changes to the store. Wider queries are built from
 * narrower ones, often by collecting ids without duplicates and then turning those ids back into
 * records. Nothing is kept between calls, so an answer reflects the store at that moment. A
 * missing record is handled in one of three ways: an EngineError, a null Json, or silently leaving
 * it out of a list.
 */
#include "core/reader.hpp"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>

#include "core/entries.hpp"
#include "core/ids.hpp"
#include "core/mode_config.hpp"
#include "core/record.hpp"
#include "util/core_error.hpp"
#include "util/errors.hpp"

namespace zel {

namespace {

using Records = std::vector<const Json*>;

// Copies the records themselves, so the pointers only have to stay valid until this returns.
Json toList(const Records& records) {
  Json out = Json::array();
  for (const Json* r : records) out.push_back(*r);
  return out;
}

// Keeps the order and the duplicates of the records; callers that need unique ids go through
// pushUnique instead.
Json idList(const Records& records, const char* name = "_id") {
  Json out = Json::array();
  for (const Json* r : records) out.push_back(str(*r, name));
  return out;
}

// Takes the vector by value, so only pointers are rearranged and the store keeps its own order.
// The sort is stable: records with equal numbers stay in the order in which they came.
Records sortedBy(Records records, const char* name) {
  std::stable_sort(records.begin(), records.end(),
                   [name](const Json* a, const Json* b) { return number(*a, name) < number(*b, name); });
  return records;
}

Records where(const Collection& c, const char* name, const std::string& value) { return c.where(name, value); }

// A value that is not a boolean counts as not given: {"includePlanned": 1} yields the fallback,
// not true.
bool opt(const Json& options, const char* name, bool fallback) {
  const Json* f = field(options, name);
  return f && f->is_boolean() ? f->get<bool>() : fallback;
}

std::int64_t optInt(const Json& options, const char* name, std::int64_t fallback) {
  return integer(options, name, fallback);
}

bool contains(const Ids& ids, const std::string& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The first occurrence decides the place: a, b, a becomes a, b. The same `seen` set has to
// accompany `out` for the whole run, because only the set is checked for duplicates.
void pushUnique(Ids& out, std::set<std::string>& seen, const std::string& id) {
  if (seen.insert(id).second) out.push_back(id);
}

// The defaults describe a mode that is empty or unknown: no elimination, and rounds in their
// natural order.
struct ModeFlags {
  bool elimination = false;
  bool reverseRoundOrder = false;
};

// The flags are copied out after a successful lookup, so a lookup that throws leaves both at
// false.
ModeFlags flagsOf(const std::string& mode) {
  ModeFlags f;
  if (mode.empty()) return f;
  try {
    const modes::ModeConfig& c = modes::lookupModeConfig(mode);
    f.elimination = c.elimination;
    f.reverseRoundOrder = c.reverseRoundOrder;
  } catch (const std::exception&) {
    // An unknown mode shows its rounds plainly.
  }
  return f;
}

// Yields 0 when the start time is missing or cannot be parsed. Such a match is therefore the
// oldest: it never raises a "newest start" maximum and comes last when sorting newest first.
std::int64_t startMs(const Json& match) {
  auto t = optStr(match, "startTime");
  if (!t) return 0;
  return parseIsoTime(*t).value_or(0);
}

// Takes one item from each list in turn, and lists that have run out are skipped: [a1, a2, a3] and
// [b1] give a1, b1, a2, a3. Groups thereby share the front of a match list instead of the first
// group filling it.
Json interleave(const std::vector<Json>& lists) {
  Json out = Json::array();
  std::size_t longest = 0;
  for (const auto& l : lists) longest = std::max(longest, l.size());
  for (std::size_t i = 0; i < longest; ++i)
    for (const auto& l : lists)
      if (i < l.size()) out.push_back(l[i]);
  return out;
}

}  // namespace

// ------------------------------------------------------------------ helpers

const Json& TournamentReader::requireGroup(const std::string& id) const {
  // Hands out a reference to the record behind the collection's pointer, not a copy. Use it before
  // the store changes, or copy it as groupById does.
  const Json* g = store_.groups.get(id);
  if (!g) throw EngineError("Group not found: " + id);
  return *g;
}

const Json& TournamentReader::requireStage(const std::string& id) const {
  const Json* s = store_.stages.get(id);
  if (!s) throw EngineError("Stage not found: " + id);
  return *s;
}

// Looks at the entry's relations in whatever stage or group they are: one deactivated relation in
// a listed discipline is enough. With an empty discipline list the answer is false.
bool TournamentReader::entryDeactivatedIn(const std::string& entryId, const Ids& disciplineIds) const {
  for (const Json* r : store_.entryRelations.where("entryId", entryId))
    if (flag(*r, "deactivated") && contains(disciplineIds, str(*r, "disciplineId"))) return true;
  return false;
}

// Returns relations, not entries, so the same entry can appear more than once, for instance with
// different stages. Callers that build id lists remove those repeats themselves.
std::vector<const Json*> TournamentReader::relationsOfDiscipline(const std::string& disciplineId,
                                                                 bool includeDeactivated) const {
  Records out;
  for (const Json* r : sortedBy(store_.entryRelations.where("disciplineId", disciplineId), "order"))
    if (includeDeactivated || !flag(*r, "deactivated")) out.push_back(r);
  return out;
}

// Puts matches in playing order: by the order of their round first, then by their own order. A
// match with order 5 in a round of order 1 comes before one with order 0 in a round of order 2.
std::vector<const Json*> TournamentReader::playMatches(std::vector<const Json*> matches) const {
  // The round record is preferred; the match's own roundOrder only steps in when that round is not
  // in the store.
  auto roundOrder = [this](const Json& m) {
    if (const Json* r = store_.rounds.get(str(m, "roundId"))) return number(*r, "order");
    return number(m, "roundOrder");
  };
  std::stable_sort(matches.begin(), matches.end(), [&](const Json* a, const Json* b) {
    double ra = roundOrder(*a), rb = roundOrder(*b);
    if (ra != rb) return ra < rb;
    return number(*a, "order") < number(*b, "order");
  });
  return matches;
}

// Starts from a copy of the stage's options and merges the group's options in afterwards, so the
// group is applied last. A missing stage, or options that are not an object, contribute nothing;
// the result is an object in each case.
Json TournamentReader::effectiveGroupOptions(const Json& group) const {
  Json options = Json::object();
  if (const Json* s = store_.stages.get(str(group, "stageId")))
    if (const Json* o = field(*s, "options"); o && o->is_object()) options = *o;
  if (const Json* o = field(group, "options"); o && o->is_object()) mergeInto(options, *o);
  return options;
}

// The group's own mode comes before the mode of its stage. With neither, the empty string is
// returned, which flagsOf accepts as a mode without special flags.
std::string TournamentReader::effectiveMode(const Json& group) const {
  if (auto m = optStr(group, "tournamentMode")) return *m;
  if (const Json* s = store_.stages.get(str(group, "stageId"))) return str(*s, "tournamentMode");
  return "";
}

// ------------------------------------------------ tournament, disciplines, stages

std::string TournamentReader::tournamentId() const {
  // Throws when the store holds no tournament; simpleEntriesByTournament asks the store directly
  // because it wants an empty list in that case.
  auto id = store_.getTournamentId();
  if (!id) throw EngineError("No tournaments found");
  return *id;
}

Json TournamentReader::tournamentById(const std::string& id) const { return store_.findTournamentById(id); }

Json TournamentReader::tournamentState(const std::string& id) const {
  const Json& t = store_.findTournamentById(id);
  // The field check has to come first, because reading a key that a const Json does not hold is
  // undefined.
  return field(t, "state") ? t["state"] : Json();
}

Json TournamentReader::disciplinesByTournament(const std::string& tournamentId) const {
  return toList(sortedBy(where(store_.disciplines, "tournamentId", tournamentId), "order"));
}

// The result follows the order of the given ids, repeats included, and drops unknown ids. It can
// be shorter than the input, so positions must not be matched up with it.
Json TournamentReader::disciplinesByIds(const Ids& ids) const {
  Records out;
  for (const auto& id : ids)
    if (const Json* d = store_.disciplines.get(id)) out.push_back(d);
  return toList(out);
}

Json TournamentReader::disciplineById(const std::string& id) const {
  const Json* d = store_.disciplines.get(id);
  if (!d) throw EngineError("Discipline not found: " + id);
  return *d;
}

// No id and an unknown id give the same answer, a null Json, whereas disciplineById throws.
Json TournamentReader::disciplineOrNullById(const std::optional<std::string>& id) const {
  const Json* d = id ? store_.disciplines.get(*id) : nullptr;
  return d ? *d : Json();
}

// Only the latest stage of a discipline decides. With stage 1 finished and stage 2 planned the
// discipline is listed; with stage 1 planned and stage 2 running it is not.
Json TournamentReader::plannedDisciplinesByTournament(const std::string& tournamentId) const {
  Json out = Json::array();
  for (const auto& d : disciplinesByTournament(tournamentId)) {
    Json latest = latestStageOrNullByDiscipline(str(d, "_id"));
    if (!latest.is_null() && str(latest, "state") == "planned") out.push_back(d);
  }
  return out;
}

// Lists disciplines whose latest stage that is not cancelled has got past "planned", which
// includes a finished stage. The excludeFinished option looks at the discipline's own finished
// flag, not at the stage's state.
Json TournamentReader::runningDisciplinesByTournament(const std::string& tournamentId, const Json& options) const {
  bool excludeFinished = opt(options, "excludeFinished", false);
  Json out = Json::array();
  for (const auto& d : disciplinesByTournament(tournamentId)) {
    if (excludeFinished && flag(d, "finished")) continue;
    // Leaving cancelled stages out makes the stage before them count: with stage 1 running and
    // stage 2 cancelled, stage 1 is the latest and the discipline is still listed.
    Json latest = latestStageOrNullByDiscipline(str(d, "_id"), Json::parse(R"({"includeCancelled":false})"));
    if (latest.is_null()) continue;
    std::string state = str(latest, "state");
    if (state != "planned" && state != "cancelled") out.push_back(d);
  }
  return out;
}

// An unknown stage throws, while a discipline id of the stage that has no record is silently
// dropped.
Json TournamentReader::disciplinesByStage(const std::string& stageId) const {
  return disciplinesByIds(strings(requireStage(stageId), "disciplineIds"));
}

// Returns the ids as the stage holds them, including those without a discipline record, so it can
// be longer than disciplinesByStage.
Json TournamentReader::disciplineIdsByStage(const std::string& stageId) const {
  return toJsonList(strings(requireStage(stageId), "disciplineIds"));
}

// Joins the short names of the stage's disciplines, as in "A, B". The full name is given only when
// exactly one discipline was found; otherwise it is an empty string.
Json TournamentReader::disciplineNameByStage(const std::string& stageId) const {
  Json disciplines = disciplinesByStage(stageId);
  std::string shortName;
  for (const auto& d : disciplines) {
    // The separator goes in only once there is text before it, so leading disciplines with an
    // empty short name leave no stray comma.
    if (!shortName.empty()) shortName += ", ";
    shortName += str(d, "shortName");
  }
  Json out = Json::object();
  out["shortName"] = shortName;
  out["name"] = disciplines.size() == 1 ? str(disciplines[0], "name") : std::string();
  return out;
}

Json TournamentReader::entryTypeByDisciplineId(const std::string& disciplineId) const {
  Json d = disciplineById(disciplineId);
  return field(d, "entryType") ? d["entryType"] : Json();
}

Json TournamentReader::stageById(const std::string& id) const { return requireStage(id); }

Json TournamentReader::stageOrNullById(const std::optional<std::string>& id) const {
  const Json* s = id ? store_.stages.get(*id) : nullptr;
  return s ? *s : Json();
}

Json TournamentReader::stagesByTournament(const std::string& tournamentId) const {
  return toList(sortedBy(where(store_.stages, "tournamentId", tournamentId), "order"));
}

Json TournamentReader::stagesByDiscipline(const std::string& disciplineId) const {
  return toList(sortedBy(where(store_.stages, "disciplineIds", disciplineId), "order"));
}

// Filters the stages once instead of joining one lookup per discipline, so a stage shared by two
// of the given disciplines appears only once.
Json TournamentReader::stagesByDisciplines(const Ids& disciplineIds) const {
  return toList(sortedBy(store_.stages.filter([&](const Json& s) {
    for (const auto& d : strings(s, "disciplineIds"))
      if (contains(disciplineIds, d)) return true;
    return false;
  }),
                         "order"));
}

// The stages come in the order of the entry's relations, not by the stages' own order field.
Json TournamentReader::stageIdsByEntryId(const std::string& entryId) const {
  Ids out;
  std::set<std::string> seen;
  for (const Json* r : sortedBy(where(store_.entryRelations, "entryId", entryId), "order"))
    pushUnique(out, seen, str(*r, "stageId"));
  return toJsonList(out);
}

// Latest means the highest order, not a date or a state. With includeCancelled false the highest
// stage among the others is returned, or null when there is none.
Json TournamentReader::latestStageOrNullByDiscipline(const std::string& disciplineId, const Json& options) const {
  bool includeCancelled = opt(options, "includeCancelled", true);
  const Json* best = nullptr;
  for (const Json* s : where(store_.stages, "disciplineIds", disciplineId)) {
    if (!includeCancelled && str(*s, "state") == "cancelled") continue;
    // The strict comparison keeps the first stage found when two have the same order.
    if (!best || number(*s, "order") > number(*best, "order")) best = s;
  }
  return best ? *best : Json();
}

// The variant for callers that cannot go on without a stage: it throws where
// latestStageOrNullByDiscipline returns null.
Json TournamentReader::latestStageByDiscipline(const std::string& disciplineId, const Json& options) const {
  Json s = latestStageOrNullByDiscipline(disciplineId, options);
  if (s.is_null()) throw EngineError("No stage found for discipline " + disciplineId);
  return s;
}

// Finds the nearest lower stage that shares at least one discipline with this one. For a stage of
// order 3 with disciplines A and B, a stage of order 2 with only C is passed over and one of order
// 1 with B is returned. The state plays no part, so a cancelled stage can be the answer.
Json TournamentReader::previousStageOrNull(const std::string& stageId) const {
  const Json& stage = requireStage(stageId);
  double order = number(stage, "order");
  // Order 0 is taken as the first stage, so the search is skipped.
  if (order == 0) return Json();
  Ids disciplines = strings(stage, "disciplineIds");
  const Json* best = nullptr;
  for (const Json* s : store_.stages.all()) {
    // This also rules out the stage itself, as its order is not below its own.
    if (number(*s, "order") >= order) continue;
    bool shares = false;
    for (const auto& d : strings(*s, "disciplineIds")) shares = shares || contains(disciplines, d);
    if (!shares) continue;
    if (!best || number(*s, "order") > number(*best, "order")) best = s;
  }
  return best ? *best : Json();
}

// Picks one stage per discipline, the highest that is not cancelled and, unless includePlanned is
// set, not planned. The result follows the order of the disciplines, not that of the stages.
Json TournamentReader::runningStagesByTournament(const std::string& tournamentId, const Json& options) const {
  bool includePlanned = opt(options, "includePlanned", false);
  bool excludeFinished = opt(options, "excludeFinishedDisciplines", false);
  bool finishedLast = opt(options, "finishedDisciplinesLast", false);
  std::vector<Json> picked;
  std::set<std::string> seen;
  for (const auto& d : disciplinesByTournament(tournamentId)) {
    const Json* best = nullptr;
    for (const Json* s : where(store_.stages, "disciplineIds", str(d, "_id"))) {
      std::string state = str(*s, "state");
      if (state == "cancelled" || (!includePlanned && state == "planned")) continue;
      if (!best || number(*s, "order") > number(*best, "order")) best = s;
    }
    // Two disciplines can share a stage; it is taken at the place of the first one and ignored for
    // the second.
    if (best && seen.insert(str(*best, "_id")).second) picked.push_back(*best);
  }
  Json out = Json::array();
  std::vector<Json> finished;
  for (auto& s : picked) {
    // A stage counts as done only when its disciplines are finished; the stage's own state is not
    // asked.
    bool done = isStageOfFinishedDisciplines(s);
    // Excluding is tested before moving to the end, so excludeFinishedDisciplines wins when both
    // options are set.
    if (done && excludeFinished) continue;
    if (done && finishedLast)
      finished.push_back(s);
    else
      out.push_back(s);
  }
  // The finished ones keep their relative order behind the rest.
  for (auto& s : finished) out.push_back(s);
  return out;
}

// Takes the highest planned stage of each discipline even when a later stage has another state.
// plannedDisciplinesByTournament is stricter, as it asks whether the latest stage itself is
// planned.
Json TournamentReader::plannedStagesByTournament(const std::string& tournamentId) const {
  Json out = Json::array();
  std::set<std::string> seen;
  for (const auto& d : disciplinesByTournament(tournamentId)) {
    const Json* best = nullptr;
    for (const Json* s : where(store_.stages, "disciplineIds", str(d, "_id"))) {
      // Other states are skipped before comparing orders; testing the state after the maximum was
      // found would lose a planned stage that lies below a running one.
      if (str(*s, "state") != "planned") continue;
      if (!best || number(*s, "order") > number(*best, "order")) best = s;
    }
    if (best && seen.insert(str(*best, "_id")).second) out.push_back(*best);
  }
  return out;
}

// Accepts a stage record or a stage id; an unknown id throws. A stage without disciplines counts
// as finished, since there is nothing to contradict it.
bool TournamentReader::isStageOfFinishedDisciplines(const Json& stage) const {
  const Json* s = stage.is_string() ? &requireStage(stage.get<std::string>()) : &stage;
  for (const auto& d : strings(*s, "disciplineIds")) {
    const Json* discipline = store_.disciplines.get(d);
    // A discipline id without a record counts as unfinished, so the stage stays among the running
    // ones.
    if (!discipline || !flag(*discipline, "finished")) return false;
  }
  return true;
}

Json TournamentReader::readyStages(const std::string& tournamentId) const {
  Json out = Json::array();
  for (const auto& s : stagesByTournament(tournamentId))
    if (str(s, "state") == "ready") out.push_back(s);
  return out;
}

// Null means that the stage has no configuration of its own; an unknown stage throws.
Json TournamentReader::standingsConfigByStage(const std::string& stageId) const {
  const Json& s = requireStage(stageId);
  return field(s, "standingsConfig") ? s["standingsConfig"] : Json();
}

// ------------------------------------------------ groups, rounds and matches

Json TournamentReader::groupById(const std::string& id) const { return requireGroup(id); }

// Null covers both a missing id and an unknown one; use groupById when the absence should be an
// error.
Json TournamentReader::groupOrNullById(const std::optional<std::string>& id) const {
  const Json* g = id ? store_.groups.get(*id) : nullptr;
  return g ? *g : Json();
}

Json TournamentReader::groupsByTournament(const std::string& tournamentId) const {
  return toList(sortedBy(where(store_.groups, "tournamentId", tournamentId), "order"));
}

Json TournamentReader::groupsByStage(const std::string& stageId) const {
  return toList(sortedBy(where(store_.groups, "stageId", stageId), "order"));
}

// Lists the groups of the latest stage first. With G1 and G2 in stage 1 and G3 in stage 2 the
// result is G3, G1, G2.
Json TournamentReader::groupsByDisciplines(const Ids& disciplineIds) const {
  Json stages = stagesByDisciplines(disciplineIds);
  Json out = Json::array();
  // Only the stages are walked backwards; within a stage the groups keep their ascending order.
  for (auto it = stages.rbegin(); it != stages.rend(); ++it)
    for (const auto& g : groupsByStage(str(*it, "_id"))) out.push_back(g);
  return out;
}

// Relations without a group are skipped, so an entry that has not been placed yet gives an empty
// list.
Json TournamentReader::groupIdsByEntryId(const std::string& entryId) const {
  Ids out;
  std::set<std::string> seen;
  for (const Json* r : sortedBy(where(store_.entryRelations, "entryId", entryId), "order"))
    if (auto g = optStr(*r, "groupId")) pushUnique(out, seen, *g);
  return toJsonList(out);
}

Json TournamentReader::roundById(const std::string& id) const {
  const Json* r = store_.rounds.get(id);
  if (!r) throw EngineError("Round not found: " + id);
  return *r;
}

Json TournamentReader::roundOrNullById(const std::optional<std::string>& id) const {
  const Json* r = id ? store_.rounds.get(*id) : nullptr;
  return r ? *r : Json();
}

namespace {

// The named fields of a record that it holds, in that order; null without the record.
Json readerLabelFields(const Json* record, std::initializer_list<const char*> names) {
  // A null here, rather than an empty object, tells the caller that the record itself is absent.
  if (!record || !record->is_object()) return Json();
  Json out = Json::object();
  for (const char* name : names)
    if (const Json* value = field(*record, name)) out[name] = *value;
  return out;
}

// The name is put beside the entry rather than into it, so the record keeps exactly its stored
// fields.
Json readerNamedEntry(const Json& entry, const TournamentRepos& store) {
  Json out = Json::object();
  out["entry"] = entry;
  out["name"] = entryDisplayName(&entry, store);
  return out;
}

}  // namespace

// Collects the texts a match is labelled with in one call. It tolerates gaps instead of throwing:
// without a stage the shortName is empty, and without a group or round that member is null.
// Disciplines that are not in the store add nothing to the short name.
Json TournamentReader::matchLabels(const std::optional<std::string>& stageId, const std::optional<std::string>& groupId,
                                   const std::optional<std::string>& roundId) const {
  Json out = Json::object();
  std::string shortName;
  if (const Json* stage = stageId ? store_.stages.get(*stageId) : nullptr)
    for (const auto& disciplineId : strings(*stage, "disciplineIds"))
      if (const Json* d = store_.disciplines.get(disciplineId)) {
        if (!shortName.empty()) shortName += ", ";
        shortName += str(*d, "shortName");
      }
  out["shortName"] = shortName;
  out["group"] = readerLabelFields(groupId ? store_.groups.get(*groupId) : nullptr, {"name", "order"});
  out["round"] = readerLabelFields(roundId ? store_.rounds.get(*roundId) : nullptr, {"index", "name", "nameParams"});
  return out;
}

// Sorts by index whatever the mode is; only the id lists, roundIdsByGroup and roundIdsByStage,
// apply the reversed order of a mode.
Json TournamentReader::roundsByGroup(const std::string& groupId) const {
  return toList(sortedBy(where(store_.rounds, "groupId", groupId), "index"));
}

Json TournamentReader::roundIdsByGroup(const std::string& groupId) const {
  Json ids = idList(sortedBy(where(store_.rounds, "groupId", groupId), "index"));
  const Json* g = store_.groups.get(groupId);
  // The mode may be set on the group or inherited from its stage. An unknown group has no mode, so
  // its ids stay in index order.
  if (g && flagsOf(effectiveMode(*g)).reverseRoundOrder) std::reverse(ids.begin(), ids.end());
  return ids;
}

// Returns columns, a list of lists: each inner list holds the ids of rounds from the stage's
// groups that belong side by side. Elimination modes line rounds up from the end, other modes by
// index. Only the stage's mode is consulted here, not one set on a group.
Json TournamentReader::roundIdsByStage(const std::string& stageId) const {
  const Json* stage = store_.stages.get(stageId);
  ModeFlags flags = flagsOf(stage ? str(*stage, "tournamentMode") : std::string());
  Records rounds = where(store_.rounds, "stageId", stageId);
  Json columns = Json::array();
  if (!flags.elimination) {
    // Rounds with the same index share a column, and the ordered map yields the columns by
    // ascending index without another sort.
    std::map<double, Records> byIndex;
    for (const Json* r : rounds) byIndex[number(*r, "index")].push_back(r);
    for (auto& [index, list] : byIndex) {
      // Inside a column the higher order comes first, and among equal orders the higher
      // groupOrder.
      std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) {
        if (number(*a, "order") != number(*b, "order")) return number(*a, "order") > number(*b, "order");
        return number(*a, "groupOrder") > number(*b, "groupOrder");
      });
      columns.push_back(idList(list));
    }
  } else {
    // Finds the highest round index of each group, which is needed because trees of different size
    // have a different number of rounds.
    std::map<std::string, double> highest;
    for (const Json* r : rounds) {
      std::string g = str(*r, "groupId");
      auto it = highest.find(g);
      if (it == highest.end() || number(*r, "index") > it->second) highest[g] = number(*r, "index");
    }
    // The key is the distance to the group's last round, so last rounds share a column however
    // deep their trees are. With indexes 0 to 2 in group A and 0 to 1 in group B, the keys are 2,
    // 1, 0 and 1, 0. The columns become A0, then A1 with B0, then A2 with B1.
    auto key = [&](const Json* r) { return highest[str(*r, "groupId")] - number(*r, "index"); };
    // A larger distance sorts first, which puts equal keys next to each other; the loop below
    // depends on that to build its columns.
    std::stable_sort(rounds.begin(), rounds.end(), [&](const Json* a, const Json* b) {
      if (key(a) != key(b)) return key(a) > key(b);
      return number(*a, "groupOrder") > number(*b, "groupOrder");
    });
    for (std::size_t i = 0; i < rounds.size(); ++i) {
      // Testing for the first round before the key comparison prevents reading before the start of
      // `rounds`, and it ensures there is a column before back() is used.
      if (i == 0 || key(rounds[i]) != key(rounds[i - 1])) columns.push_back(Json::array());
      columns.back().push_back(str(*rounds[i], "_id"));
    }
  }
  // Turns only the sequence of columns around; the order inside a column stays as it was sorted.
  if (flags.reverseRoundOrder) std::reverse(columns.begin(), columns.end());
  return columns;
}

Json TournamentReader::matchById(const std::string& id) const {
  const Json* m = store_.matches.get(id);
  if (!m) throw EngineError("Match not found: " + id);
  return *m;
}

Json TournamentReader::matchOrNullById(const std::optional<std::string>& id) const {
  const Json* m = id ? store_.matches.get(*id) : nullptr;
  return m ? *m : Json();
}

// Follows the given ids and drops unknown ones, so the result may be shorter than the input.
Json TournamentReader::matchesByIds(const Ids& ids) const {
  Records out;
  for (const auto& id : ids)
    if (const Json* m = store_.matches.get(id)) out.push_back(m);
  return toList(out);
}

Json TournamentReader::matchesByRound(const std::string& roundId) const {
  return toList(sortedBy(where(store_.matches, "roundId", roundId), "order"));
}
Json TournamentReader::matchesByGroup(const std::string& groupId) const {
  return toList(sortedBy(where(store_.matches, "groupId", groupId), "order"));
}
Json TournamentReader::matchesByStage(const std::string& stageId) const {
  return toList(sortedBy(where(store_.matches, "stageId", stageId), "order"));
}
// Goes through the stages of the discipline. A stage shared with another discipline contributes
// its whole set of matches, including those of the other discipline.
Json TournamentReader::matchesByDiscipline(const std::string& disciplineId) const {
  Records out;
  for (const auto& s : stagesByDiscipline(disciplineId))
    for (const Json* m : where(store_.matches, "stageId", str(s, "_id"))) out.push_back(m);
  // The sort runs across stages: with orders 0 and 1 in the first stage and 0 in the second, the
  // second stage's match lands between the two. Equal orders keep the earlier stage first.
  return toList(sortedBy(out, "order"));
}

// Sorted in playing order by round and match, while the lists by round, group or stage sort by the
// match's order alone.
Json TournamentReader::matchesByEntry(const std::string& entryId) const {
  return toList(playMatches(where(store_.matches, "entryIds", entryId)));
}

// A match in state "open" is left out; only "running" and "planned" pass.
Json TournamentReader::runningAndPlannedMatchesByEntry(const std::string& entryId) const {
  Records out;
  for (const Json* m : playMatches(where(store_.matches, "entryIds", entryId))) {
    std::string state = str(*m, "state");
    if (state == "running" || state == "planned") out.push_back(m);
  }
  return toList(out);
}

namespace {
// A side is either a single id or a list of ids, as for several players on one side. Other values,
// such as null for an empty side, hold nobody.
bool sideHolds(const Json& side, const Ids& ids) {
  if (side.is_string()) return contains(ids, side.get<std::string>());
  if (side.is_array())
    for (const auto& p : side)
      if (p.is_string() && contains(ids, p.get<std::string>())) return true;
  return false;
}

// The contains check is needed before indexing, since indexing a missing key of a Json that is not
// const would add the field to the match.
void reverseArrayField(Json& m, const char* name) {
  if (m.contains(name) && m[name].is_array()) std::reverse(m[name].begin(), m[name].end());
}
}  // namespace

// Finds the stage's matches in which one of the given entries takes part. The normalizeEntries
// option "left" or "right" turns the returned copies so that the searched entry stands on that
// side; the stored matches are not touched, and any other value leaves the sides as they are.
Json TournamentReader::matchesByEntryAndStage(const Ids& entryIds, const std::string& stageId,
                                              const Json& options) const {
  std::string normalize = str(options, "normalizeEntries");
  Json out = Json::array();
  for (const Json* mp : sortedBy(where(store_.matches, "stageId", stageId), "order")) {
    const Json& m = *mp;
    bool hit = false;
    for (const auto& id : strings(m, "entryIds")) hit = hit || contains(entryIds, id);
    // The sides are a second way to find the entry, used only when entryIds gave no hit.
    const Json* sides = field(m, "entries");
    if (!hit && sides && sides->is_array())
      for (const auto& side : *sides) hit = hit || sideHolds(side, entryIds);
    if (!hit) continue;
    Json copy = m;
    bool swap = false;
    if (sides && sides->is_array() && !sides->empty()) {
      // The entry has to move only when it stands on the opposite side. Searching e with "left"
      // swaps [x, e] to [e, x] and leaves [e, x] alone. The size test keeps a match with a single
      // side from being turned.
      if (normalize == "left") swap = sideHolds(sides->back(), entryIds) && sides->size() > 1;
      if (normalize == "right") swap = sideHolds(sides->front(), entryIds) && sides->size() > 1;
    }
    // These fields are ordered by side, so they have to be turned together; reversing only the
    // entries would credit one side with the other's points and confirmations.
    if (swap) {
      reverseArrayField(copy, "entries");
      reverseArrayField(copy, "entryIds");
      reverseArrayField(copy, "confirmations");
      reverseArrayField(copy, "points");
      // Encounters are nested as encounter, set, values. Only the innermost lists are reversed, so
      // the sets stay in the order played: [[[11, 5], [9, 11]]] becomes [[[5, 11], [11, 9]]].
      if (copy.contains("encounters") && copy["encounters"].is_array())
        for (auto& encounter : copy["encounters"])
          if (encounter.is_array())
            for (auto& set : encounter)
              if (set.is_array()) std::reverse(set.begin(), set.end());
    }
    out.push_back(std::move(copy));
  }
  return out;
}

// Returns a number counted from 1, and 0 when the group has no rounds. The first match in playing
// order that is still open, planned or running decides: if it belongs to the round with index 1,
// the answer is 2.
int TournamentReader::currentRoundNumberByGroup(const std::string& groupId) const {
  Records rounds = where(store_.rounds, "groupId", groupId);
  if (rounds.empty()) return 0;
  for (const Json* m : playMatches(where(store_.matches, "groupId", groupId))) {
    std::string state = str(*m, "state");
    if (state != "open" && state != "planned" && state != "running") continue;
    // A match whose round is not in the store cannot give a number, so the search moves on to the
    // next one.
    if (const Json* r = store_.rounds.get(str(*m, "roundId"))) return static_cast<int>(integer(*r, "index")) + 1;
  }
  // Nothing is left to play, so the last round is the current one: with indexes 0 to 2 the result
  // is 3.
  std::int64_t highest = 0;
  for (const Json* r : rounds) highest = std::max(highest, integer(*r, "index"));
  return static_cast<int>(highest) + 1;
}

// Returns the larger of what exists and what is planned. Rounds with indexes 0 to 2 and
// numRoundsPlanned 5 give 5; with numRoundsPlanned 2 they give 3. An unknown group without rounds
// gives 0.
int TournamentReader::lastRoundNumberByGroup(const std::string& groupId) const {
  Records rounds = where(store_.rounds, "groupId", groupId);
  int fromRounds = 0;
  for (const Json* r : rounds) fromRounds = std::max(fromRounds, static_cast<int>(integer(*r, "index")) + 1);
  int planned = 0;
  if (const Json* g = store_.groups.get(groupId))
    planned = static_cast<int>(integer(effectiveGroupOptions(*g), "numRoundsPlanned", 0));
  return std::max(fromRounds, planned);
}

// Falls back to 20 when neither group nor stage sets a number. An explicit 0 is kept, unlike in
// minPlannedRoundsByGroup.
Json TournamentReader::maxPlannedRoundsByGroup(const std::string& groupId) const {
  Json options = effectiveGroupOptions(requireGroup(groupId));
  const Json* v = field(options, "maxPlannedRounds");
  return v && v->is_number() ? *v : Json(20);
}

// A value of 0 is treated like a missing one and becomes 1, so it cannot be used to ask for no
// rounds at all.
Json TournamentReader::minPlannedRoundsByGroup(const std::string& groupId) const {
  Json options = effectiveGroupOptions(requireGroup(groupId));
  const Json* v = field(options, "minPlannedRounds");
  return v && v->is_number() && v->get<double>() != 0 ? *v : Json(1);
}

// When no match has a readable start time the result is the text for time 0, not an empty string;
// callers have to expect that value for a group that has not started.
std::string TournamentReader::lastMatchStartDateByGroup(const std::string& groupId) const {
  std::int64_t newest = 0;
  for (const Json* m : where(store_.matches, "groupId", groupId)) newest = std::max(newest, startMs(*m));
  return isoTime(newest);
}

// A match is blocked when one of its entries is paused or appears in an active match, whether that
// one is announced or not. A match without entries passes, since nobody in it can be busy.
bool TournamentReader::checkIfMatchCanBePlayed(const Json& match) const {
  for (const auto& id : strings(match, "entryIds")) {
    // An id without an entry record cannot be paused, but it is still looked for in the active
    // matches below.
    const Json* e = store_.entries.get(id);
    if (e && flag(*e, "paused")) return false;
    for (const Json* am : store_.activeMatches.all())
      if (listHas(*am, "entryIds", id)) return false;
  }
  return true;
}

// The first match in playing order that is open and whose entries are free; an earlier match with
// a busy or paused entry is passed over rather than waited for.
Json TournamentReader::nextMatchByGroup(const std::string& groupId) const {
  for (const Json* m : playMatches(where(store_.matches, "groupId", groupId)))
    if (str(*m, "state") == "open" && checkIfMatchCanBePlayed(*m)) return *m;
  return Json();
}

// Unlike nextMatchByGroup this does not ask whether the entries are free, so matches of busy or
// paused entries are listed too. A limit of 0 or less means no limit.
Json TournamentReader::nextMatchesByGroup(const std::string& groupId, const Json& options) const {
  bool includePlanned = opt(options, "includePlanned", false);
  std::int64_t limit = optInt(options, "limit", 0);
  Json out = Json::array();
  for (const Json* m : playMatches(where(store_.matches, "groupId", groupId))) {
    std::string state = str(*m, "state");
    if (state != "open" && !(includePlanned && state == "planned")) continue;
    out.push_back(*m);
    if (limit > 0 && static_cast<std::int64_t>(out.size()) >= limit) break;
  }
  return out;
}

// Puts the running groups that have waited longest for a match first, judged by the newest start
// time among their matches. Groups that have not started count as time 0 and lead. Groups in
// another state and unknown ids are dropped.
Json TournamentReader::groupOrderByLastCourtAssignment(const Ids& groupIds, int offset) const {
  auto running = [&](const std::string& id) {
    const Json* g = store_.groups.get(id);
    return g && str(*g, "state") == "running";
  };
  Json out = Json::array();
  // With fewer than two groups there is nothing to order, but the running check still applies.
  if (groupIds.size() < 2) {
    for (const auto& id : groupIds)
      if (running(id)) out.push_back(id);
    return out;
  }
  struct Keyed {
    std::string id;
    std::int64_t start;
    long long rotation;
  };
  std::vector<Keyed> keyed;
  long long n = static_cast<long long>(groupIds.size());
  for (long long r = 0; r < n; ++r) {
    const std::string& id = groupIds[static_cast<std::size_t>(r)];
    if (!running(id)) continue;
    std::int64_t newest = 0;
    for (const Json* m : where(store_.matches, "groupId", id)) newest = std::max(newest, startMs(*m));
    // Ranks groups with equal start times, counting backwards from offset. The second modulo is
    // needed because % gives a negative result for a negative operand. For three groups, offset 1
    // ranks positions 0, 1, 2 as 1, 0, 2, and offset 0 ranks them as 0, 2, 1.
    keyed.push_back({id, newest, (((offset - r) % n) + n) % n});
  }
  // The rotation only breaks ties; a group whose last match started earlier goes first in any
  // case.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.rotation < b.rotation;
  });
  for (const auto& k : keyed) out.push_back(k.id);
  return out;
}

// Mixes the upcoming matches of the running groups, taking one from each in turn and starting with
// the group that has waited longest.
Json TournamentReader::allNextMatches(const std::string& tournamentId, const Json& options) const {
  Ids groupIds;
  for (const auto& g : groupsByTournament(tournamentId)) groupIds.push_back(str(g, "_id"));
  Json ordered = groupOrderByLastCourtAssignment(groupIds, 0);
  std::int64_t limit = optInt(options, "limit", 0);
  Json perGroup = Json::object();
  perGroup["includePlanned"] = opt(options, "includePlanned", false);
  // Divides the limit among the groups and rounds up: limit 5 with 3 groups gives (5 + 3 - 1) / 3
  // = 2 matches per group. The test for an empty list prevents a division by zero.
  if (limit > 0 && !ordered.empty())
    perGroup["limit"] =
        (limit + static_cast<std::int64_t>(ordered.size()) - 1) / static_cast<std::int64_t>(ordered.size());
  std::vector<Json> lists;
  for (const auto& id : ordered) lists.push_back(nextMatchesByGroup(id.get<std::string>(), perGroup));
  Json all = interleave(lists);
  // Rounding up can collect too many, 6 instead of 5 in that example, so the tail is cut off after
  // mixing.
  if (limit > 0 && static_cast<std::int64_t>(all.size()) > limit) all.erase(all.begin() + limit, all.end());
  return all;
}

// The most recently started match comes first; matches without a readable start time end up last.
Json TournamentReader::allPreviousMatches(const std::string& tournamentId) const {
  Records played = store_.matches.filter(
      [&](const Json& m) { return str(m, "tournamentId") == tournamentId && str(m, "state") == "played"; });
  std::stable_sort(played.begin(), played.end(),
                   [](const Json* a, const Json* b) { return startMs(*a) > startMs(*b); });
  return toList(played);
}

// Lists what could be played on a court, taken from the groups assigned to it. Matches that
// already have a court come first by court number, the others follow in the mixed group order. A
// court without an assignment gives an empty list.
Json TournamentReader::nextMatchesByCourt(const std::string& tournamentId, const std::string& courtId,
                                          const Json& options) const {
  Json assignment = courtAssignmentById(tournamentId, courtId);
  if (assignment.is_null()) return Json::array();
  bool includeBlocked = opt(options, "includeBlocked", false);
  Json ordered = groupOrderByLastCourtAssignment(strings(assignment, "groupIds"), 0);
  std::vector<Json> lists;
  for (const auto& id : ordered) {
    Json list = Json::array();
    for (const Json* m : playMatches(where(store_.matches, "groupId", id.get<std::string>()))) {
      // Here includeBlocked lets planned matches in; it does not bring back matches whose entries
      // are paused or playing, which are removed further down.
      std::string state = str(*m, "state");
      if (state == "open" || (includeBlocked && state == "planned")) list.push_back(*m);
    }
    lists.push_back(std::move(list));
  }
  std::set<std::string> playing;
  // Only announced active matches make their entries busy. A match that is on a court but not yet
  // announced therefore stays in the list, and such matches form the leading part of the result.
  for (const Json* am : store_.activeMatches.all())
    if (flag(*am, "announced"))
      for (const auto& e : strings(*am, "entryIds")) playing.insert(e);
  // A match can be active on several courts, and the lowest number counts. No value means that it
  // is on no court; a court without a record counts as number 0 and sorts first.
  auto courtNumberOf = [&](const std::string& matchId) -> std::optional<double> {
    std::optional<double> best;
    for (const Json* am : store_.activeMatches.where("matchId", matchId)) {
      const Json* court = store_.courts.get(str(*am, "courtId"));
      double n = court ? number(*court, "number") : 0;
      if (!best || n < *best) best = n;
    }
    return best;
  };
  std::vector<std::pair<double, Json>> onCourt;
  Json others = Json::array();
  // The lists are mixed before filtering, so dropping a blocked match does not change the relative
  // order of the rest.
  for (const auto& m : interleave(lists)) {
    bool blocked = false;
    for (const auto& e : strings(m, "entryIds")) {
      const Json* entry = store_.entries.get(e);
      if ((entry && flag(*entry, "paused")) || playing.count(e)) blocked = true;
    }
    if (blocked) continue;
    if (auto n = courtNumberOf(str(m, "_id")))
      onCourt.emplace_back(*n, m);
    else
      others.push_back(m);
  }
  // Matches with the same court number keep their mixed order, because the sort is stable.
  std::stable_sort(onCourt.begin(), onCourt.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Json out = Json::array();
  for (auto& [n, m] : onCourt) out.push_back(m);
  for (auto& m : others) out.push_back(m);
  return out;
}

// ------------------------------------------------ entries and relations

Json TournamentReader::entryById(const std::string& id) const {
  const Json* e = store_.entries.get(id);
  if (!e) throw EngineError("Entry not found: " + id);
  return *e;
}

Json TournamentReader::entryOrNullById(const std::optional<std::string>& id) const {
  const Json* e = id ? store_.entries.get(*id) : nullptr;
  return e ? *e : Json();
}

// Returns the entry with its display name and, for a team, its members in the same form. A missing
// id or an unknown entry gives null.
Json TournamentReader::namedEntryById(const std::optional<std::string>& id) const {
  const Json* entry = id ? store_.entries.get(*id) : nullptr;
  if (!entry) return Json();
  Json out = readerNamedEntry(*entry, store_);
  if (str(*entry, "type") == "team") {
    Json members = Json::array();
    const Json* places = field(*entry, "players");
    if (places && places->is_array())
      for (const Json& place : *places) {
        const Json* member = place.is_string() ? store_.entries.get(place.get_ref<const std::string&>()) : nullptr;
        members.push_back(member ? readerNamedEntry(*member, store_) : Json());
      }
    out["members"] = std::move(members);
  }
  return out;
}

// Follows the order of the ids and leaves out those without an entry, so many queries can collect
// ids first and resolve them here.
Json TournamentReader::entriesByIds(const Ids& ids) const {
  Records out;
  for (const auto& id : ids)
    if (const Json* e = store_.entries.get(id)) out.push_back(e);
  return toList(out);
}

Json TournamentReader::allPlayersAndTeams() const { return toList(store_.entries.all()); }

// Deactivation is judged per relation: an entry with one deactivated and one active relation in
// the discipline is still listed.
Json TournamentReader::entryIdsByDiscipline(const std::string& disciplineId, const Json& options) const {
  Ids out;
  std::set<std::string> seen;
  for (const Json* r : relationsOfDiscipline(disciplineId, opt(options, "includeDeactivated", false)))
    pushUnique(out, seen, str(*r, "entryId"));
  return toJsonList(out);
}

Json TournamentReader::entriesByDiscipline(const std::string& disciplineId, const Json& options) const {
  return entriesByIds(stringsOf(entryIdsByDiscipline(disciplineId, options)));
}

// An entry that plays in several of the disciplines appears once, at its place in the first of
// them.
Json TournamentReader::entriesByDisciplines(const Ids& disciplineIds, const Json& options) const {
  Ids ids;
  std::set<std::string> seen;
  for (const auto& d : disciplineIds)
    for (const auto& id : stringsOf(entryIdsByDiscipline(d, options))) pushUnique(ids, seen, id);
  return entriesByIds(ids);
}

// The deactivated filter runs on the discipline's relations before the stage is compared, so a
// relation is judged by its own flag.
Json TournamentReader::entryIdsByDisciplineAndStage(const std::string& disciplineId, const std::string& stageId,
                                                    const Json& options) const {
  Ids out;
  std::set<std::string> seen;
  for (const Json* r : relationsOfDiscipline(disciplineId, opt(options, "includeDeactivated", false)))
    if (str(*r, "stageId") == stageId) pushUnique(out, seen, str(*r, "entryId"));
  return toJsonList(out);
}

// Returns entry ids, not entry records. The first stage is the one with the lowest order; a
// discipline without stages gives the ids of its whole field.
Json TournamentReader::entriesOfFirstStage(const std::string& disciplineId, const Json& options) const {
  Json stages = stagesByDiscipline(disciplineId);
  if (stages.empty()) return entryIdsByDiscipline(disciplineId, options);
  return entryIdsByDisciplineAndStage(disciplineId, str(stages[0], "_id"), options);
}

// Gives the first-stage entry ids per discipline, limited to disciplines that have not got going
// yet. If that leaves none, the complete list of disciplines is returned instead.
Json TournamentReader::entriesGroupedByDisciplines(const std::string& tournamentId) const {
  Json disciplines = disciplinesByTournament(tournamentId);
  auto group = [&](const Json& d) {
    Json item = Json::object();
    item["disciplineId"] = str(d, "_id");
    item["entryIds"] = entriesOfFirstStage(str(d, "_id"));
    return item;
  };
  Json out = Json::array();
  for (const auto& d : disciplines) {
    Json latest = latestStageOrNullByDiscipline(str(d, "_id"));
    // A discipline without a stage gets an empty state and therefore counts as not yet started.
    std::string state = latest.is_null() ? std::string() : str(latest, "state");
    if (state != "running" && state != "group-creation" && state != "finished") out.push_back(group(d));
  }
  if (out.empty())
    for (const auto& d : disciplines) out.push_back(group(d));
  return out;
}

// An entry is hidden when it is deactivated in one of the group's disciplines, even if the
// deactivated relation belongs to another stage. For an unknown group the discipline list is
// empty, so nothing is filtered by it.
Json TournamentReader::entryAssignmentsByGroup(const std::string& groupId, const Json& options) const {
  bool includeDeactivated = opt(options, "includeDeactivated", false);
  const Json* g = store_.groups.get(groupId);
  Ids disciplines = g ? strings(*g, "disciplineIds") : Ids();
  Records out;
  for (const Json* r : sortedBy(where(store_.entryRelations, "groupId", groupId), "order"))
    if (includeDeactivated || !entryDeactivatedIn(str(*r, "entryId"), disciplines)) out.push_back(r);
  return toList(out);
}

Json TournamentReader::entryIdsByGroup(const std::string& groupId, const Json& options) const {
  Json out = Json::array();
  for (const auto& r : entryAssignmentsByGroup(groupId, options)) out.push_back(str(r, "entryId"));
  return out;
}

Json TournamentReader::entriesByGroup(const std::string& groupId, const Json& options) const {
  return entriesByIds(stringsOf(entryIdsByGroup(groupId, options)));
}

// Deactivated relations are included. A missing groupId and an explicit null both mean no group,
// and one such relation is enough for the entry to be listed even if another relation has a group.
Json TournamentReader::entriesWithoutGroup(const Ids& disciplineIds) const {
  Ids out;
  std::set<std::string> seen;
  for (const auto& d : disciplineIds)
    for (const Json* r : relationsOfDiscipline(d, true)) {
      const Json* g = field(*r, "groupId");
      if (!g || g->is_null()) pushUnique(out, seen, str(*r, "entryId"));
    }
  return toJsonList(out);
}

Json TournamentReader::deactivatedEntryIdsByDiscipline(const Ids& disciplineIds) const {
  Ids out;
  std::set<std::string> seen;
  for (const auto& d : disciplineIds)
    for (const Json* r : relationsOfDiscipline(d, true))
      if (flag(*r, "deactivated")) pushUnique(out, seen, str(*r, "entryId"));
  return toJsonList(out);
}

// The pause is read from the entry itself, so it applies in whichever group the entry plays.
Json TournamentReader::pausedEntryIdsByGroup(const std::string& groupId) const {
  Ids out;
  std::set<std::string> seen;
  for (const Json* r : sortedBy(where(store_.entryRelations, "groupId", groupId), "order")) {
    const Json* e = store_.entries.get(str(*r, "entryId"));
    if (e && flag(*e, "paused")) pushUnique(out, seen, str(*r, "entryId"));
  }
  return toJsonList(out);
}

// Collects the entries through their relations, in relation order. An entry without a relation in
// this tournament, for example one that is only pre-registered, is not included.
Json TournamentReader::entriesByTournament(const std::string& tournamentId) const {
  Ids ids;
  std::set<std::string> seen;
  for (const Json* r : sortedBy(store_.entryRelations.all(), "order"))
    if (str(*r, "tournamentId") == tournamentId) pushUnique(ids, seen, str(*r, "entryId"));
  return entriesByIds(ids);
}

// Gives a player the same shape as a team: the entries list holds the player as its only member,
// so readers of the result need no case distinction.
Json TournamentReader::convertPlayerToSimple(const Json& entry) const {
  Json out = Json::object();
  out["_id"] = str(entry, "_id");
  out["name"] = entryDisplayName(&entry, store_);
  Json self = Json::object();
  self["_id"] = out["_id"];
  self["name"] = out["name"];
  // Json::array spells out a list with one element; bare braces around a single Json do not
  // reliably give that.
  out["entries"] = Json::array({self});
  return out;
}

// Reduces a team to ids and names, with the team name built from its members as "A / B". Entries
// of another type, including "team_name", go the player's way and stand for themselves.
Json TournamentReader::convertEntryToSimple(const Json& entry) const {
  if (str(entry, "type") != "team") return convertPlayerToSimple(entry);
  Json out = Json::object();
  out["_id"] = str(entry, "_id");
  Json members = Json::array();
  std::string name;
  for (const auto& p : strings(entry, "players")) {
    const Json* member = store_.entries.get(p);
    // Unknown members are skipped, so positions here need not match the team's players;
    // namedEntryById keeps a null in such a place.
    if (!member) continue;
    Json m = Json::object();
    m["_id"] = p;
    m["name"] = entryDisplayName(member, store_);
    if (!name.empty()) name += " / ";
    name += m["name"].get<std::string>();
    members.push_back(std::move(m));
  }
  out["name"] = name;
  out["entries"] = std::move(members);
  return out;
}

Json TournamentReader::simpleEntriesByTournament() const {
  Json out = Json::array();
  auto id = store_.getTournamentId();
  if (!id) return out;
  for (const auto& e : entriesByTournament(*id)) out.push_back(convertEntryToSimple(e));
  return out;
}

Json TournamentReader::simpleEntryById(const std::optional<std::string>& id) const {
  if (!id) return Json();
  const Json* e = store_.entries.get(*id);
  return e ? convertEntryToSimple(*e) : Json();
}

// Looks only for relations held by this very entry. A player who is there as part of a team is
// found by isPlayerCheckedIn instead. Without a disciplineId a relation in any discipline of the
// tournament is enough.
bool TournamentReader::isEntryCheckedIn(const std::string& tournamentId, const std::string& entryId,
                                        const std::optional<std::string>& disciplineId) const {
  for (const Json* r : store_.entryRelations.where("entryId", entryId))
    if (str(*r, "tournamentId") == tournamentId && (!disciplineId || str(*r, "disciplineId") == *disciplineId))
      return true;
  return false;
}

// Searches the playerIds of the relations, so it also finds players who take part through a team.
bool TournamentReader::isPlayerCheckedIn(const std::string& tournamentId, const std::string& playerId,
                                         const std::optional<std::string>& disciplineId) const {
  for (const Json* r : store_.entryRelations.where("playerIds", playerId))
    if (str(*r, "tournamentId") == tournamentId && (!disciplineId || str(*r, "disciplineId") == *disciplineId))
      return true;
  return false;
}

bool TournamentReader::isEntryAssignedToDiscipline(const std::string& tournamentId, const std::string& entryId,
                                                   const std::string& disciplineId) const {
  return isEntryCheckedIn(tournamentId, entryId, disciplineId);
}

Json TournamentReader::assignments(const std::string& tournamentId) const {
  return toList(sortedBy(
      store_.entryRelations.filter([&](const Json& r) { return str(r, "tournamentId") == tournamentId; }), "order"));
}

// Includes deactivated relations, unlike the default of entryIdsByDiscipline.
Json TournamentReader::assignmentsByDiscipline(const std::string& disciplineId) const {
  return toList(relationsOfDiscipline(disciplineId, true));
}

Json TournamentReader::assignmentsByPlayerId(const std::string& tournamentId, const std::string& playerId) const {
  Records out;
  for (const Json* r : sortedBy(store_.entryRelations.where("playerIds", playerId), "order"))
    if (str(*r, "tournamentId") == tournamentId) out.push_back(r);
  return toList(out);
}

// The given ids may be entries or players: a relation matches by its entryId or by one of its
// playerIds. Filtering the relations once keeps one that matches several ids from being listed
// twice.
Json TournamentReader::assignmentsByEntryIds(const std::string& tournamentId, const Ids& entryIds) const {
  return toList(sortedBy(store_.entryRelations.filter([&](const Json& r) {
    if (str(r, "tournamentId") != tournamentId) return false;
    if (contains(entryIds, str(r, "entryId"))) return true;
    for (const auto& p : strings(r, "playerIds"))
      if (contains(entryIds, p)) return true;
    return false;
  }),
                         "order"));
}

// Direct means by entryId only; a player's relations through a team are not returned.
Json TournamentReader::directAssignmentsByEntryId(const std::string& tournamentId, const std::string& entryId) const {
  Records out;
  for (const Json* r : sortedBy(store_.entryRelations.where("entryId", entryId), "order"))
    if (str(*r, "tournamentId") == tournamentId) out.push_back(r);
  return toList(out);
}

Json TournamentReader::directAssignmentByEntryIdAndDiscipline(const std::string& tournamentId,
                                                              const std::string& entryId,
                                                              const std::string& disciplineId) const {
  for (const auto& r : directAssignmentsByEntryId(tournamentId, entryId))
    if (str(r, "disciplineId") == disciplineId) return r;
  return Json();
}

// For a team the ids of its players are searched as well, so the result also holds what its
// members play on their own or with other partners. For a team T of p and q, the search runs over
// T, p and q.
Json TournamentReader::allAssignmentsByEntryId(const std::string& tournamentId, const std::string& entryId) const {
  Ids ids = {entryId};
  if (const Json* e = store_.entries.get(entryId))
    if (str(*e, "type") == "team")
      for (const auto& p : strings(*e, "players")) ids.push_back(p);
  return assignmentsByEntryIds(tournamentId, ids);
}

// Keeps one relation per discipline, the one with the highest order, while the disciplines stay in
// the order they were first met. Relations of order 1 in D1, 2 in D2 and 5 in D1 give the one of
// order 5, then the one of order 2.
Json TournamentReader::disciplineAssignmentsByPlayerId(const std::string& tournamentId,
                                                       const std::string& playerId) const {
  std::vector<std::string> order;
  std::map<std::string, Json> best;
  for (const auto& r : assignmentsByPlayerId(tournamentId, playerId)) {
    std::string d = str(r, "disciplineId");
    auto it = best.find(d);
    if (it == best.end()) {
      order.push_back(d);
      best[d] = r;
    } else if (number(r, "order") > number(it->second, "order")) {
      it->second = r;
    }
  }
  Json out = Json::array();
  for (const auto& d : order) out.push_back(best[d]);
  return out;
}

// The id may be an entry or a player inside one; the relation with the lowest order wins. Not
// finding one is an error here, where directAssignmentByEntryIdAndDiscipline returns null.
Json TournamentReader::assignmentByEntryAndStageId(const std::string& entryId, const std::string& stageId) const {
  for (const Json* r : sortedBy(store_.entryRelations.where("stageId", stageId), "order"))
    if (str(*r, "entryId") == entryId || listHas(*r, "playerIds", entryId)) return *r;
  throw EngineError("Assignment not found: " + entryId + " " + stageId);
}

namespace {
// Adds the people behind an entry: the players of a team, or the entry itself for a player and for
// the types that carry only a name. A new entry type needs a branch here, because an unknown type
// throws.
void addPlayersOf(const Json& entry, Ids& out, std::set<std::string>& seen) {
  std::string type = str(entry, "type");
  if (type == "team") {
    for (const auto& p : strings(entry, "players"))
      if (!p.empty()) pushUnique(out, seen, p);
  } else if (type == "player" || type == "player_name" || type == "team_name") {
    pushUnique(out, seen, str(entry, "_id"));
  } else if (type == "pre-registration-no-partner") {
    // This entry only marks that a partner is absent, so it adds nobody.
    return;
  } else {
    throw UnreachableCaseError(Json(type));
  }
}
}  // namespace

// Resolves the entries first and then their players, so a player who appears in several entries or
// disciplines is listed once. The options reach the relation filter and decide about deactivated
// relations.
Json TournamentReader::playerIdsByDisciplines(const Ids& disciplineIds, const Json& options) const {
  Ids out;
  std::set<std::string> seen;
  for (const auto& d : disciplineIds)
    for (const auto& e : entriesByDiscipline(d, options)) addPlayersOf(e, out, seen);
  return toJsonList(out);
}

Json TournamentReader::playerIdsByDiscipline(const std::string& disciplineId, const Json& options) const {
  return playerIdsByDisciplines({disciplineId}, options);
}

Json TournamentReader::playersByDiscipline(const std::string& disciplineId, const Json& options) const {
  return entriesByIds(stringsOf(playerIdsByDiscipline(disciplineId, options)));
}

// Reads the playerIds stored on the relations and does not look at the entries, so deactivated
// relations count and an entry of an unknown type cannot cause an error.
Json TournamentReader::playerIdsByTournament(const std::string& tournamentId) const {
  Ids out;
  std::set<std::string> seen;
  for (const auto& r : assignments(tournamentId))
    for (const auto& p : strings(r, "playerIds")) pushUnique(out, seen, p);
  return toJsonList(out);
}

Json TournamentReader::playersByTournament(const std::string& tournamentId) const {
  return entriesByIds(stringsOf(playerIdsByTournament(tournamentId)));
}

Json TournamentReader::teamsByPlayerId(const std::string& playerId) const {
  return toList(store_.entries.filter(
      [&](const Json& e) { return str(e, "type") == "team" && listHas(e, "players", playerId); }));
}

// Returns null for an unknown id, unlike the ById methods for groups, matches or entries, which
// throw.
Json TournamentReader::preRegistrationById(const std::string& id) const {
  const Json* p = store_.preRegistrations.get(id);
  return p ? *p : Json();
}

Json TournamentReader::preRegistrations(const std::string& tournamentId) const {
  return toList(sortedBy(
      store_.preRegistrations.filter([&](const Json& p) { return str(p, "tournamentId") == tournamentId; }), "order"));
}

Json TournamentReader::preRegistrationsByDiscipline(const std::string& disciplineId) const {
  return toList(sortedBy(where(store_.preRegistrations, "disciplineId", disciplineId), "order"));
}

Json TournamentReader::preRegistrationEntryIdsByDiscipline(const std::string& disciplineId) const {
  Ids out;
  std::set<std::string> seen;
  for (const auto& p : preRegistrationsByDiscipline(disciplineId)) pushUnique(out, seen, str(p, "entryId"));
  return toJsonList(out);
}

// Pre-registrations whose entry is not in the store drop out when the ids are resolved.
Json TournamentReader::preRegistrationEntriesByDiscipline(const std::string& disciplineId) const {
  return entriesByIds(stringsOf(preRegistrationEntryIdsByDiscipline(disciplineId)));
}

Json TournamentReader::preRegistrationEntriesByTournament(const std::string& tournamentId) const {
  Ids out;
  std::set<std::string> seen;
  for (const auto& p : preRegistrations(tournamentId)) pushUnique(out, seen, str(p, "entryId"));
  return entriesByIds(out);
}

Json TournamentReader::preRegistrationsByPlayerId(const std::string& tournamentId, const std::string& playerId) const {
  Records out;
  for (const Json* p : sortedBy(store_.preRegistrations.where("playerIds", playerId), "order"))
    if (str(*p, "tournamentId") == tournamentId) out.push_back(p);
  return toList(out);
}

Json TournamentReader::preRegistrationsByEntryId(const std::string& tournamentId, const std::string& entryId) const {
  Records out;
  for (const Json* p : sortedBy(store_.preRegistrations.where("entryId", entryId), "order"))
    if (str(*p, "tournamentId") == tournamentId) out.push_back(p);
  return toList(out);
}

// Returns a single record, the first that fits, or null; it does not return a list.
Json TournamentReader::preRegistrationsByDisciplineAndEntryId(const std::string& disciplineId,
                                                              const std::string& entryId) const {
  for (const Json* p : store_.preRegistrations.where("entryId", entryId))
    if (str(*p, "disciplineId") == disciplineId) return *p;
  return Json();
}

// The same lookup with its arguments the other way round. Both are strings, so a mix-up would
// compile without notice.
Json TournamentReader::preRegistrationByEntryIdAndDiscipline(const std::string& entryId,
                                                             const std::string& disciplineId) const {
  return preRegistrationsByDisciplineAndEntryId(disciplineId, entryId);
}

Json TournamentReader::preRegisteredPlayersByDiscipline(const std::string& disciplineId) const {
  Ids out;
  std::set<std::string> seen;
  for (const auto& e : preRegistrationEntriesByDiscipline(disciplineId)) addPlayersOf(e, out, seen);
  return toJsonList(out);
}

// The id that stands for a partner still to be found is left out, otherwise it would be listed and
// counted as a player.
Json TournamentReader::preRegisteredPlayerIdsByTournament(const std::string& tournamentId) const {
  Ids out;
  std::set<std::string> seen;
  for (const auto& p : preRegistrations(tournamentId))
    for (const auto& id : strings(p, "playerIds"))
      if (id != NO_PARTNER_ENTRY_ID) pushUnique(out, seen, id);
  return toJsonList(out);
}

Json TournamentReader::preRegisteredPlayerByTournament(const std::string& tournamentId) const {
  return entriesByIds(stringsOf(preRegisteredPlayerIdsByTournament(tournamentId)));
}

namespace {
// Asks for a relation held by this id itself; one that merely contains it as a player does not
// count.
bool checkedInTo(const TournamentRepos& store, const std::string& id, const std::string& disciplineId) {
  for (const Json* r : store.entryRelations.where("entryId", id))
    if (str(*r, "disciplineId") == disciplineId) return true;
  return false;
}
// A pre-registration counts as checked in when its entry, or one of its players alone, has a
// relation in the same discipline. A player who was checked in as part of a different team is not
// recognised here.
bool preRegistrationCheckedIn(const TournamentRepos& store, const Json& p) {
  std::string d = str(p, "disciplineId");
  if (checkedInTo(store, str(p, "entryId"), d)) return true;
  for (const auto& id : strings(p, "playerIds"))
    if (checkedInTo(store, id, d)) return true;
  return false;
}
}  // namespace

// Gives the player's pre-registrations that have not led to a check-in yet.
Json TournamentReader::openPreRegistrationsByPlayerId(const std::string& tournamentId,
                                                      const std::string& playerId) const {
  Json out = Json::array();
  for (const auto& p : preRegistrationsByPlayerId(tournamentId, playerId)) {
    std::string d = str(p, "disciplineId");
    bool held = false;
    // Searching by playerIds covers the case preRegistrationCheckedIn misses: if p pre-registered
    // with q but was checked in with r in the same discipline, the old pre-registration is no
    // longer open for p.
    for (const Json* r : store_.entryRelations.where("playerIds", playerId))
      held = held || str(*r, "disciplineId") == d;
    if (held || preRegistrationCheckedIn(store_, p)) continue;
    out.push_back(p);
  }
  return out;
}

// Starts from the checked-in players and goes through their pre-registrations. One that is checked
// in adds its entry id, so teams can join the list; one that is still outstanding removes the
// player.
Json TournamentReader::entryIdsWithCompletedPreRegistrations(const std::string& tournamentId) const {
  Ids players = stringsOf(playerIdsByTournament(tournamentId));
  Ids result = players;
  auto add = [&](const std::string& id) {
    if (!contains(result, id)) result.push_back(id);
  };
  auto drop = [&](const std::string& id) { result.erase(std::remove(result.begin(), result.end(), id), result.end()); };
  // Walks over `players` and not `result`, because add and drop change `result` during the loop.
  for (const auto& player : players)
    for (const auto& p : preRegistrationsByPlayerId(tournamentId, player)) {
      if (preRegistrationCheckedIn(store_, p))
        add(str(p, "entryId"));
      else
        drop(player);
    }
  return toJsonList(result);
}

// Covers both the disciplines the player is checked in to and the pre-registrations still open.
// The latter leave out disciplines the player already holds, so those are not asked about twice.
bool TournamentReader::hasUnPaidDisciplines(const std::string& tournamentId, const std::string& playerId) const {
  auto paid = [&](const std::string& disciplineId) {
    Json payment = entryFeePaymentByPlayerAndDiscipline(playerId, disciplineId);
    // No payment record counts as unpaid.
    return !payment.is_null() && flag(payment, "paid");
  };
  for (const auto& r : assignmentsByPlayerId(tournamentId, playerId))
    if (!paid(str(r, "disciplineId"))) return true;
  for (const auto& p : openPreRegistrationsByPlayerId(tournamentId, playerId))
    if (!paid(str(p, "disciplineId"))) return true;
  return false;
}

Json TournamentReader::entryFeePaymentByPlayerAndDiscipline(const std::string& playerId,
                                                            const std::string& disciplineId) const {
  for (const Json* p : store_.entryFeePayments.where("playerId", playerId))
    if (str(*p, "disciplineId") == disciplineId) return *p;
  return Json();
}

// Looks at the relations rather than the groups: true as long as no entry of the discipline has
// been placed. A discipline without relations is true as well.
bool TournamentReader::allGroupsEmpty(const std::string& disciplineId) const {
  for (const Json* r : store_.entryRelations.where("disciplineId", disciplineId)) {
    const Json* g = field(*r, "groupId");
    if (g && !g->is_null()) return false;
  }
  return true;
}

// ------------------------------------------------ counts

int TournamentReader::numberOfEntriesInDiscipline(const std::string& disciplineId) const {
  // Counts relations, not distinct entries: an entry with relations in two stages counts twice.
  // Deactivated ones are included.
  return static_cast<int>(store_.entryRelations.count("disciplineId", disciplineId));
}

// Restricting the count to the stage with the lowest order keeps entries that moved on to later
// stages from being counted again.
int TournamentReader::numberOfEntriesInFirstStage(const std::string& disciplineId) const {
  Json stages = stagesByDiscipline(disciplineId);
  if (stages.empty()) return numberOfEntriesInDiscipline(disciplineId);
  std::string first = str(stages[0], "_id");
  int n = 0;
  // The comparison adds 1 for a relation of the first stage and 0 otherwise.
  for (const Json* r : store_.entryRelations.where("disciplineId", disciplineId)) n += str(*r, "stageId") == first;
  return n;
}

namespace {
// Counts distinct entries, so several relations of one entry give 1. Relations whose entry is not
// in the store are ignored.
int countEntriesOfTypes(const TournamentRepos& store, const Records& relations,
                        std::initializer_list<const char*> types) {
  std::set<std::string> seen;
  for (const Json* r : relations) {
    const Json* e = store.entries.get(str(*r, "entryId"));
    if (!e) continue;
    std::string type = str(*e, "type");
    for (const char* t : types)
      if (type == t) seen.insert(str(*e, "_id"));
  }
  return static_cast<int>(seen.size());
}
}  // namespace

// Adds up the disciplines, so a team that plays in two of them counts twice.
int TournamentReader::numberOfTeams(const std::string& tournamentId) const {
  int total = 0;
  for (const auto& d : disciplinesByTournament(tournamentId)) total += numberOfTeamsByDiscipline(str(d, "_id"));
  return total;
}

int TournamentReader::numberOfTeamsByDiscipline(const std::string& disciplineId) const {
  return countEntriesOfTypes(store_, store_.entryRelations.where("disciplineId", disciplineId), {"team", "team_name"});
}

int TournamentReader::numberOfPlayersByDiscipline(const std::string& disciplineId) const {
  return countEntriesOfTypes(store_, store_.entryRelations.where("disciplineId", disciplineId),
                             {"player", "player_name"});
}

// Counts people once for the whole tournament, however many disciplines they play in.
int TournamentReader::numberOfCheckedInPlayers(const std::string& tournamentId) const {
  return static_cast<int>(playerIdsByTournament(tournamentId).size());
}

// Distinct players across the tournament. numberOfPreRegisteredPlayers adds up per discipline
// instead, so its total can be higher.
int TournamentReader::simpleNumberOfPreRegisteredPlayers(const std::string& tournamentId) const {
  return static_cast<int>(preRegisteredPlayerIdsByTournament(tournamentId).size());
}

// Takes the entry id and the player ids together and keeps those whose entry is of a player type.
// A single player can be named in both fields, and the set counts that once; teams and unknown ids
// fall away.
int TournamentReader::numberOfPreRegistrationPlayersByDiscipline(const std::string& disciplineId) const {
  std::set<std::string> seen;
  for (const Json* p : store_.preRegistrations.where("disciplineId", disciplineId)) {
    Ids ids = {str(*p, "entryId")};
    for (const auto& id : strings(*p, "playerIds")) ids.push_back(id);
    for (const auto& id : ids) {
      const Json* e = store_.entries.get(id);
      if (!e) continue;
      std::string type = str(*e, "type");
      if (type == "player" || type == "player_name") seen.insert(id);
    }
  }
  return static_cast<int>(seen.size());
}

int TournamentReader::numberOfPreRegisteredTeamsByDiscipline(const std::string& disciplineId) const {
  std::set<std::string> seen;
  for (const Json* p : store_.preRegistrations.where("disciplineId", disciplineId)) {
    const Json* e = store_.entries.get(str(*p, "entryId"));
    if (!e) continue;
    std::string type = str(*e, "type");
    if (type == "team" || type == "team_name") seen.insert(str(*e, "_id"));
  }
  return static_cast<int>(seen.size());
}

// Counts pre-registration records of whatever type, without looking at the entries behind them.
int TournamentReader::numberOfPreRegistrationEntriesByDiscipline(const std::string& disciplineId) const {
  return static_cast<int>(store_.preRegistrations.count("disciplineId", disciplineId));
}

namespace {
// Splits the counts at each discipline's own limit before adding them up, so free places in one
// discipline do not offset a waiting list in another. With 20 for a limit of 16 and 10 without a
// limit the result is num 26, waitingList 4, total 30.
Json waitingListCount(const Json& disciplines, const std::function<int(const std::string&)>& countOf) {
  std::int64_t num = 0, waiting = 0;
  for (const auto& d : disciplines) {
    std::int64_t c = countOf(str(d, "_id"));
    const Json* limit = field(d, "preRegistrationLimit");
    // A missing limit, or one that is not a number, means unlimited. A count equal to the limit
    // leaves nobody waiting.
    if (limit && limit->is_number() && c > toInteger(*limit)) {
      num += toInteger(*limit);
      waiting += c - toInteger(*limit);
    } else {
      num += c;
    }
  }
  Json out = Json::object();
  out["num"] = num;
  out["waitingList"] = waiting;
  out["total"] = num + waiting;
  return out;
}
}  // namespace

Json TournamentReader::numberOfPreRegisteredPlayers(const std::string& tournamentId) const {
  return waitingListCount(disciplinesByTournament(tournamentId),
                          [this](const std::string& d) { return numberOfPreRegistrationPlayersByDiscipline(d); });
}

Json TournamentReader::numberOfPreRegisteredTeams(const std::string& tournamentId) const {
  return waitingListCount(disciplinesByTournament(tournamentId),
                          [this](const std::string& d) { return numberOfPreRegisteredTeamsByDiscipline(d); });
}

// Finds the size of the largest group, leaving out deactivated relations and those without a
// group. Without placed entries the result is 0.
int TournamentReader::maxNumberOfEntriesInGroup(const std::string& disciplineId) const {
  std::map<std::string, int> perGroup;
  for (const Json* r : store_.entryRelations.where("disciplineId", disciplineId)) {
    auto g = optStr(*r, "groupId");
    if (g && !flag(*r, "deactivated")) ++perGroup[*g];
  }
  int best = 0;
  for (const auto& [g, n] : perGroup) best = std::max(best, n);
  return best;
}

// Allows one tree per three active relations, but at least one tree. With 10 active and 5 wanted
// it gives min(5, 10 / 3) = 3; with 2 active the integer division gives 0, which is raised to 1.
int TournamentReader::maxNumEliminationTrees(const std::string& disciplineId, int wanted) const {
  int active = static_cast<int>(relationsOfDiscipline(disciplineId, false).size());
  return std::max(std::min(wanted, active / 3), 1);
}

// ------------------------------------------------ standings, courts, active matches

Json TournamentReader::standingsByGroup(const std::string& groupId, const Json& options) const {
  // By default paused entries are shown and deactivated ones are not. The pause is read from the
  // standings row, deactivation from the entry's relations in the group's disciplines.
  bool includeDeactivated = opt(options, "includeDeactivated", false);
  bool includePaused = opt(options, "includePaused", true);
  const Json* g = store_.groups.get(groupId);
  Ids disciplines = g ? strings(*g, "disciplineIds") : Ids();
  Records out;
  for (const Json* row : sortedBy(where(store_.standings, "groupId", groupId), "order")) {
    if (!includeDeactivated && entryDeactivatedIn(str(*row, "entryId"), disciplines)) continue;
    if (!includePaused && flag(*row, "paused")) continue;
    out.push_back(row);
  }
  return toList(out);
}

// Returns one list per group in the order of groupsByStage. A group without rows keeps its place
// with an empty list, and no row is filtered out.
Json TournamentReader::standingsByStage(const std::string& stageId) const {
  Json out = Json::array();
  for (const auto& g : groupsByStage(stageId))
    out.push_back(toList(sortedBy(where(store_.standings, "groupId", str(g, "_id")), "order")));
  return out;
}

Json TournamentReader::standingsEntryInStage(const std::string& entryId, const std::string& stageId) const {
  for (const Json* row : store_.standings.where("entryId", entryId))
    if (str(*row, "stageId") == stageId) return *row;
  return Json();
}

// Returns an object keyed by group id, optionally narrowed to one discipline or group.
// Deactivation is read from the row here, not from the relations as in standingsByGroup.
Json TournamentReader::standingsByStageGrouped(const std::string& stageId, const Json& options) const {
  auto disciplineId = optStr(options, "disciplineId");
  auto groupId = optStr(options, "groupId");
  Json out = Json::object();
  for (const auto& g : groupsByStage(stageId)) {
    std::string id = str(g, "_id");
    if (groupId && id != *groupId) continue;
    Json rows = Json::array();
    for (const Json* row : sortedBy(where(store_.standings, "groupId", id), "order")) {
      if (flag(*row, "deactivated")) continue;
      if (disciplineId && str(*row, "disciplineId") != *disciplineId) continue;
      rows.push_back(*row);
    }
    // Groups with no row left are omitted, so callers have to check for the key.
    if (!rows.empty()) out[id] = std::move(rows);
  }
  return out;
}

// The tournament id is not used: the courts in the store are returned whatever it is.
Json TournamentReader::courtsByTournament(const std::string&) const {
  return toList(sortedBy(store_.courts.all(), "number"));
}

Json TournamentReader::courtById(const std::string& courtId) const {
  const Json* c = store_.courts.get(courtId);
  return c ? *c : Json();
}

Json TournamentReader::courtsByIds(const Ids& courtIds) const {
  Records out;
  for (const auto& id : courtIds)
    if (const Json* c = store_.courts.get(id)) out.push_back(c);
  return toList(out);
}

// By default lists the courts that are in use: those with an active assignment in this tournament
// or with a match on them.
Json TournamentReader::courtIdsByTournament(const std::string& tournamentId, const Json& options) const {
  bool includeDeactivated = opt(options, "includeDeactivated", false);
  Json out = Json::array();
  for (const Json* c : sortedBy(store_.courts.all(), "number")) {
    std::string id = str(*c, "_id");
    if (!includeDeactivated) {
      Json a = courtAssignmentById(tournamentId, id);
      bool active = !a.is_null() && flag(a, "active");
      // Active matches are stored under their court's id. The check keeps a court that was
      // deactivated during a match in the list until that match is gone.
      if (!active && !store_.activeMatches.has(id)) continue;
    }
    out.push_back(id);
  }
  return out;
}

Json TournamentReader::courtAssignmentById(const std::string& tournamentId, const std::string& courtId) const {
  for (const Json* a : store_.courtAssignments.where("courtId", courtId))
    if (str(*a, "tournamentId") == tournamentId) return *a;
  return Json();
}

// Keyed by court id; a court without an assignment in this tournament has no key.
Json TournamentReader::courtAssignmentsByTournament(const std::string& tournamentId) const {
  Json out = Json::object();
  for (const Json* a : store_.courtAssignments.where("tournamentId", tournamentId)) out[str(*a, "courtId")] = *a;
  return out;
}

Json TournamentReader::courtAssignmentsByDisciplines(const Ids& disciplineIds) const {
  return toList(store_.courtAssignments.filter([&](const Json& a) {
    for (const auto& d : strings(a, "disciplineIds"))
      if (contains(disciplineIds, d)) return true;
    return false;
  }));
}

Json TournamentReader::getCourtAssignmentsByGroup(const std::string& groupId) const {
  return toList(store_.courtAssignments.filter([&](const Json& a) { return listHas(a, "groupIds", groupId); }));
}

Json TournamentReader::activeMatchesByTournament(const std::string& tournamentId) const {
  return toList(store_.activeMatches.where("tournamentId", tournamentId));
}

// The court id is the key of an active match, so a court has at most one. A record without a
// tournamentId is accepted for whichever tournament is asked.
Json TournamentReader::activeMatchByCourt(const std::string& tournamentId, const std::string& courtId) const {
  const Json* am = store_.activeMatches.get(courtId);
  if (!am || (field(*am, "tournamentId") && str(*am, "tournamentId") != tournamentId)) return Json();
  return *am;
}

// Returns a list although one match is asked for, because the same match can be active on several
// courts.
Json TournamentReader::activeMatchByMatchId(const std::string& matchId) const {
  return toList(store_.activeMatches.where("matchId", matchId));
}

// Lists the courts of each active match of the group. The set names a match once even when it
// occupies several courts, and it fixes the order of the result by match id.
Json TournamentReader::courtsByGroupMatches(const std::string& groupId) const {
  std::set<std::string> matchIds;
  for (const Json* am : store_.activeMatches.filter([&](const Json& a) { return str(a, "groupId") == groupId; }))
    matchIds.insert(str(*am, "matchId"));
  Json out = Json::array();
  for (const auto& matchId : matchIds) {
    // the match's courts in the order of its active matches, as courtsByMatch has them
    Ids courtIds;
    for (const Json* am : store_.activeMatches.where("matchId", matchId)) courtIds.push_back(str(*am, "courtId"));
    Json courts = courtsByIds(courtIds);
    // A match whose courts are not in the store is left out instead of being listed with an empty
    // list.
    if (!courts.empty()) out.push_back(Json::object({{"matchId", matchId}, {"courts", std::move(courts)}}));
  }
  return out;
}

Json TournamentReader::activeMatchesByEntry(const std::string& entryId) const {
  return toList(store_.activeMatches.filter([&](const Json& am) { return listHas(am, "entryIds", entryId); }));
}

Json TournamentReader::activeMatchesByEntryAndStage(const std::string& entryId, const std::string& stageId) const {
  return toList(store_.activeMatches.filter(
      [&](const Json& am) { return str(am, "stageId") == stageId && listHas(am, "entryIds", entryId); }));
}

// Sorted by court id compared as text, so "10" comes before "2"; courtsByTournament sorts by the
// court's number instead.
Json TournamentReader::unannouncedActiveMatches(const std::string& tournamentId) const {
  Records out;
  for (const Json* am : store_.activeMatches.where("tournamentId", tournamentId))
    if (!flag(*am, "announced")) out.push_back(am);
  std::stable_sort(out.begin(), out.end(),
                   [](const Json* a, const Json* b) { return str(*a, "courtId") < str(*b, "courtId"); });
  return toList(out);
}

// Reannouncements that are no longer active remain in the store and are skipped here.
Json TournamentReader::reannouncementsByTournament(const std::string& tournamentId) const {
  Records out;
  for (const Json* r : store_.reannouncements.where("tournamentId", tournamentId))
    if (flag(*r, "active")) out.push_back(r);
  return toList(out);
}

Json TournamentReader::reannouncementsByMatch(const std::string& matchId) const {
  Records out;
  for (const Json* r : store_.reannouncements.where("matchId", matchId))
    if (flag(*r, "active")) out.push_back(r);
  return toList(out);
}

}  // namespace zel
