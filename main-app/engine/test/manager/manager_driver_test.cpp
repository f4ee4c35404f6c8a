// Whole stages played through the managers without a user interface: start,
// draw, fill the courts, enter seeded random results until nothing is left,
// checking the tournament after every step.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/record.hpp"
#include "group_manager_fixture.hpp"
#include "manager/group_manager_support.hpp"
#include "modes/mode.hpp"
#include "standings/standings_store.hpp"
#include "util/core_error.hpp"

namespace zel::test {
namespace {

// One row of the suite at the end. Mode and entry count also form the test's name, so that pair
// has to be unique.
struct DriverCase {
  const char* mode;
  int entries;
  int courts;
  int maxRounds;  // rounds drawn at most (modes that draw round by round)
};

// FlowTest is a plain fixture, so the parameter comes in through WithParamInterface as a second
// base.
class ManagerDriver : public FlowTest, public ::testing::WithParamInterface<DriverCase> {
 protected:
  // Set again for each seed by the test body. check() reads g, so it must not run before the group
  // exists.
  std::string s, g;

  // After every step: no entry twice in a round or on two courts, only
  // playable matches on courts.
  void check(const std::string& step) {
    for (const auto& round : p.reader.roundsByGroup(g)) {
      std::set<std::string> seen;
      for (const auto& m : p.reader.matchesByRound(str(round, "_id")))
        for (const auto& id : strings(m, "entryIds"))
          ASSERT_TRUE(seen.insert(id).second) << step << ": " << id << " twice in round " << round["index"];
    }
    // Shared across all courts, so an entry in two active matches fails even when the matches
    // belong to different rounds.
    std::set<std::string> busy;
    for (const auto& am : p.reader.activeMatchesByTournament(t)) {
      Json m = p.reader.matchById(str(am, "matchId"));
      // No current state is passed, so the answer rests on the sides alone. A stored state of
      // planned cannot hide a missing side.
      ASSERT_EQ(managers::stateFromSides(m["entries"]), "open") << step << ": " << m.dump();
      std::string state = str(m, "state");
      ASSERT_TRUE(state == "planned" || state == "running") << step << ": " << state;
      for (const auto& id : strings(am, "entryIds")) ASSERT_TRUE(busy.insert(id).second) << step << ": " << id;
      // The court row has its own list of entry ids, which has to keep up when the sides of the
      // match change.
      ASSERT_EQ(am["entryIds"], m["entryIds"]) << step;
    }
  }

  // A win for a random side (or, where draws count, sometimes a draw).
  Json randomResult(RandomSource& r, bool draws) {
    // The loser gets 0 to 6 against 7, so the result is always decided. Where draws count, about
    // one result in eight is 7:7.
    int loser = static_cast<int>(r.nextBelow(7));
    if (draws && r.nextBelow(8) == 0) return oneSet(7, 7);
    return r.nextBelow(2) == 0 ? oneSet(7, loser) : oneSet(loser, 7);
  }
};

TEST_P(ManagerDriver, PlaysAStageToTheEnd) {
  const DriverCase c = GetParam();
  // The seeds share one fixture object, so store and change handler are emptied at the start of a
  // pass. Otherwise the second seed would begin inside the first one's tournament.
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(std::string(c.mode) + " seed " + std::to_string(seed));
    store.clear();
    p.changeHandler.reset();
    SeededRandomSource results(seed);
    // Draws and results use separate number sequences, both fixed by the seed, so a failing seed
    // can be played again exactly.
    random = SeededRandomSource(seed * 7919u);
    // Seeds 1 and 3 run with automatic announcements and seed 2 with manual ones.
    makeTournament(seed % 2 ? "automatic" : "manual");
    const auto& config = modes::lookupModeConfig(c.mode);
    s = makeStage(c.mode, c.entries, flowOptions(config.drawAllowed));
    // true skips group creation, without which round_robin would stop before its matches exist.
    StageManager(services, s).start(true);
    g = onlyGroup(s);
    CourtManager courts(services);
    courts.addCourts(t, c.courts);
    courts.moveCourtsToStage(s);
    courts.assignMatches(t);
    // Closes the changes made so far into a transaction. The replay at the end is built from the
    // log, so this is repeated after each step.
    p.changeHandler.createTransaction();
    check("start");
    // Counts from 1 because the start has already drawn the first round: swiss with a limit of 4
    // asks for at most three more.
    int rounds = 1, step = 0;
    for (; step < 2000; ++step) {
      Json active = p.reader.activeMatchesByTournament(t);
      if (!active.empty()) {
        Json am = active[results.nextBelow(static_cast<std::uint32_t>(active.size()))];
        Json m = p.reader.matchById(str(am, "matchId"));
        StageManager(services, s)
            .saveMatchResult(m, randomResult(results, config.drawAllowed), false, true, Json::array({am["courtId"]}));
      } else {
        // Reached when no court has a match. Modes with a fixed length are finished then, the
        // others go on until the limit or until no new round is possible.
        if (config.fixedRoundLength || rounds >= c.maxRounds) break;
        try {
          StageManager(services, s).newRound();
          ++rounds;
        } catch (const NoNewRoundPossibleError&) {
          break;
        }
      }
      // The result has freed a court, or a round has brought new matches, so the courts are filled
      // again before the check.
      courts.assignMatches(t);
      p.changeHandler.createTransaction();
      check("step " + std::to_string(step));
      // A failed ASSERT inside check() leaves just that function, so the test has to stop itself
      // here.
      if (HasFatalFailure()) return;
    }
    // The loop is capped so that a stage that never finishes fails here instead of hanging.
    ASSERT_LT(step, 2000);
    // Nothing is left to play.
    int played = 0;
    for (const auto& m : p.reader.matchesByGroup(g)) {
      std::string state = str(m, "state");
      EXPECT_TRUE(state == "played" || state == "bye" || state == "skipped") << m.dump();
      played += state == "played";
    }
    EXPECT_GT(played, 0);
    if (config.fixedRoundLength) {
      // The bracket ends with one champion: its last match is played and won.
      Json roundsList = p.reader.roundsByGroup(g);
      Json last = p.reader.matchesByRound(str(roundsList[roundsList.size() - 1], "_id"));
      ASSERT_FALSE(last.empty());
      Json final = last[last.size() - 1];
      EXPECT_EQ(str(final, "state"), "played");
      ASSERT_TRUE(final["winner"].is_number_integer());
      // A draw would be stored as -1, so the winner has to be a side's index.
      EXPECT_GE(final["winner"].get<int>(), 0);
    }
    // Replaying the stored log gives the same tournament.
    Json log = p.changeHandler.getTransactionLog();
    // A fresh store, filled from the log alone. Anything changed live without being logged shows
    // up as a difference.
    TournamentRepos replayStore{"t1"};
    PersistenceService replay{replayStore, flowHandler(&clock), standings::calculatorHooks()};
    replay.loadTournament(log);
    Json replayed = replay.dump("v", "table_soccer"), original = p.dump("v", "table_soccer");
    // Standings are derived rows, recomputed by the replay and never stored.
    for (const char* key : {"exportDate", "standings"}) {
      replayed.erase(key);
      original.erase(key);
    }
    for (auto it = original.begin(); it != original.end(); ++it) {
      if (replayed[it.key()] == it.value()) continue;
      std::string where = it.key();
      // For a list, the first differing row is printed with its replayed counterpart, and a row
      // past the end of the replayed list is shown as nothing.
      if (it.value().is_array())
        for (std::size_t k = 0; k < it.value().size(); ++k)
          if (k >= replayed[it.key()].size() || replayed[it.key()][k] != it.value()[k]) {
            ADD_FAILURE() << where << " differs after replay: " << it.value()[k].dump() << " replayed as "
                          << (k < replayed[it.key()].size() ? replayed[it.key()][k].dump() : "nothing");
            break;
          }
      ADD_FAILURE() << where << " differs after replay";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ManagerDriver,
                         ::testing::Values(DriverCase{"swiss", 8, 3, 4}, DriverCase{"swiss", 7, 2, 5},
                                           DriverCase{"round_robin", 6, 2, 10}, DriverCase{"rounds", 5, 2, 6},
                                           DriverCase{"elimination", 8, 3, 1}, DriverCase{"elimination", 6, 2, 1},
                                           DriverCase{"double_elimination", 8, 3, 1},
                                           DriverCase{"direct_playoffs", 7, 2, 1}, DriverCase{"poules", 4, 2, 1}),
                         [](const ::testing::TestParamInfo<DriverCase>& info) {
                           return std::string(info.param.mode) + "_" + std::to_string(info.param.entries);
                         });

}  // namespace
}  // namespace zel::test
