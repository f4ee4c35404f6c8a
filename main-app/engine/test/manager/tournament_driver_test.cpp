// Whole tournaments of every mode played through the tournament manager's
// operations (the ones the facade calls), with seeded random results, late
// check-ins, paused entries and matches, resets and corrections of played
// matches, court changes and a second discipline running alongside. After
// every operation the tournament is checked; every few operations (and at the
// end) the stored log is replayed into a fresh store and must give the same
// snapshot.
//
// A failure names its mode and seed. ZEL_DRIVER_SEED=<n> runs only that seed;
// ZEL_DRIVER_DUMP=1 also prints courts, groups and stages at the end, and
// ZEL_DRIVER_TRACE=1 every operation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "core/chain.hpp"
#include "core/record.hpp"
#include "manager/group_manager_support.hpp"
#include "modes/mode.hpp"
#include "standings/qualification_seeder.hpp"
#include "standings/standings_store.hpp"
#include "tournament_manager_fixture.hpp"
#include "util/core_error.hpp"

namespace zel::test {
namespace {

// One row of the suite. When poules is 0 no groups are made by hand and the start has to provide
// them.
struct DriveCase {
  const char* mode;
  const char* entryType;
  int entries;
  int courts;
  int maxRounds;   // rounds drawn by hand at most (modes that draw round by round)
  int poules = 0;  // poules: groups made before the start
};

// Serves as the test name and as the prefix of failure messages. Poules and courts are not part of
// it, so mode, entry type and entry count together must be unique.
std::string caseName(const DriveCase& c) {
  return std::string(c.mode) + "_" + c.entryType + "_" + std::to_string(c.entries);
}

std::vector<std::uint32_t> seedsToRun() {
  // strtoul gives 0 for text that is not a number, so such a value runs seed 0.
  if (const char* one = std::getenv("ZEL_DRIVER_SEED"))
    return {static_cast<std::uint32_t>(std::strtoul(one, nullptr, 10))};
  return {1u, 2u, 3u, 4u};
}

class TournamentDriver : public ::testing::TestWithParam<DriveCase> {
 protected:
  // Everything that belongs to one seed. The order of the members matters: p is built on store and
  // clock, and m on p and clock, and members are constructed in the order they are declared.
  struct Run {
    ManualClock clock{1700000000000};
    TournamentRepos store{"t1"};
    PersistenceService p;
    TournamentManager m;
    explicit Run(std::uint32_t seed)
        : p(store, manualHandler(&clock), standings::calculatorHooks()),
          m("t1", p, &clock, std::make_shared<SeededRandomSource>(seed)) {}
  };

  // Replaced for each seed, so no store, clock or log carries over from one tournament to the
  // next.
  std::unique_ptr<Run> run;
  // Decides what the test does next. The manager has its own source for draws, so the two
  // sequences do not disturb each other.
  SeededRandomSource pick{1};
  std::string where;  // "<mode> seed <n> step <k> <operation>"
  DriveCase c{};
  std::uint32_t seed = 0;
  std::string d1, s1, d2, s2, s3;  // s3: the side discipline's finals
  std::string secondMode;
  // Numbers the newcomers late1 and late2 and limits them to two per run.
  int lateEntrants = 0;

  PersistenceService& p() { return run->p; }
  TournamentManager& m() { return run->m; }
  const TournamentReader& reader() { return run->p.reader; }

  // Gives 0 to n - 1, so n must not be 0. Callers that pick from a list return early when it is
  // empty.
  std::uint32_t below(std::size_t n) { return pick.nextBelow(static_cast<std::uint32_t>(n)); }

  // Both ends are included: prefix "p" from 1 to 3 gives p1, p2 and p3, and equal ends give a
  // single entry.
  Json players(const std::string& prefix, int from, int to) {
    Json out = Json::array();
    for (int i = from; i <= to; ++i) out.push_back(playerEntry(prefix + std::to_string(i), prefix, std::to_string(i)));
    return out;
  }

  // Takes the mode's own settings where they matter: draws are on only where the mode allows them,
  // and pre-draw is set only where the user can choose it, on for even seeds.
  Json stageOptions(const DriveCase& k) {
    const auto& config = modes::lookupModeConfig(k.mode);
    Json in = Json{{"draw", config.drawAllowed}, {"randomizeEntries", true}, {"maxLostMatches", 2}};
    if (std::string(k.mode) == "lord_have_mercy" || std::string(k.entryType) == "monster_dyp")
      in["numPlayersPerTeam"] = 2;
    if (config.userDefinedPreDraw) in["preDrawMatches"] = seed % 2 == 0;
    // The planned number of rounds equals the number the driver will draw by hand, so the two
    // limits agree.
    if (std::string(k.mode) == "swiss" || std::string(k.mode) == "monster_dyp") in["numRoundsPlanned"] = k.maxRounds;
    return buildDefaultStageOptions(in);
  }

  // ---- the checks after every operation

  void checkAll() {
    Json t = reader().tournamentById("t1");
    // The chain of the stored log.
    Json log = p().changeHandler.getTransactionLog();
    Json chain = validateTransactionChain(log);
    ASSERT_TRUE(chain["isValid"].get<bool>()) << where << ": " << chain.dump();
    for (const auto& st : reader().stagesByTournament("t1")) {
      for (const auto& g : reader().groupsByStage(str(st, "_id"))) {
        const std::string gid = str(g, "_id");
        // No entry plays twice in one round.
        for (const auto& round : reader().roundsByGroup(gid)) {
          std::set<std::string> seen;
          for (const auto& mt : reader().matchesByRound(str(round, "_id")))
            for (const auto& id : strings(mt, "entryIds"))
              ASSERT_TRUE(seen.insert(id).second)
                  << where << ": " << id << " twice in round " << round["index"] << " of " << gid;
        }
        // The standings rows are the group's assigned entries.
        std::set<std::string> assigned, rows;
        // Deactivated entries are included on both sides and paused ones are asked for in the
        // standings. Otherwise a paused or deactivated entry would look like a missing row.
        for (const auto& rel : reader().entryAssignmentsByGroup(gid, Json{{"includeDeactivated", true}}))
          assigned.insert(str(rel, "entryId"));
        for (const auto& row :
             reader().standingsByGroup(gid, Json{{"includeDeactivated", true}, {"includePaused", true}}))
          ASSERT_TRUE(rows.insert(str(row, "entryId")).second) << where << ": two rows of " << str(row, "entryId");
        // Compared only once the group has started. For a group still in preparation nothing is
        // demanded of its rows beyond having no duplicates.
        if (str(g, "state") == "running" || str(g, "state") == "finished")
          ASSERT_EQ(rows, assigned) << where << ": standings of group " << gid << " (" << str(g, "tournamentMode")
                                    << ")";
      }
    }
    // Courts hold only playable matches, each entry on one court at most.
    std::set<std::string> busy;
    for (const auto& am : reader().activeMatchesByTournament("t1")) {
      Json mt = reader().matchById(str(am, "matchId"));
      ASSERT_EQ(managers::stateFromSides(mt["entries"]), "open") << where << ": on a court: " << mt.dump();
      std::string state = str(mt, "state");
      ASSERT_TRUE(state == "planned" || state == "running") << where << ": " << state << " on a court";
      for (const auto& id : strings(am, "entryIds")) ASSERT_TRUE(busy.insert(id).second) << where << ": " << id;
      // The court row has a list of entry ids of its own, which must follow when a correction or
      // reset changes the sides.
      ASSERT_EQ(am["entryIds"], mt["entryIds"]) << where;
    }
  }

  // Replaying the stored log into a fresh store gives the same snapshot.
  void checkReplay() {
    Json log = p().changeHandler.getTransactionLog();
    TournamentRepos replayStore{"t1"};
    PersistenceService replay{replayStore, manualHandler(&run->clock), standings::calculatorHooks()};
    replay.loadTournament(log);
    Json replayed = replay.dump("v", "table_soccer"), original = p().dump("v", "table_soccer");
    // The export date describes the dump and not the tournament, so it is left out of the
    // comparison.
    replayed.erase("exportDate");
    original.erase("exportDate");
    // Standings rows are derived and written in the order the groups were
    // recomputed (one by one live, all at once on replay): compared by id.
    for (Json* dump : {&replayed, &original})
      if (dump->contains("standings") && (*dump)["standings"].is_array()) {
        std::vector<Json> rows((*dump)["standings"].begin(), (*dump)["standings"].end());
        std::sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) { return str(a, "_id") < str(b, "_id"); });
        (*dump)["standings"] = Json(rows);
      }
    // Most of what follows just builds a readable message, naming the rows and fields that differ.
    if (replayed == original) return;
    for (auto it = original.begin(); it != original.end(); ++it) {
      // A key that the replay lacks is read as null and so counts as a difference.
      const Json& other = replayed[it.key()];
      if (other == it.value()) continue;
      std::ostringstream out;
      out << where << ": " << it.key() << " differs after replay";
      if (it.value().is_array())
        for (std::size_t k = 0; k < it.value().size(); ++k)
          if (k >= other.size() || other[k] != it.value()[k]) {
            out << ": " << str(it.value()[k], "_id");
            // Rows that cannot be compared field by field are printed whole, including a row the
            // replay does not have at all.
            if (k >= other.size() || !other[k].is_object() || !it.value()[k].is_object()) {
              out << " replayed as " << (k < other.size() ? other[k].dump() : "nothing");
            } else {
              // Lists the fields whose values differ. The loop after it marks with a plus the
              // fields that only the replayed row has.
              for (auto f = it.value()[k].begin(); f != it.value()[k].end(); ++f)
                if (other[k][f.key()] != f.value())
                  out << " " << f.key() << "=" << f.value().dump() << " replayed as " << other[k][f.key()].dump();
              for (auto f = other[k].begin(); f != other[k].end(); ++f)
                if (!it.value()[k].contains(f.key())) out << " +" << f.key() << "=" << f.value().dump();
            }
            // The first differing row of a list is enough, since one missing row can shift all the
            // rows after it.
            break;
          }
      ADD_FAILURE() << out.str();
    }
  }

  // Runs an operation that the tournament may refuse with `Error`; gives
  // whether it was refused. A refusal must leave no trace: the tournament as
  // before and the pending batch (changes and name) as before, so that the
  // refused operation adds no transaction to the log.
  template <typename Error>
  bool refusedWithoutTrace(const std::function<void()>& operation) {
    // The whole dump is compared, so a change in any part of the tournament that it contains is
    // noticed and not just in the stage concerned.
    auto comparable = [this] {
      Json dump = p().dump("v", "table_soccer");
      dump.erase("exportDate");
      return dump;
    };
    const Json before = comparable();
    // Taken before the call together with the batch's name and the last transaction number: a
    // refused operation could restore the records and still leave entries in the batch or flush
    // it.
    const std::size_t pending = p().changeHandler.pendingChangeCount();
    const auto name = p().changeHandler.pendingName();
    const std::int64_t last = p().changeHandler.lastTransactionNumber();
    try {
      operation();
      // The operation went through, so there is nothing to compare. An exception of another type
      // is not caught here and fails the run in drive().
      return false;
    } catch (const Error&) {
    }
    EXPECT_EQ(comparable(), before) << where << ": the refused operation changed the tournament";
    EXPECT_EQ(p().changeHandler.pendingChangeCount(), pending) << where << ": the refused operation left changes";
    EXPECT_EQ(p().changeHandler.pendingName(), name) << where;
    EXPECT_EQ(p().changeHandler.lastTransactionNumber(), last) << where << ": the refused operation flushed";
    return true;
  }

  // ---- operations

  static Json oneSet(int a, int b) { return Json::array({Json::array({Json::array({a, b})})}); }

  Json randomResult(bool draws) {
    // The loser stays at 0 to 6, so apart from the deliberate 7:7 no result is a tie.
    int loser = static_cast<int>(below(7));
    if (draws && below(8) == 0) return oneSet(7, 7);
    return below(2) == 0 ? oneSet(7, loser) : oneSet(loser, 7);
  }

  // Looked up through the match's own stage, since the main, side and finals stages can differ in
  // whether draws count.
  bool drawAllowedFor(const Json& match) {
    Json st = reader().stageById(str(match, "stageId"));
    return modes::lookupModeConfig(str(st, "tournamentMode")).drawAllowed;
  }

  // Matches of running groups in `state` (a finished stage is left alone).
  std::vector<Json> matchesIn(const std::string& state) {
    std::vector<Json> out;
    for (const auto* mt : run->store.matches.all())
      if (str(*mt, "state") == state && str(reader().groupById(str(*mt, "groupId")), "state") == "running")
        out.push_back(*mt);
    std::sort(out.begin(), out.end(), [](const Json& a, const Json& b) { return str(a, "_id") < str(b, "_id"); });
    return out;
  }

  // Sorted for the same reason: the same seed has to pick the same entry.
  std::vector<std::string> pausedEntries() {
    std::vector<std::string> out;
    for (const auto* e : run->store.entries.all())
      if (flag(*e, "paused")) out.push_back(str(*e, "_id"));
    std::sort(out.begin(), out.end());
    return out;
  }

  std::vector<std::string> courtIds() {
    std::vector<std::string> out;
    for (const auto& court : reader().courtsByTournament("t1")) out.push_back(str(court, "_id"));
    return out;
  }

  // A played match whose reset a user could ask for: in bracket modes only
  // one whose successors are not played yet would keep the bracket sane, but
  // the manager must cope with any.
  bool resetSomething() {
    // Like the other operations it returns false when there is nothing to act on, so drive() can
    // try something else. The text is added to where before the call, so that an exception names
    // the operation that caused it.
    auto played = matchesIn("played");
    if (played.empty()) return false;
    const Json& mt = played[below(played.size())];
    where += " resetMatch " + str(mt, "_id");
    m().resetMatch(str(mt, "_id"));
    return true;
  }

  // Gives a played match a new random result. The winner may change, which also tests the matches
  // that follow from it.
  bool correctSomething() {
    auto played = matchesIn("played");
    if (played.empty()) return false;
    const Json& mt = played[below(played.size())];
    where += " correct " + str(mt, "_id");
    m().saveMatchResult(str(mt, "_id"), randomResult(drawAllowedFor(mt)), true);
    return true;
  }

  // The operation that moves the tournament forward. It takes only matches that are on a court, as
  // the ones waiting get there through the court assignment.
  bool playSomething() {
    Json active = reader().activeMatchesByTournament("t1");
    if (active.empty()) return false;
    Json am = active[below(active.size())];
    Json mt = reader().matchById(str(am, "matchId"));
    where += " saveMatchResult " + str(mt, "_id");
    m().saveMatchResult(str(mt, "_id"), randomResult(drawAllowedFor(mt)), true);
    return true;
  }

  bool pauseMatch() {
    Json active = reader().activeMatchesByTournament("t1");
    if (active.empty()) return false;
    std::string id = str(active[below(active.size())], "matchId");
    where += " pauseMatch " + id;
    m().pauseMatch(id);
    return true;
  }

  bool resumeMatch() {
    auto paused = matchesIn("paused");
    if (paused.empty()) return false;
    std::string id = str(paused[below(paused.size())], "_id");
    where += " resumeMatch " + id;
    m().resumeMatch(id);
    return true;
  }

  // Picks an entry from a match on a court, so that the pause meets a match in progress. Half of
  // the time the entry is taken off the courts as well.
  bool pauseEntry() {
    Json active = reader().activeMatchesByTournament("t1");
    if (active.empty()) return false;
    auto ids = strings(active[below(active.size())], "entryIds");
    if (ids.empty()) return false;
    std::string id = ids[below(ids.size())];
    // The flag is drawn before the call so that the message can say which variant ran.
    bool remove = below(2) == 0;
    where += " pauseEntry " + id + (remove ? " (off courts)" : "");
    m().pauseEntry(id, remove);
    return true;
  }

  bool unpauseEntry() {
    auto paused = pausedEntries();
    if (paused.empty()) return false;
    std::string id = paused[below(paused.size())];
    where += " unpauseEntry " + id;
    m().unpauseEntry(id);
    return true;
  }

  bool lateCheckIn() {
    const auto& config = modes::lookupModeConfig(c.mode);
    if (lateEntrants >= 2) return false;
    Json st = reader().stageById(s1);
    if (str(st, "state") != "running") return false;
    Json entrant = players("late", lateEntrants + 1, lateEntrants + 1);
    // Counted before the attempt, so a refused newcomer uses up its number too and the next one
    // gets a fresh id.
    ++lateEntrants;
    where += " late check-in " + str(entrant[0], "_id");
    // Swiss takes newcomers only while at most its first round is complete;
    // the partner modes always do.
    const bool mayRefuse = std::string(c.mode) == "swiss";
    // These modes have to accept. The call is made without the refusal helper, so an exception
    // here fails the run.
    if (config.supportsLateCheckIn && !mayRefuse) {
      m().addEntriesToDiscipline(entrant, d1);
      return true;
    }
    Json groups = reader().groupsByStage(s1);
    // With several groups one of them has to be named. With a single group it stays empty and the
    // stage alone is the target.
    std::optional<std::string> group;
    if (groups.size() > 1) group = str(groups[below(groups.size())], "_id");
    // Swiss may go either way, and the other modes that get here have to refuse. Accepting is an
    // error only if the mode does not support late check-in, which is what the inner check says.
    if (!refusedWithoutTrace<LateCheckInNotPossibleError>(
            [&] { m().addEntriesToDiscipline(entrant, d1, s1, group); })) {
      EXPECT_TRUE(config.supportsLateCheckIn) << where << ": late check-in accepted by " << c.mode;
    }
    return true;
  }

  bool courtChange() {
    // Read before anything is added, so the size is the old number of courts.
    auto courts = courtIds();
    switch (below(3)) {
      case 0: {
        where += " addCourts 1";
        Json added = m().addCourts(1);
        if (below(2) == 0) {
          // The new court serves what another court serves (the courts page).
          const Json* model =
              run->store.courtAssignments.all().empty() ? nullptr : run->store.courtAssignments.all()[0];
          // Still counts as done: the court has been added even if there is no assignment to copy
          // for it.
          if (!model || !added.is_array() || added.empty()) return true;
          std::string courtId = str(added[0], "_id");
          // A copy of an existing assignment with its own id and court: for a court with id x the
          // new id is x_t1.
          Json a = *model;
          a["_id"] = courtId + "_t1";
          a["courtId"] = courtId;
          a["active"] = true;
          where += " saveCourtAssignments " + str(a, "_id");
          m().saveCourtAssignments(Json::array({a}));
        } else {
          // Every court serves the latest stages (ensureCourts places no match:
          // the next operation that assigns courts fills them).
          where += " ensureCourts";
          // The old count plus one is the number of courts after the add above, so this asks for
          // no further court.
          m().ensureCourts(static_cast<int>(courts.size()) + 1);
        }
        return true;
      }
      case 1: {
        // The last court is never removed, or no match could be placed and play would stop.
        if (courts.size() <= 1) return false;
        std::string id = courts[below(courts.size())];
        where += " removeCourts " + id;
        m().removeCourts({id});
        return true;
      }
      default: {
        // Switch one court off or on again.
        Json assignments = Json::array();
        for (const auto* a : run->store.courtAssignments.all()) assignments.push_back(*a);
        if (assignments.empty()) return false;
        // Sorted by id so that the same seed switches the same court.
        std::sort(assignments.begin(), assignments.end(),
                  [](const Json& a, const Json& b) { return str(a, "_id") < str(b, "_id"); });
        Json a = assignments[below(assignments.size())];
        a["active"] = !flag(a, "active");
        where += std::string(" saveCourtAssignments ") + (flag(a, "active") ? "on " : "off ") + str(a, "_id");
        m().saveCourtAssignments(Json::array({a}));
        return true;
      }
    }
  }

  // A match placed by hand on another court (a swap when that court is busy).
  bool moveMatch() {
    Json active = reader().activeMatchesByTournament("t1");
    auto courts = courtIds();
    if (active.empty() || courts.size() < 2) return false;
    std::string matchId = str(active[below(active.size())], "matchId");
    std::string courtId = courts[below(courts.size())];
    where += " assignMatch " + matchId + " to " + courtId;
    m().assignMatch(matchId, courtId);
    return true;
  }

  // A live score: points change, the state does not.
  bool liveResult() {
    Json active = reader().activeMatchesByTournament("t1");
    if (active.empty()) return false;
    std::string matchId = str(active[below(active.size())], "matchId");
    std::string before = str(reader().matchById(matchId), "state");
    where += " saveLiveMatchResult " + matchId;
    // Both scores lie between 0 and 6, so equal scores occur too. Whatever they are, the state has
    // to stay as it was.
    m().saveLiveMatchResult(matchId, oneSet(static_cast<int>(below(7)), static_cast<int>(below(7))));
    EXPECT_EQ(str(reader().matchById(matchId), "state"), before) << where;
    return true;
  }

  bool announceAll() {
    where += " announceAllMatches";
    m().announceAllMatches();
    return true;
  }

  // The newest round taken back where the mode allows it (nothing of it
  // played yet, as a user would).
  bool removeLastRound(std::map<std::string, int>& rounds) {
    Json st = reader().stageById(s1);
    if (str(st, "state") != "running" || !modes::lookupModeConfig(c.mode).removeLastRoundAllowed) return false;
    for (const auto& g : reader().groupsByStage(s1)) {
      Json list = reader().roundsByGroup(str(g, "_id"));
      // The first round is never taken back: a group with fewer than two rounds ends the attempt
      // for the whole stage.
      if (list.size() < 2) return false;
      for (const auto& mt : reader().matchesByRound(str(list[list.size() - 1], "_id")))
        if (str(mt, "state") == "played") return false;
    }
    where += " removeLastRound " + s1;
    m().removeLastRound(s1);
    // Lowers the counter so that nextRound() may draw the round again within the limit. It stays
    // at 1 or more, like the first round.
    if (rounds[s1] > 1) --rounds[s1];
    return true;
  }

  // Every court back on, every paused match and entry resumed.
  bool wakeUp() {
    for (const auto* a : run->store.courtAssignments.all())
      if (!flag(*a, "active")) {
        // A copy is changed and saved, so the stored record is altered through the manager alone.
        // The return right after the save means the loop does not go on over assignments that have
        // just changed.
        Json on = *a;
        on["active"] = true;
        where += " saveCourtAssignments on " + str(on, "_id");
        m().saveCourtAssignments(Json::array({on}));
        return true;
      }
    if (resumeMatch()) return true;
    return unpauseEntry();
  }

  // The side discipline's finals: its best four by the qualification seeder,
  // a new elimination stage from that seed, started (the courts move to it).
  bool startFinals() {
    // Runs once per seed, as s3 stays set from then on.
    if (!s3.empty()) return false;
    for (const auto& g : reader().groupsByStage(s2))
      for (const auto& mt : reader().matchesByGroup(str(g, "_id"))) {
        std::string state = str(mt, "state");
        // One match of the side stage still to be played is enough to hold the finals back.
        if (state != "played" && state != "bye" && state != "skipped") return false;
      }
    Json options = buildDefaultStageOptions();
    Json transition = {{"name", "Finals"},
                       {"mode", "elimination"},
                       {"options", options},
                       {"createTeams", false},
                       {"teamSeedingMode", "firstWithSecond"},
                       {"entrySeedingMode", "elimination"},
                       {"source", Json::object()},
                       {"fromPlace", 1},
                       {"toPlace", 4}};
    // The seeder works out the entries and their order. The result is handed on as the seed of a
    // single group for the new stage.
    Json seed = standings::QualificationSeeder(reader(), s2).getSeed(transition);
    Json groupSeed = {{"name", "Finals"},
                      {"tournamentMode", "elimination"},
                      {"options", options},
                      {"seed", seed["seed"]},
                      {"newEntries", seed["newEntries"]}};
    where += " createStageFromSeeds";
    Json stage = m().createStageFromSeeds(d2, "Finals", Json::object(), Json::array({groupSeed}));
    s3 = str(stage, "_id");
    // Creating and starting are two operations, so the created stage is closed into a transaction
    // and checked before it is started.
    p().changeHandler.createTransaction();
    checkAll();
    where += " startStages " + s3;
    m().startStages({s3});
    return true;
  }

  // A new round in a running stage that draws round by round.
  bool nextRound(std::map<std::string, int>& rounds, std::set<std::string>& exhausted) {
    // The finals do not have to wait for the main stage: they can start as soon as the side stage
    // is through.
    if (exhausted.count(s2) && startFinals()) return true;
    for (const auto& stageId : {s1, s2}) {
      if (exhausted.count(stageId)) continue;
      Json st = reader().stageById(stageId);
      const auto& config = modes::lookupModeConfig(str(st, "tournamentMode"));
      // The main stage has its limit from the case, the side stage a fixed one of 4, both counting
      // the round drawn at the start.
      int limit = stageId == s1 ? c.maxRounds : 4;
      if (str(st, "state") != "running" || config.fixedRoundLength || config.autoManagedRounds ||
          rounds[stageId] >= limit) {
        exhausted.insert(stageId);
        continue;
      }
      where += " newRound " + stageId;
      // A refusal still counts as a step, since it was checked for traces. It just ends the
      // drawing for this stage.
      if (refusedWithoutTrace<NoNewRoundPossibleError>([&] { m().newRound(stageId); }))
        exhausted.insert(stageId);
      else
        ++rounds[stageId];
      return true;
    }
    return startFinals();
  }

  // The order counts: the disciplines come first, then the check-in is prepared with the courts,
  // then the entries arrive, then the groups are dealt, and both stages start together at the end.
  void setUpTournament() {
    m().createTournament("table_soccer", Json{{"name", "Cup"}},
                         Json{{"matchAnnouncement", seed % 2 ? "automatic" : "manual"}});
    Json disc =
        m().addDisciplineWithStage("Main", "M", "Qualification", c.entryType, c.mode, stageOptions(c), Json::object());
    d1 = str(disc, "_id");
    s1 = str(reader().stagesByDiscipline(d1)[0], "_id");
    static const char* kSecond[] = {"round_robin", "elimination", "rounds", "snake_draw"};
    // The default seeds 1 to 4 cover all the modes: elimination, rounds, snake_draw and
    // round_robin.
    secondMode = kSecond[seed % 4];
    // c_str() points into secondMode, which is a member and not changed again during set-up, so
    // the pointer stays valid. The court count is 0 because the courts are prepared once, from the
    // main case.
    DriveCase second{secondMode.c_str(), "single", 5, 0, 4};
    Json disc2 = m().addDisciplineWithStage("Side", "S", "Side stage", "single", secondMode, stageOptions(second),
                                            Json::object());
    d2 = str(disc2, "_id");
    s2 = str(reader().stagesByDiscipline(d2)[0], "_id");
    m().prepareForCheckIn(c.courts);
    m().addEntriesToDiscipline(players("p", 1, c.entries), d1);
    m().addEntriesToDiscipline(players("q", 1, 5), d2);
    if (c.poules > 0) {
      // Poules dealt by hand: entries in turn to each poule.
      std::vector<std::vector<std::string>> deal(static_cast<std::size_t>(c.poules));
      for (int i = 0; i < c.entries; ++i)
        deal[static_cast<std::size_t>(i % c.poules)].push_back("p" + std::to_string(i + 1));
      for (int k = 0; k < c.poules; ++k) {
        // The poules are named A, B, C in turn by counting on from the letter A.
        Json g = m().addGroup(d1, s1, std::string(1, static_cast<char>('A' + k)), Json::object(), c.mode);
        m().assignEntriesToGroup(deal[static_cast<std::size_t>(k)], s1, str(g, "_id"));
      }
    }
    m().startStages({s1, s2}, StartStageFlags{true, false});
  }

  // Runs once nothing is left to do: all remaining matches must be played, byes or skipped, and
  // each stage must have had at least one real match.
  void finalChecks() {
    EXPECT_FALSE(s3.empty()) << where << ": the finals never started";
    for (const auto& stageId : {s1, s2, s3}) {
      if (stageId.empty()) continue;
      Json st = reader().stageById(stageId);
      const auto& config = modes::lookupModeConfig(str(st, "tournamentMode"));
      int played = 0;
      for (const auto& g : reader().groupsByStage(stageId)) {
        for (const auto& mt : reader().matchesByGroup(str(g, "_id"))) {
          std::string state = str(mt, "state");
          EXPECT_TRUE(state == "played" || state == "bye" || state == "skipped") << where << ": " << mt.dump();
          played += state == "played";
        }
        // Direct playoffs have no final: each round is a place match (a group
        // seeded on start has byes as rounds of their own).
        if (config.elimination && str(st, "tournamentMode") != "direct_playoffs") {
          // The bracket ends with one champion: its final is played and won.
          Json rounds = reader().roundsByGroup(str(g, "_id"));
          ASSERT_FALSE(rounds.empty()) << where;
          Json last = reader().matchesByRound(str(rounds[rounds.size() - 1], "_id"));
          ASSERT_FALSE(last.empty()) << where;
          Json final = last[last.size() - 1];
          EXPECT_EQ(str(final, "state"), "played") << where << ": " << final.dump();
          ASSERT_TRUE(final["winner"].is_number_integer()) << where << ": " << final.dump();
          // A draw is stored as -1, so this rules out a final without a winner.
          EXPECT_GE(final["winner"].get<int>(), 0) << where;
        }
      }
      EXPECT_GT(played, 0) << where << ": nothing played in " << str(st, "tournamentMode");
    }
  }

  void drive(std::uint32_t s) {
    seed = s;
    run = std::make_unique<Run>(seed);
    // Derived from the seed but different from it, so that the choices here do not repeat the
    // sequence the manager draws with. Unsigned arithmetic simply wraps for large seeds.
    pick = SeededRandomSource(seed * 7919u + 17u);
    lateEntrants = 0;
    s3.clear();
    where = caseName(c) + " seed " + std::to_string(seed) + " set-up";
    setUpTournament();
    p().changeHandler.createTransaction();
    checkAll();
    // The failure happened in a called function, so it has to be noticed here to end the run.
    if (::testing::Test::HasFatalFailure()) return;
    const bool trace = std::getenv("ZEL_DRIVER_TRACE") != nullptr;
    // Limits the court rescue below to one try in a row. Without it, open matches that cannot be
    // placed would have the loop save the courts until the step limit.
    bool assignedOnce = false;
    // Both stages start at 1, because starting them has drawn their first round.
    std::map<std::string, int> rounds{{s1, 1}, {s2, 1}};
    std::set<std::string> exhausted;
    int step = 0;
    for (; step < 1500; ++step) {
      where = caseName(c) + " seed " + std::to_string(seed) + " step " + std::to_string(step);
      // One minute per step, in milliseconds, so that times recorded in different steps differ.
      run->clock.advance(60000);
      bool done = false;
      // A number from 0 to 99 used as a percentage: 0 to 3 reset, 4 to 7 correct, 8 to 10 pause a
      // match, and so on. From 30 up, 70 in 100, nothing special is chosen and a match is played.
      std::uint32_t r = below(100);
      try {
        if (r < 4)
          done = resetSomething();
        else if (r < 8)
          done = correctSomething();
        else if (r < 11)
          done = pauseMatch();
        else if (r < 14)
          done = pauseEntry();
        else if (r < 17)
          done = courtChange();
        else if (r < 19)
          done = lateCheckIn();
        else if (r < 24)
          done = wakeUp();
        else if (r < 26)
          done = moveMatch();
        else if (r < 28)
          done = liveResult();
        else if (r < 29)
          done = announceAll();
        else if (r < 30)
          done = removeLastRound(rounds);
        // The fallbacks run from the most ordinary to the last resort: play a match, wake
        // something up, draw a round. A special operation that found nothing to act on ends up
        // here as well.
        if (!done) done = playSomething();
        if (!done) done = wakeUp();
        if (!done) done = nextRound(rounds, exhausted);
        if (!done && !matchesIn("open").empty() && !assignedOnce) {
          // Open matches but idle courts (after ensureCourts, which places
          // nothing): saving the courts runs the court assignment.
          assignedOnce = true;
          where += " saveCourts";
          m().saveCourts(reader().courtsByTournament("t1"));
          done = true;
        } else if (done) {
          assignedOnce = false;
        }
      } catch (const std::exception& e) {
        // Refusals that are allowed are caught inside the operations, so whatever arrives here is
        // unexpected and ends the run with the operation's name.
        FAIL() << where << ": " << e.what();
      }
      if (trace) std::cout << where << "\n";
      // Closes the step into its own transaction first, so that the checks see a log that contains
      // it.
      p().changeHandler.createTransaction();
      checkAll();
      if (::testing::Test::HasFatalFailure()) return;
      // A replay goes through the whole log, which grows with each step, so it runs on every tenth
      // step and once at the end.
      if (step % 10 == 0) checkReplay();
      // Leaving comes after the checks, so the state in which nothing was left to do has been
      // checked too.
      if (!done) break;
    }
    // Reaching the cap means that the operations kept undoing each other or a stage could not
    // finish.
    ASSERT_LT(step, 1500) << where << ": never ended";
    where = caseName(c) + " seed " + std::to_string(seed) + " end";
    if (std::getenv("ZEL_DRIVER_DUMP")) {
      for (const auto* a : run->store.courtAssignments.all()) std::cout << a->dump() << "\n";
      for (const auto* a : run->store.activeMatches.all()) std::cout << a->dump() << "\n";
      for (const auto* a : run->store.groups.all())
        std::cout << str(*a, "_id") << " " << str(*a, "stageId") << " " << str(*a, "state") << " " << str(*a, "name")
                  << "\n";
      for (const auto* a : run->store.stages.all())
        std::cout << str(*a, "_id") << " " << str(*a, "state") << " " << str(*a, "name") << "\n";
      for (const auto& e : pausedEntries()) std::cout << "paused " << e << "\n";
    }
    finalChecks();
    checkReplay();
  }
};

TEST_P(TournamentDriver, PlaysWholeTournaments) {
  c = GetParam();
  for (std::uint32_t s : seedsToRun()) {
    drive(s);
    // Stops at the first failing seed and prints the setting that runs it alone. Non-fatal
    // failures count too, such as those from the replay comparison.
    if (HasFatalFailure() || HasNonfatalFailure()) {
      std::cout << "failing seed: ZEL_DRIVER_SEED=" << s << " (" << caseName(c) << ")\n";
      return;
    }
  }
}

// The values are mode, entry type, entries, courts and rounds, with the poules as an optional
// sixth: poules with 7, 3, 1, 2 means seven entries on three courts in two poules. Odd entry
// counts are included so that byes occur.
INSTANTIATE_TEST_SUITE_P(
    Modes, TournamentDriver,
    ::testing::Values(DriveCase{"direct_playoffs", "single", 7, 2, 1}, DriveCase{"direct_playoffs", "single", 6, 3, 1},
                      DriveCase{"round_robin", "single", 6, 2, 2}, DriveCase{"rounds", "single", 5, 2, 6},
                      DriveCase{"double_elimination", "single", 8, 3, 1},
                      DriveCase{"double_elimination", "single", 6, 2, 1}, DriveCase{"elimination", "single", 6, 2, 1},
                      DriveCase{"elimination", "single", 9, 3, 1}, DriveCase{"last_one_standing", "single", 7, 2, 1},
                      DriveCase{"last_one_standing", "monster_dyp", 9, 2, 1},
                      DriveCase{"lord_have_mercy", "single", 8, 2, 1}, DriveCase{"lord_have_mercy", "single", 11, 2, 1},
                      DriveCase{"monster_dyp", "monster_dyp", 9, 2, 5},
                      DriveCase{"monster_dyp", "monster_dyp", 6, 2, 4}, DriveCase{"poules", "single", 7, 3, 1, 2},
                      DriveCase{"poules", "single", 10, 3, 1, 3}, DriveCase{"snake_draw", "single", 8, 2, 4},
                      DriveCase{"swiss", "single", 8, 3, 4}, DriveCase{"swiss", "single", 7, 2, 4},
                      DriveCase{"whist", "monster_dyp", 8, 2, 1}, DriveCase{"whist", "monster_dyp", 9, 2, 1},
                      DriveCase{"whist", "monster_dyp", 13, 3, 1}),
    [](const ::testing::TestParamInfo<DriveCase>& info) { return caseName(info.param); });

}  // namespace
}  // namespace zel::test
