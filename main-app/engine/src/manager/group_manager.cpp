/*
 * Draws and keeps the rounds of one group and carries its matches from start to result. A draw
 * gathers the entries in order and the stored rounds, asks the mode for sides and saves the answer
 * as round and match records through GroupCall, which lives for one call. Modes with a fixed round
 * length get their bracket seeded on the first draw; later draws, also triggered by saved results
 * and resets, bring the stored matches into line with the mode's new answer. Other modes get
 * further rounds appended, or a partly drawn round completed. The draw order has to be stored
 * before the first draw.
 */
#include "manager/group_manager.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "core/entries.hpp"
#include "core/record.hpp"
#include "manager/group_manager_support.hpp"
#include "modes/elimination.hpp"
#include "modes/list_helpers.hpp"
#include "modes/mode.hpp"
#include "results/match_result.hpp"
#include "util/core_error.hpp"
#include "util/errors.hpp"

namespace zel {

using managers::StoredRounds;

namespace {

constexpr const char* kGroupLogger = "GroupManager";

Json matchSides(const Json& match) { return field(match, "entries") ? match["entries"] : Json::array(); }

bool sameSides(const Json& a, const Json& b) {
  // Sides compare by kind and members in order (null equals null).
  return a == b;
}

// Rows of the draw: the group's standings without deactivated entries, or,
// while no standings exist, rows built from the entry relations in draw order.
Json drawRows(ManagerServices& s, const Json& group) {
  const std::string groupId = str(group, "_id");
  // The hook is optional; when set it runs before the standings are read, so the rows reflect the
  // latest results.
  if (s.recomputeStandings) s.recomputeStandings(groupId);
  Json rows = s.reader.standingsByGroup(groupId, Json{{"includeDeactivated", false}, {"includePaused", true}});
  Json relations = s.reader.entryAssignmentsByGroup(groupId);
  // Standings are used alone only if they have at least as many rows as there are relations. With
  // 6 rows and 8 relations the 6 stay in front and the missing entries follow with startIndex 6
  // and 7.
  if (rows.size() >= relations.size() && !rows.empty()) return rows;
  // Fallback: one row per active relation in draw order (then check-in order).
  std::vector<Json> ordered(relations.begin(), relations.end());
  // A relation without a drawOrder counts as 1e18 and so sorts behind the drawn ones; the stable
  // sort keeps the reader's order when both keys are equal.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Json& a, const Json& b) {
    double da = number(a, "drawOrder", 1e18), db = number(b, "drawOrder", 1e18);
    if (da != db) return da < db;
    return number(a, "order") < number(b, "order");
  });
  std::set<std::string> seen;
  // Entries that already have a standings row must not get a second one, or they would be drawn
  // twice.
  for (const auto& r : rows) seen.insert(str(r, "entryId"));
  Json out = rows;
  int index = static_cast<int>(rows.size());
  for (const auto& rel : ordered) {
    std::string id = str(rel, "entryId");
    if (seen.count(id)) continue;
    const Json* entry = s.store.entries.get(id);
    Json row = Json::object();
    row["_id"] = groupId + "_" + id;
    row["entryId"] = id;
    row["startIndex"] = index++;
    // An id without an entry record still gets a row and counts as not paused.
    row["paused"] = entry && flag(*entry, "paused");
    if (const Json* meta = field(rel, "entryMeta"))
      if (const Json* b = field(*meta, "bucketAssignments")) row["bucketAssignments"] = *b;
    out.push_back(row);
  }
  return out;
}

// What a mode needs to know about the entries. `rows` keeps the order the mode's filter gave,
// while `entryIds` may be sorted differently, so the same index in both need not mean the same
// entry.
struct DrawInput {
  Json rows = Json::array();
  modes::EntryIds entryIds;
  modes::EntryMetaMap bucketMap;
};

DrawInput drawInput(ManagerServices& s, const Json& group, modes::TournamentMode& mode,
                    const modes::ModeConfig& config) {
  DrawInput in;
  in.rows = mode.filterStandings(drawRows(s, group));
  std::vector<Json> rows(in.rows.begin(), in.rows.end());
  // Modes that need the seeding order get the ids by startIndex; for the others the order of the
  // filtered standings stands.
  if (config.requiresSeedingOrder)
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Json& a, const Json& b) { return number(a, "startIndex") < number(b, "startIndex"); });
  for (const auto& row : rows) {
    std::string id = str(row, "entryId");
    in.entryIds.push_back(id);
    const Json* b = field(row, "bucketAssignments");
    // Entries without bucket assignments are left out of the map rather than stored with an empty
    // value.
    if (b && b->is_array() && !b->empty()) in.bucketMap[id] = Json{{"bucketAssignments", *b}};
  }
  return in;
}

std::string entryTypeOf(ManagerServices& s, const Json& group) {
  auto disciplines = strings(group, "disciplineIds");
  // The first discipline decides the type for the whole group; a group without disciplines is
  // treated as singles.
  if (disciplines.empty()) return "single";
  return s.reader.entryTypeByDisciplineId(disciplines.front()).get<std::string>();
}

// A fresh match without a result. `entryIds` and `state` are both derived from the same sides, so
// the three fields agree from the start.
Json newMatchRecord(ManagerServices& s, const modes::MatchSides& sides) {
  Json entries = modes::toJson(sides);
  Json m = Json::object();
  m["entries"] = entries;
  m["entryIds"] = managers::entryIdsOfSides(s.store, entries);
  m["state"] = managers::stateFromSides(entries);
  m["encounters"] = Json::array();
  m["confirmations"] = Json::array();
  m["adminConfirmation"] = false;
  return m;
}

}  // namespace

GroupManager::GroupManager(ManagerServices& services, std::string groupId)
    : s_(services), groupId_(std::move(groupId)) {}

namespace {

// The work of one call: the group record and its effective mode and options.
struct GroupCall {
  ManagerServices& s;
  // A copy read once when the call begins. Only setNoNewRoundPossible renews it, so other writes
  // to the group do not show up here.
  Json group;
  std::string modeId;
  Json options;

  GroupCall(ManagerServices& services, const std::string& groupId, const std::string& stageMode,
            const Json& stageOptions)
      : s(services), group(services.reader.groupById(groupId)) {
    // The group's own mode wins over the stage's, and its own options are merged over the stage's.
    // Stage options that are no object count as empty.
    modeId = optStr(group, "tournamentMode").value_or(stageMode);
    options = stageOptions.is_object() ? stageOptions : Json::object();
    if (const Json* o = field(group, "options"); o && o->is_object()) mergeInto(options, *o);
  }

  std::string id() const { return str(group, "_id"); }
  std::string tournamentId() const { return str(group, "tournamentId"); }
  std::string stageId() const { return str(group, "stageId"); }

  void setNoNewRoundPossible(bool value) {
    // An unchanged flag causes no write; otherwise the copy is replaced with the record the writer
    // returns, so a later comparison in the same call is right.
    if (flag(group, "noNewRoundPossible") == value) return;
    group = s.writer.updateGroup(id(), Json{{"noNewRoundPossible", value}});
  }

  int entryCount() const { return static_cast<int>(s.reader.entryIdsByGroup(id()).size()); }

  // Saves rounds from index `start` (names from the mode, total = n + start).
  void saveRounds(modes::TournamentMode& mode, const modes::DrawRounds& rounds, int start) {
    // Two rounds saved behind three stored ones get the indexes 3 and 4, and their names are
    // generated for a total of 5. The name can depend on the total, so `rounds` should hold
    // everything known to follow `start`.
    int n = static_cast<int>(rounds.size());
    for (int i = 0; i < n; ++i) {
      Json fields = Json::object();
      fields["index"] = start + i;
      if (auto name = mode.generateRoundName(start + i, n + start)) {
        fields["name"] = name->name;
        fields["nameParams"] = name->nameParams;
      }
      // The round is saved before its matches, because they need its id and order.
      Json round = s.writer.addRound(tournamentId(), stageId(), id(), group["order"], fields);
      addMatches(round, rounds[static_cast<std::size_t>(i)]);
    }
  }

  Json addMatches(const Json& round, const modes::DrawRound& matches) {
    Json records = Json::array();
    for (const auto& sides : matches) records.push_back(newMatchRecord(s, sides));
    return s.writer.addMatches(tournamentId(), stageId(), id(), str(round, "_id"), round["order"], records);
  }

  // Brings the stored rounds to the mode's full answer.
  void updateBracket(modes::TournamentMode& mode, const StoredRounds& stored, const modes::DrawRounds& answer) {
    const auto& config = managers::modeConfig(modeId);
    const Json* own = field(group, "options");
    bool thirdPlaceOff = config.extraThirdPlaceMatch && !(own && flag(*own, "eliminationThirdPlace"));
    const int storedCount = static_cast<int>(stored.rounds.size());
    // The loop only collects changes. They are written afterwards: removals first, then updates,
    // then matches added to stored rounds, then whole new rounds.
    std::vector<std::string> removals;
    std::vector<std::pair<std::string, Json>> updates;
    std::vector<std::pair<Json, modes::DrawRound>> additions;
    for (int r = 0; r < storedCount; ++r) {
      const Json& round = stored.rounds[static_cast<std::size_t>(r)];
      const auto& matches = stored.matches[static_cast<std::size_t>(r)];
      const bool roundAnswered = r < static_cast<int>(answer.size());
      const modes::DrawRound empty;
      // A stored round beyond the end of the answer is compared with an empty draw, so all its
      // matches are removed while the round record stays.
      const modes::DrawRound& answered = roundAnswered ? answer[static_cast<std::size_t>(r)] : empty;
      for (std::size_t k = 0; k < matches.size(); ++k) {
        const Json& m = matches[k];
        // Matches are paired by position: with 4 stored and 2 answered, those at 2 and 3 are
        // removed.
        if (k >= answered.size()) {
          removals.push_back(str(m, "_id"));
          continue;
        }
        Json next = modes::toJson(answered[k]);
        // Equal sides leave the match untouched, with its result, state and court. This is what
        // lets the bracket be redrawn after each result without losing the matches already played.
        if (sameSides(matchSides(m), next)) continue;
        Json patch = Json::object();
        patch["entries"] = next;
        patch["entryIds"] = managers::entryIdsOfSides(s.store, next);
        std::string current = str(m, "state");
        // A stored winner counts as a result even when the state is not "played", so it cannot
        // outlive the sides it belonged to.
        bool hadResult = current == "played" || field(m, "winner") != nullptr;
        // The extra third-place match sits in the second-to-last stored round, index 3 of 5. While
        // it is switched off it still receives its new sides, but its state becomes "skipped"
        // rather than playable.
        if (thirdPlaceOff && r == storedCount - 2) {
          patch["state"] = "skipped";
        } else {
          // New sides void the stored result: the match is rebuilt from its
          // sides, staying on its court when it still has both sides.
          std::string state = managers::stateFromSides(next);
          if (state == "open" && (current == "running" || current == "planned")) state = current;
          patch["state"] = state;
        }
        if (hadResult) {
          Json cleared = managers::clearedResultPatch(m);
          // The state was chosen just above and has to win, so the one from the cleared result is
          // dropped before the merge.
          cleared.erase("state");
          for (auto it = cleared.begin(); it != cleared.end(); ++it) patch[it.key()] = it.value();
        }
        updates.emplace_back(str(m, "_id"), patch);
      }
      // With 2 matches stored and 4 answered, the answers at 2 and 3 become new matches of this
      // same round.
      if (answered.size() > matches.size()) {
        modes::DrawRound extra(answered.begin() + static_cast<long>(matches.size()), answered.end());
        additions.emplace_back(round, extra);
      }
    }
    s.writer.removeMatches(removals);
    for (const auto& u : updates) {
      s.writer.updateMatch(u.first, u.second);
      // The courts follow the match's own update, and they rely on the patch carrying the state
      // that was chosen for it.
      refreshCourts(u.first, u.second);
    }
    for (const auto& a : additions) addMatches(a.first, a.second);
    // Rounds the store does not have yet are saved from index storedCount on. Their name total is
    // then storedCount plus the rest, which is the length of the full answer.
    if (static_cast<int>(answer.size()) > storedCount) {
      modes::DrawRounds rest(answer.begin() + storedCount, answer.end());
      saveRounds(mode, rest, storedCount);
    }
  }

  // A match on a court after its sides changed: it stays with the new entry
  // ids while it can be played, otherwise it leaves every court.
  void refreshCourts(const std::string& matchId, const Json& patch) {
    std::string state = str(patch, "state");
    // The loop changes the active matches, so it walks copies and not pointers into the store.
    for (const Json& am : copies(matchId)) {
      std::string courtId = str(am, "courtId");
      if (state == "running" || state == "planned") {
        // The announced flag is passed on, so an announced match does not fall back to planned
        // merely because its sides changed.
        s.writer.addActiveMatch(courtId, matchId, flag(am, "announced"));
      } else {
        s.writer.removeActiveMatch(tournamentId(), courtId);
      }
    }
  }

  std::vector<Json> copies(const std::string& matchId) const {
    std::vector<Json> out;
    for (const Json* am : s.store.activeMatches.where("matchId", matchId)) out.push_back(*am);
    return out;
  }

  // Seeds the group from its own standings and saves the bracket from it.
  void initializeBracket(const DrawInput& in) {
    const auto& config = managers::modeConfig(modeId);
    // A lord-have-mercy bracket splits every winning team into its two players,
    // so its teams are pairs whatever team size the stage's options carry (a
    // team of one would leave every later match waiting for a second player).
    Json seedOptions = options;
    if (modeId == "lord_have_mercy") seedOptions["numPlayersPerTeam"] = 2;
    // The group acts as the source of its own seeding. Teams are formed only in modes with
    // transient teams, where the "lhm" style pairs the players.
    Json transition = {{"name", "Elimination"},
                       {"mode", modeId},
                       {"options", seedOptions},
                       {"createTeams", config.transientTeams},
                       {"teamSeedingMode", config.transientTeams ? "lhm" : "firstWithSecond"},
                       {"entrySeedingMode", "elimination"},
                       {"source", Json{{"groupId", id()}}}};
    Json seed;
    // A seeding hook takes precedence; without one the seed is built here from the entry ids in
    // draw order.
    if (s.seedGroup) {
      seed = s.seedGroup(id(), transition)["seed"];
    } else {
      std::vector<modes::Side> ranked;
      if (config.transientTeams) {
        int size = static_cast<int>(integer(seedOptions, "numPlayersPerTeam", 2));
        // A team size below 1 would form no teams, so it is raised to 1.
        if (size < 1) size = 1;
        auto teams = modes::buildMatchesByStyle(in.entryIds, "lhm", size, false, s.random);
        for (const auto& t : teams) ranked.push_back(modes::Side::players(t));
      } else {
        for (const auto& id : in.entryIds) ranked.emplace_back(id);
      }
      seed = modes::toJson(modes::EliminationSeeder::createFromTable(ranked));
    }
    // A poule needs 3 or 4 distinct entries. They are counted from the finished seed and before
    // the rounds are saved, so a wrong size leaves no half-built bracket behind.
    if (config.pouleBracket) {
      auto entries = modes::distinctEntriesOfRounds(modes::roundFromJson(seed), config.transientTeams);
      int count = static_cast<int>(entries.size());
      if (count != 3 && count != 4) {
        std::string name = optStr(group, "name").value_or("?");
        throw InvalidPouleSizeError(name, count);
      }
    }
    // The original options go on from here, as the team size of 2 forced above is meant for the
    // seeding only.
    GroupManager(s, id()).initializeFromSeed(
        Json{{"name", "Elimination"}, {"tournamentMode", modeId}, {"options", options}, {"seed", seed}});
  }
};

}  // namespace

void GroupManager::start(const std::string& stageMode, const Json& stageOptions, bool force) {
  GroupCall c(s_, groupId_, stageMode, stageOptions);
  std::string state = str(c.group, "state");
  // Starting a running group again does nothing, even with `force`; for any other state `force`
  // skips the readiness check.
  if (state == "running") return;
  if (!force && state != "planned" && state != "ready") throw EngineError("Group not ready");
  // Only a planned group without rounds is drawn. One whose rounds came from a seed keeps them and
  // is merely set running.
  if (state == "planned" && s_.reader.roundsByGroup(groupId_).empty()) {
    std::vector<std::string> order;
    // Deactivated entries are included, so they hold a place in the stored draw order too.
    for (const auto& rel : s_.reader.entryAssignmentsByGroup(groupId_, Json{{"includeDeactivated", true}}))
      order.push_back(str(rel, "entryId"));
    if (flag(c.options, "randomizeEntries") && managers::modeConfig(c.modeId).supportsRandomizeEntries)
      modes::shuffleInPlace(order, s_.random);
    // The order must be stored before newRound, because drawRows falls back on it while there are
    // no full standings.
    s_.writer.updateDrawOrder(groupId_, order);
    newRound(stageMode, stageOptions);
  }
  // Reached only if the draw did not throw, so a group that cannot be drawn does not become
  // running.
  s_.writer.updateGroup(groupId_, Json{{"state", "running"}});
}

void GroupManager::unprepare() {
  Json group = s_.reader.groupById(groupId_);
  s_.writer.removeGroupData(groupId_);
  Json patch = Json{{"state", "planned"}};
  // A mark left by the old draw must not carry over into the newly planned group.
  if (flag(group, "noNewRoundPossible")) patch["noNewRoundPossible"] = false;
  s_.writer.updateGroup(groupId_, patch);
}

void GroupManager::initializeFromSeed(const Json& groupSeed) {
  Json group = s_.reader.groupById(groupId_);
  std::string modeId = str(groupSeed, "tournamentMode");
  // The mode named in the seed comes first; the group's effective mode is only the fallback.
  if (modeId.empty()) modeId = s_.reader.effectiveMode(group);
  const auto& config = managers::modeConfig(modeId);
  modes::Seed seed = modes::roundFromJson(field(groupSeed, "seed") ? groupSeed["seed"] : Json::array());
  auto entryIds = modes::distinctEntriesOfRounds(seed, config.transientTeams);
  // The entries found in the seed are assigned to the group before its rounds are saved; each is
  // listed once however often it occurs.
  s_.writer.updateEntryAssignments(entryIds, str(group, "stageId"), groupId_, true);
  auto mode = managers::makeMode(s_, modeId);
  Json options = field(groupSeed, "options") ? groupSeed["options"] : Json::object();
  auto rounds = mode->initializeFromSeed(seed, options);
  GroupCall c(s_, groupId_, modeId, options);
  // Numbering starts at 0, so the group must not hold any rounds yet.
  c.saveRounds(*mode, rounds, 0);
}

void GroupManager::deleteGroup(bool force) {
  Json group = s_.reader.groupById(groupId_);
  if (!force && str(group, "state") != "planned") throw EngineError("Group already started");
  s_.writer.removeGroup(groupId_);
}

void GroupManager::saveMatchResult(const Json& match, const std::string& stageMode, const Json& stageOptions,
                                   const Json& encounters, bool live, bool adminConfirmation, const Json& courts,
                                   const Json& confirmations) {
  GroupCall c(s_, groupId_, stageMode, stageOptions);
  std::string groupState = str(c.group, "state");
  // Only groups that have not begun are refused, so a result can still be corrected after the
  // group has finished.
  if (groupState == "planned" || groupState == "ready") throw EngineError("Cannot save result: group is not running");
  const auto& config = managers::modeConfig(c.modeId);
  const bool noDraw = !config.drawAllowed;
  Json points = results::summarizeMatchResult(encounters);
  // True for two sides with the same points, such as 2 and 2.
  const bool equal = points.is_array() && points.size() == 2 && points[0] == points[1];
  // A live score never counts as complete, whatever the encounters say.
  bool complete = !live && results::isMatchResultComplete(encounters, noDraw, c.options);
  // A tie is no result in a mode without draws (a knock-out match must have a
  // winner to move on).
  if (complete && noDraw && equal) complete = false;

  Json patch = Json::object();
  patch["encounters"] = encounters;
  if (complete) {
    patch["state"] = "played";
    patch["endTime"] = isoTime(s_.clock.now());
  }
  // An incomplete result that is not live stores its encounters but no new points.
  if (complete || live) patch["points"] = points;
  if (complete) {
    // The winner is the index of the side with the most points: 1 for points [1, 3], and -1 for a
    // draw. A value that is no number counts as -1e300, and the strict comparison keeps it from
    // winning.
    int winner = -1;
    if (!equal) {
      double best = -1e300;
      for (int k = 0; k < static_cast<int>(points.size()); ++k) {
        double v = points[static_cast<std::size_t>(k)].is_number() ? points[static_cast<std::size_t>(k)].get<double>()
                                                                   : -1e300;
        if (v > best) {
          best = v;
          winner = k;
        }
      }
    }
    patch["winner"] = winner;
    patch["draw"] = equal;
  }
  // An admin's confirmation holds only for a complete result; an incomplete or live one resets it.
  patch["adminConfirmation"] = complete ? adminConfirmation : false;
  patch["isLiveResult"] = live;
  patch["confirmations"] = confirmations.is_array() ? confirmations : Json::array();
  // Courts that are not given as an array leave the stored ones alone.
  if (courts.is_array()) patch["courts"] = courts;
  if (!complete && !live && str(match, "state") == "played") {
    // A correction that leaves the result incomplete: the match is no longer
    // played, and the stored winner goes with the result.
    patch["state"] = managers::stateFromSides(matchSides(match));
    // Only fields the match really has are set to null, so the patch adds no empty ones.
    for (const char* name : {"points", "winner", "draw"})
      if (field(match, name)) patch[name] = nullptr;
  }
  s_.writer.updateMatch(str(match, "_id"), patch);
  // A live score settles no winner, so the bracket is left as it is.
  if (live) return;
  // The match has to be stored first, since newRound reads the winners back from the store. It
  // also runs for an incomplete correction, so that a winner taken back can leave the later
  // rounds.
  if (config.fixedRoundLength) newRound(stageMode, stageOptions);
}

void GroupManager::proposeEncounterResult(const std::string& entryId, const Json& match, const Json& courts,
                                          int encounterIndex, const Json& sets, const std::string& stageMode,
                                          const Json& stageOptions) {
  if (encounterIndex < 0) throw EngineError("Invalid encounter index");
  const std::size_t k = static_cast<std::size_t>(encounterIndex);
  // Confirmations are kept per encounter, each a list of entry ids. The list is padded with empty
  // arrays: index 2 on a match without any gives three.
  Json confirmations =
      field(match, "confirmations") && match["confirmations"].is_array() ? match["confirmations"] : Json::array();
  Json encounters = field(match, "encounters") && match["encounters"].is_array() ? match["encounters"] : Json::array();
  while (confirmations.size() <= k) confirmations.push_back(Json::array());
  if (!confirmations[k].is_array()) confirmations[k] = Json::array();
  Json stored = k < encounters.size() ? encounters[k] : Json::array();
  // The same sets as stored mean agreement, so only the confirmation is written and the result
  // stays. The size check keeps the first proposal for an encounter from passing as agreement with
  // the empty placeholder.
  if (k < encounters.size() && results::encountersEqual(sets, stored)) {
    bool present = false;
    for (const auto& e : confirmations[k])
      if (e == entryId) present = true;
    // Confirming twice adds the entry only once.
    if (!present) confirmations[k].push_back(entryId);
    s_.writer.updateMatch(str(match, "_id"), Json{{"confirmations", confirmations}});
    return;
  }
  // New or differing sets void the earlier confirmations of this encounter; the proposer is now
  // the only one who confirmed it. Other encounters keep theirs.
  confirmations[k] = Json::array({entryId});
  while (encounters.size() <= k) encounters.push_back(Json::array());
  encounters[k] = sets;
  // The proposal is saved as a normal result, neither live nor confirmed by an admin, so one that
  // completes the match makes it played at once.
  saveMatchResult(match, stageMode, stageOptions, encounters, false, false, courts, confirmations);
}

void GroupManager::resetMatch(const Json& match, const std::string& stageMode, const Json& stageOptions) {
  GroupCall c(s_, groupId_, stageMode, stageOptions);
  Json patch = Json::object();
  patch["encounters"] = Json::array();
  // The match returns to the state its sides allow, whatever it was before.
  patch["state"] = managers::stateFromSides(matchSides(match));
  for (const char* name : {"points", "winner", "startTime", "endTime", "draw"})
    if (field(match, name)) patch[name] = nullptr;
  patch["confirmations"] = Json::array();
  patch["adminConfirmation"] = false;
  s_.writer.updateMatch(str(match, "_id"), patch);
  // With the winner gone the bracket is drawn again, so later matches that were filled from this
  // result are adjusted.
  if (managers::modeConfig(c.modeId).fixedRoundLength) newRound(stageMode, stageOptions);
}

void GroupManager::pauseMatch(const Json& match) {
  s_.reader.groupById(groupId_);
  std::string state = str(match, "state");
  // A played match keeps its result; a switched-off third-place match stays
  // switched off.
  if (state == "played" || state == "skipped") return;
  Json patch = Json{{"state", "paused"}};
  // The start time goes with the running state, since resumeMatch restores a state based on the
  // sides and not "running".
  if (state == "running" && field(match, "startTime")) patch["startTime"] = nullptr;
  s_.writer.updateMatch(str(match, "_id"), patch);
}

void GroupManager::resumeMatch(const Json& match) {
  s_.reader.groupById(groupId_);
  // Only a paused match resumes; it gets the state its sides allow, so a match
  // with a missing side never becomes playable.
  if (str(match, "state") != "paused") return;
  s_.writer.updateMatch(str(match, "_id"), Json{{"state", managers::stateFromSides(matchSides(match))}});
}

void GroupManager::newRound(const std::string& stageMode, const Json& stageOptions) {
  const std::int64_t began = s_.clock.now();
  GroupCall c(s_, groupId_, stageMode, stageOptions);
  const auto& config = managers::modeConfig(c.modeId);
  auto mode = managers::makeMode(s_, c.modeId);
  DrawInput in = drawInput(s_, c.group, *mode, config);
  StoredRounds stored = managers::readStoredRounds(s_.reader, groupId_);
  // The first draw in a fixed-length mode seeds the whole bracket; the mode's newRound is asked
  // only once rounds are stored.
  if (config.fixedRoundLength && stored.rounds.empty()) {
    c.initializeBracket(in);
    c.setNoNewRoundPossible(false);
    return;
  }
  auto answer =
      mode->newRound(in.entryIds, stored.sides, stored.winners, c.options, entryTypeOf(s_, c.group), in.bucketMap);
  if (modes::isEmptyDraw(answer)) {
    // The group is marked as exhausted only with two or more entries; with fewer there is nobody
    // to pair yet, which more entries can change. The error is thrown in both cases.
    if (c.entryCount() >= 2) c.setNoNewRoundPossible(true);
    throw NoNewRoundPossibleError();
  }
  // In these modes the answer describes the full bracket and is compared with the store; in the
  // others it holds only what is to be added.
  if (config.fixedRoundLength) {
    c.updateBracket(*mode, stored, answer);
    c.setNoNewRoundPossible(false);
  } else {
    // A round may be only partly drawn, for example by preDrawMatch. With 3 stored rounds, a
    // partial index of 2 and an answer of two rounds, the first completes round 2 and the second
    // is saved as round 3.
    auto partial = mode->partialRoundIndex(in.entryIds, stored.sides);
    int storedCount = static_cast<int>(stored.rounds.size());
    if (partial && *partial >= 0 && *partial < storedCount) {
      c.addMatches(stored.rounds[static_cast<std::size_t>(*partial)], answer.front());
      modes::DrawRounds rest(answer.begin() + 1, answer.end());
      if (!rest.empty()) c.saveRounds(*mode, rest, storedCount);
    } else {
      c.saveRounds(*mode, answer, storedCount);
    }
    c.setNoNewRoundPossible(false);
  }
  managerLog(s_, "debug", kGroupLogger, "newRound: " + std::to_string(s_.clock.now() - began) + " ms");
}

void GroupManager::removeLastRound(const std::string& stageMode) {
  Json group = s_.reader.groupById(groupId_);
  std::string modeId = optStr(group, "tournamentMode").value_or(stageMode);
  if (!managers::modeConfig(modeId).removeLastRoundAllowed)
    throw EngineError("Removing the last round is not allowed for this mode");
  Json rounds = s_.reader.roundsByGroup(groupId_);
  if (rounds.empty()) return;
  const Json* last = &rounds[0];
  // The last round is the one with the highest index, whatever order the reader gives; on equal
  // indexes the later one is taken.
  for (const auto& r : rounds)
    if (number(r, "index") >= number(*last, "index")) last = &r;
  s_.writer.removeRound(str(*last, "_id"));
  // With a round fewer the pairings used in it are free again, so another draw may be possible.
  if (flag(group, "noNewRoundPossible")) s_.writer.updateGroup(groupId_, Json{{"noNewRoundPossible", false}});
}

Json GroupManager::preDrawMatch(const std::string& stageMode, const Json& stageOptions) {
  const std::int64_t began = s_.clock.now();
  GroupCall c(s_, groupId_, stageMode, stageOptions);
  const auto& config = managers::modeConfig(c.modeId);
  if (!config.supportsPreDraw) return Json();
  // Where pre-drawing is the user's choice, it happens only with the option switched on. Null is
  // returned whenever nothing is drawn.
  if (config.userDefinedPreDraw && !flag(c.options, "preDrawMatches")) return Json();
  auto mode = managers::makeMode(s_, c.modeId);
  DrawInput in = drawInput(s_, c.group, *mode, config);
  StoredRounds stored = managers::readStoredRounds(s_.reader, groupId_);
  auto answer = mode->preDrawMatches(in.entryIds, stored.sides, stored.winners, entryTypeOf(s_, c.group), c.options);
  if (!answer || answer->matches.empty()) {
    // An answer without matches marks the group as exhausted, given two or more entries; no answer
    // at all leaves the mark unchanged.
    if (answer && c.entryCount() >= 2) c.setNoNewRoundPossible(true);
    return Json();
  }
  const Json* round = nullptr;
  // The matches join the stored round with the answered index; only if there is none is a new
  // round made.
  for (const auto& r : stored.rounds)
    if (integer(r, "index", -1) == answer->roundIndex) round = &r;
  Json created;
  if (!round) {
    // The planned number of rounds caps new rounds: with 5 planned and 5 stored, no sixth is
    // opened. Filling a round that already exists is not affected.
    const Json* planned = field(c.options, "numRoundsPlanned");
    if (config.userDefinedPreDraw && planned && planned->is_number() &&
        static_cast<double>(stored.rounds.size()) >= planned->get<double>())
      return Json();
    Json fields = Json::object();
    fields["index"] = answer->roundIndex;
    // The round about to be added is counted in the total used for its name.
    int total = static_cast<int>(stored.rounds.size()) + 1;
    if (auto name = mode->generateRoundName(answer->roundIndex, total)) {
      fields["name"] = name->name;
      fields["nameParams"] = name->nameParams;
    }
    Json newRound = s_.writer.addRound(c.tournamentId(), c.stageId(), groupId_, c.group["order"], fields);
    c.setNoNewRoundPossible(false);
    created = c.addMatches(newRound, answer->matches);
  } else {
    created = c.addMatches(*round, answer->matches);
  }
  managerLog(s_, "debug", kGroupLogger, "preDrawMatch: " + std::to_string(s_.clock.now() - began) + " ms");
  return created;
}

void GroupManager::endGroup() {
  Json group = s_.reader.groupById(groupId_);
  std::string state = str(group, "state");
  if (state == "finished" || state == "cancelled") return;
  // Only a running group finishes; one that never ran is cancelled. resumeGroup relies on this
  // difference to choose between "running" and "planned", so a "ready" group comes back as
  // planned.
  s_.writer.updateGroup(groupId_, Json{{"state", state == "running" ? "finished" : "cancelled"}});
}

void GroupManager::resumeGroup() {
  Json group = s_.reader.groupById(groupId_);
  std::string state = str(group, "state");
  if (state == "finished")
    s_.writer.updateGroup(groupId_, Json{{"state", "running"}});
  else if (state == "cancelled")
    s_.writer.updateGroup(groupId_, Json{{"state", "planned"}});
}

void GroupManager::addEntries(const Json& entries, const std::string& entryType, const std::string& disciplineId,
                              const std::string& stageMode, const Json& stageOptions) {
  GroupCall c(s_, groupId_, stageMode, stageOptions);
  const auto& config = managers::modeConfig(c.modeId);
  auto mode = managers::makeMode(s_, c.modeId);
  // Entries and rounds are read before the newcomers are added, because the mode expects the old
  // ids and the new ones separately.
  DrawInput in = drawInput(s_, c.group, *mode, config);
  StoredRounds stored = managers::readStoredRounds(s_.reader, groupId_);
  // Checked before anything is written, so a refused late check-in leaves the store as it was.
  if (!mode->lateCheckInEnabled(in.entryIds, stored.sides, c.options)) throw LateCheckInNotPossibleError();
  Json meta = mode->createLateCheckInMeta(in.rows, c.options);
  s_.writer.addEntriesToDiscipline(entries, c.tournamentId(), disciplineId, c.stageId(), groupId_, meta);
  modes::EntryIds newIds;
  if (entries.is_array())
    for (const auto& e : entries)
      if (entryFitsEntryType(e, entryType)) newIds.push_back(str(e, "_id"));
  auto answer = mode->lateCheckIn(in.entryIds, stored.sides, newIds, c.options, stored.winners);
  // updateBracket removes stored matches that its answer lacks, so the late check-in's answer is
  // first laid over the stored rounds to make it complete.
  c.updateBracket(*mode, stored, modes::layOverStoredRounds(stored.sides, answer));
}

}  // namespace zel
