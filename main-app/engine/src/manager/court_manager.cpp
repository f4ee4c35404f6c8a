/*
 * Decides which match is on which court and keeps the court assignments in step with disciplines
 * and stages. An assignment names the groups a court serves, while an active match, held by court
 * id, says what is on the court now. ensureCourts and moveCourtsToStage write assignments,
 * assignMatches fills free courts from them, and assignMatch and swapMatches change single
 * placements. The class reads through the reader and the store and changes data through the
 * writer; a court is cleared before another match is put on it.
 */
#include "manager/court_manager.hpp"

#include <algorithm>
#include <set>

#include "core/ids.hpp"
#include "core/record.hpp"
#include "manager/group_manager_support.hpp"
#include "manager/stage_manager.hpp"
#include "util/errors.hpp"

namespace zel {

namespace {

constexpr const char* kCourtLogger = "CourtManager";

// Derived instead of newly generated, so a court and tournament pair leads to the same record each
// time: "c1" and "t1" give "c1_t1". The tournament importer builds the same form.
std::string assignmentId(const std::string& courtId, const std::string& tournamentId) {
  return courtId + "_" + tournamentId;
}

void appendUnique(Json& list, const Json& value) {
  for (const auto& v : list)
    if (v == value) return;
  list.push_back(value);
}

}  // namespace

CourtManager::CourtManager(ManagerServices& services) : s_(services) {}

// A tournament without options, or with another value there, counts as not automatic.
bool CourtManager::automaticAnnouncement(const std::string& tournamentId) const {
  Json t = s_.reader.tournamentById(tournamentId);
  const Json* options = field(t, "options");
  return options && str(*options, "matchAnnouncement") == "automatic";
}

void CourtManager::place(const std::string& courtId, const std::string& matchId, bool announce) {
  s_.writer.addActiveMatch(courtId, matchId, announce);
}

Json CourtManager::addCourts(const std::string& tournamentId, int count, std::optional<int> start) {
  // Called for its check of the id; the result is not used.
  s_.reader.tournamentById(tournamentId);
  // `start` is the number before the first new court: start 4 with count 2 creates courts 5 and 6.
  // Without it, or with 0, numbering continues from the number of courts in the store, so with 3
  // courts the next is 4.
  int from = start && *start != 0 ? *start : static_cast<int>(s_.store.courts.size());
  Json courts = Json::array();
  for (int k = 1; k <= count; ++k) {
    int number = from + k;
    courts.push_back(Json{{"_id", newId()}, {"number", number}, {"name", std::to_string(number)}});
  }
  s_.writer.addCourts(courts);
  return courts;
}

void CourtManager::removeCourts(const std::vector<std::string>& courtIds) { s_.writer.removeCourts(courtIds); }

void CourtManager::removeCourtsAndResetMatches(const std::string& tournamentId,
                                               const std::vector<std::string>& courtIds) {
  // The matches have to be noted before the courts go, because afterwards the link from court to
  // match can no longer be looked up.
  std::vector<std::string> matchIds;
  for (const auto& courtId : courtIds) {
    Json am = s_.reader.activeMatchByCourt(tournamentId, courtId);
    if (am.is_object()) matchIds.push_back(str(am, "matchId"));
  }
  s_.writer.removeCourts(courtIds);
  for (const auto& matchId : matchIds) {
    // Read again after the removal, so the decision rests on the state the match has now.
    Json match = s_.reader.matchOrNullById(matchId);
    if (!match.is_object()) continue;
    std::string state = str(match, "state");
    // Only a match in play loses its place; a result stays.
    if (state != "running" && state != "planned") continue;
    StageManager(s_, str(match, "stageId")).resetMatch(match);
  }
}

void CourtManager::saveCourts(const Json& courts) { s_.writer.saveCourts(courts); }

// Adds courts up to `count` and never takes one away: with 2 courts and count 5 it adds 3. Then it
// gives every court of the tournament the same assignment, covering all disciplines and the groups
// of their latest stages.
void CourtManager::ensureCourts(const std::string& tournamentId, int count) {
  s_.reader.tournamentById(tournamentId);
  int existing = static_cast<int>(s_.store.courts.size());
  if (existing < count) addCourts(tournamentId, count - existing);
  Json disciplineIds = Json::array();
  Json groupIds = Json::array();
  for (const auto& d : s_.reader.disciplinesByTournament(tournamentId)) {
    disciplineIds.push_back(d["_id"]);
    Json latest = s_.reader.latestStageOrNullByDiscipline(str(d, "_id"));
    // A discipline without stage still has its id in the assignments, it just adds no groups.
    if (latest.is_null()) continue;
    for (const auto& g : s_.reader.groupsByStage(str(latest, "_id"))) appendUnique(groupIds, g["_id"]);
  }
  Json assignments = Json::array();
  for (const auto& court : s_.reader.courtsByTournament(tournamentId)) {
    std::string courtId = str(court, "_id");
    // Built from scratch instead of merged with an existing assignment, so a court that was
    // inactive is written as active.
    assignments.push_back(Json{{"_id", assignmentId(courtId, tournamentId)},
                               {"tournamentId", tournamentId},
                               {"courtId", courtId},
                               {"disciplineIds", disciplineIds},
                               {"active", true},
                               {"groupIds", groupIds}});
  }
  s_.writer.saveCourtAssignments(assignments);
}

// Replaces the groups of the stage's disciplines by those of this stage on each court and leaves
// groups of other disciplines alone. If A owns a1 and a2, and a2 belongs to the new stage, a court
// with [a1, b1] ends with [b1, a2].
void CourtManager::moveCourtsToStage(const std::string& stageId) {
  Json stage = s_.reader.stageById(stageId);
  std::string tournamentId = str(stage, "tournamentId");
  auto stageDisciplines = strings(stage, "disciplineIds");
  std::set<std::string> oldGroups;
  for (const auto& g : s_.reader.groupsByDisciplines(stageDisciplines)) oldGroups.insert(str(g, "_id"));
  Json stageGroups = Json::array();
  for (const auto& g : s_.reader.groupsByStage(stageId)) stageGroups.push_back(g["_id"]);
  Json assignments = Json::array();
  for (const auto& court : s_.reader.courtsByTournament(tournamentId)) {
    std::string courtId = str(court, "_id");
    Json a = s_.reader.courtAssignmentById(tournamentId, courtId);
    // A court without assignment starts with an active one; an existing assignment keeps its
    // active flag.
    if (!a.is_object())
      a = Json{{"_id", assignmentId(courtId, tournamentId)},
               {"tournamentId", tournamentId},
               {"courtId", courtId},
               {"active", true}};
    Json groups = Json::array();
    for (const auto& g : strings(a, "groupIds"))
      if (!oldGroups.count(g)) groups.push_back(g);
    for (const auto& g : stageGroups) appendUnique(groups, g);
    Json disciplines = toJsonList(strings(a, "disciplineIds"));
    for (const auto& d : stageDisciplines) appendUnique(disciplines, d);
    a["groupIds"] = groups;
    a["disciplineIds"] = disciplines;
    assignments.push_back(a);
  }
  // Placements of these disciplines are cleared first, as they may stem from groups the courts are
  // about to lose.
  s_.writer.removeActiveMatchesFromDisciplines(stageDisciplines);
  s_.writer.saveCourtAssignments(assignments);
}

// Does not store the assignments; it takes back planned placements that no longer fit them.
// Announced matches stay on their court even if it no longer serves their group.
void CourtManager::applyCourtAssignments(const Json& assignments) {
  if (!assignments.is_array()) return;
  std::vector<std::string> courts;
  std::vector<std::string> matches;
  for (const auto& a : assignments) {
    std::string courtId = str(a, "courtId");
    const Json* am = s_.store.activeMatches.get(courtId);
    if (!am || flag(*am, "announced")) continue;
    // A court that has been switched off fits no match, whatever groups it lists.
    bool fits = flag(a, "active") && listHas(a, "groupIds", str(*am, "groupId"));
    if (fits) continue;
    courts.push_back(courtId);
    matches.push_back(str(*am, "matchId"));
  }
  if (courts.empty()) return;
  // Ids are gathered in the loop and the writer is called afterwards, so `am` is not used once the
  // store changes.
  s_.writer.removeActiveMatches(courts);
  s_.writer.unplanMatches(matches);
}

void CourtManager::unassignMatchesFromDisciplines(const std::vector<std::string>& disciplineIds) {
  s_.writer.removeActiveMatchesFromDisciplines(disciplineIds);
}

// Gives each free court a match where one can be found and returns the courts that stay empty.
Json CourtManager::assignMatches(const std::string& tournamentId) {
  const bool announce = automaticAnnouncement(tournamentId);
  // Courts whose match is over are freed first.
  for (const auto& am : s_.reader.activeMatchesByTournament(tournamentId)) {
    Json match = s_.reader.matchOrNullById(str(am, "matchId"));
    // A match that no longer exists leaves the state empty, which frees its court like a finished
    // match does.
    std::string state = match.is_object() ? str(match, "state") : "";
    if (state != "running" && state != "planned") s_.writer.removeActiveMatch(tournamentId, str(am, "courtId"));
  }
  // Collected after the clean-up above, so courts freed a moment ago take part at once.
  std::vector<Json> freeCourts;
  for (const auto& court : s_.reader.courtsByTournament(tournamentId))
    if (!s_.store.activeMatches.get(str(court, "_id"))) freeCourts.push_back(court);

  // Groups that yielded no match for one court; they are skipped for the remaining courts of this
  // call, which saves repeated draws.
  std::set<std::string> exhausted;
  Json empty = Json::array();
  for (std::size_t k = 0; k < freeCourts.size(); ++k) {
    const Json& court = freeCourts[k];
    std::string courtId = str(court, "_id");
    Json assignment = s_.reader.courtAssignmentById(tournamentId, courtId);
    Json candidates = Json::array();
    // Without an active assignment there are no candidates, so the court goes straight to the
    // returned list.
    if (assignment.is_object() && flag(assignment, "active"))
      candidates = s_.reader.groupOrderByLastCourtAssignment(strings(assignment, "groupIds"), static_cast<int>(k));
    std::string found;
    for (const auto& g : candidates) {
      std::string groupId = g.get<std::string>();
      if (exhausted.count(groupId)) continue;
      Json next = s_.reader.nextMatchByGroup(groupId);
      if (next.is_object()) {
        found = str(next, "_id");
        break;
      }
      Json group = s_.reader.groupById(groupId);
      // Drawing ahead is tried only when the group has no next match ready.
      Json drawn = StageManager(s_, str(group, "stageId")).preDrawMatch(groupId);
      if (drawn.is_array()) {
        for (const auto& m : drawn) {
          // The drawn records are looked up again, because what counts is the stored match: it
          // must exist, be open and be playable now.
          Json stored = s_.reader.matchOrNullById(str(m, "_id"));
          if (stored.is_object() && str(stored, "state") == "open" && s_.reader.checkIfMatchCanBePlayed(stored)) {
            found = str(stored, "_id");
            break;
          }
        }
      }
      if (!found.empty()) break;
      exhausted.insert(groupId);
    }
    if (found.empty()) {
      managerLog(s_, "debug", kCourtLogger,
                 "No match found for court " + str(court, "name") + " " +
                     (assignment.is_object() && field(assignment, "groupIds") ? assignment["groupIds"].dump() : "[]"));
      empty.push_back(court);
      continue;
    }
    // Placed inside the loop, so the search for the next court already sees this match as taken.
    place(courtId, found, announce);
  }
  return empty;
}

// Puts a given match on a given court. If the match already has a court and the target is
// occupied, the two swap, or nothing happens when they are the same court. Otherwise the target's
// match is unplanned, or the given match leaves its old courts, before it is placed.
void CourtManager::assignMatch(const std::string& tournamentId, const std::string& matchId,
                               const std::string& courtId) {
  s_.reader.matchById(matchId);
  s_.reader.courtById(courtId);
  const bool announce = automaticAnnouncement(tournamentId);
  std::vector<std::string> onCourts;
  for (const Json* am : s_.store.activeMatches.where("matchId", matchId)) onCourts.push_back(str(*am, "courtId"));
  // Sorted by court number so that the swap partner is predictable: a match on courts 5 and 2
  // swaps from court 2.
  std::sort(onCourts.begin(), onCourts.end(), [&](const std::string& a, const std::string& b) {
    return integer(s_.reader.courtById(a), "number") < integer(s_.reader.courtById(b), "number");
  });
  const Json* target = s_.store.activeMatches.get(courtId);
  if (!onCourts.empty() && target) {
    if (onCourts.front() != courtId) swapMatches(tournamentId, onCourts.front(), courtId);
    return;
  }
  // From here at most one of the two conditions holds, since the case with both has returned
  // above.
  if (target) {
    std::string other = str(*target, "matchId");
    s_.writer.removeActiveMatch(tournamentId, courtId);
    s_.writer.unplanMatches({other});
  }
  if (!onCourts.empty()) {
    for (const auto& c : onCourts) s_.writer.removeActiveMatch(tournamentId, c);
    s_.writer.unplanMatches({matchId});
  }
  place(courtId, matchId, announce);
}

void CourtManager::swapMatches(const std::string& tournamentId, const std::string& courtA, const std::string& courtB) {
  const Json* a = s_.store.activeMatches.get(courtA);
  const Json* b = s_.store.activeMatches.get(courtB);
  if (!a || !b) return;
  // Copies, because the pointers refer to records that the removals below take out of the store.
  Json amA = *a, amB = *b;
  const bool automatic = automaticAnnouncement(tournamentId);
  // Both courts are cleared before either is filled, so neither match is on two courts in between.
  s_.writer.removeActiveMatch(tournamentId, courtA);
  s_.writer.removeActiveMatch(tournamentId, courtB);
  // The announced mark travels with the match, not the court: an announced match from court 1 is
  // still announced on court 2. Under automatic announcement both end up announced.
  place(courtA, str(amB, "matchId"), flag(amB, "announced"));
  place(courtB, str(amA, "matchId"), flag(amA, "announced"));
  if (automatic) s_.writer.announceMatches({str(amA, "matchId"), str(amB, "matchId")});
}

void CourtManager::removeRunningMatch(const std::string& tournamentId, const std::string& matchId) {
  // The court ids are copied out first, since removing placements changes the records being
  // walked. The match's own state is not touched here.
  std::vector<std::string> courts;
  for (const Json* am : s_.store.activeMatches.where("matchId", matchId)) courts.push_back(str(*am, "courtId"));
  for (const auto& c : courts) s_.writer.removeActiveMatch(tournamentId, c);
}

}  // namespace zel
