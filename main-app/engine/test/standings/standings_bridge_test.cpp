// The store-side commands of the standings calculator, statistics and seeder
// through the bridge, the ranking order command and the ordered dealing with
// accepted ids.
#include <gtest/gtest.h>

#include <string>

#include "bridge/registry.hpp"
#include "util/json.hpp"

namespace zel {
namespace {

// Sends the arguments as text and parses the text that comes back, so each test crosses the same
// text boundary as a caller of the bridge. A failing command does not throw here: its answer
// carries an "error" member in place of a usable "ok".
Json call(const std::string& name, const Json& args) { return Json::parse(bridge::dispatch(name, args.dump())); }

// Reports a failed command with its name and whole answer, but does not stop the test. The value
// is then null, so a later get<int>() or get<std::string>() on it fails as a consequence; the
// first reported error is the one to read.
Json ok(const std::string& name, const Json& args) {
  Json answer = call(name, args);
  EXPECT_FALSE(answer.contains("error")) << name << ": " << answer.dump();
  return answer["ok"];
}

// Takes the id from an answer that is either the whole record or the id text alone, so the set-up
// below works with both shapes.
std::string idOf(const Json& created) {
  return created.is_object() ? created["_id"].get<std::string>() : created.get<std::string>();
}

// A store with a persistence service and a group of three entries, one match played.
struct Fixture {
  // The number by which the commands find the store. The tests that create a store pass it to
  // repos.destroy at their end.
  int store;
  std::string group;
};

// Builds the records from the top down, because each step feeds its id into the next: discipline,
// stage, group, assignment, round, match. No standings are computed here; the tests ask for them.
Fixture storeWithGroup() {
  const int store = ok("repos.create", {{"tournamentId", "t1"}, {"streamsEnabled", false}}).get<int>();
  // The statistics command refuses a store without this service, as
  // StoreCommandsNeedAPersistenceService shows.
  ok("persistence.create", {{"store", store}, {"options", {{"manualMode", true}}}});
  ok("writer.addTournament", {{"store", store}, {"tournament", {{"_id", "t1"}, {"state", "running"}}}});
  ok("writer.addEntries", {{"store", store}, {"entries", Json::parse(R"([{"_id":"a","type":"player_name","name":"A"},
                              {"_id":"b","type":"player_name","name":"B"},{"_id":"c","type":"player_name","name":"C"}])")}});
  Json discipline = ok("writer.addDiscipline", {{"store", store}, {"tournamentId", "t1"}, {"fields", {{"name", "S"}}}});
  const std::string d = idOf(discipline);
  Json stage = ok("writer.addStage", {{"store", store},
                                      {"tournamentId", "t1"},
                                      {"disciplineIds", {d}},
                                      {"fields",
                                       {{"tournamentMode", "swiss"},
                                        {"options", {{"pointsForWin", 2}}},
                                        {"standingsConfig", Json::parse(R"({"columns":[{"_id":"points","visible":true,
                                           "sort":true}],"direction":"rtl","hidePaused":false,"hideRemoved":true})")}}}});
  const std::string s = idOf(stage);
  Json group = ok(
      "writer.addGroup",
      {{"store", store}, {"tournamentId", "t1"}, {"disciplineIds", {d}}, {"stageId", s}, {"fields", Json::object()}});
  const std::string g = idOf(group);
  ok("writer.assignEntries", {{"store", store},
                              {"entryIds", {"a", "b", "c"}},
                              {"tournamentId", "t1"},
                              {"disciplineId", d},
                              {"stageId", s},
                              {"groupId", g}});
  Json round = ok("writer.addRound",
                  {{"store", store}, {"tournamentId", "t1"}, {"stageId", s}, {"groupId", g}, {"groupOrder", 0}});
  const std::string r = idOf(round);
  // c beats a 7:2 and b has no match. The start and end times lie ten minutes apart, which is what
  // the statistics test expects as the average duration.
  ok("writer.addMatches", {{"store", store},
                           {"tournamentId", "t1"},
                           {"stageId", s},
                           {"groupId", g},
                           {"roundId", r},
                           {"roundOrder", 0},
                           {"matches", Json::parse(R"([{"_id":"m1","entries":["c","a"],"state":"played",
                              "encounters":[[[7,2]]],"points":[2,0],"winner":0,
                              "startTime":"2025-10-09T09:00:00.000Z","endTime":"2025-10-09T09:10:00.000Z"}])")}});
  return {store, g};
}

// Checks that the command writes rows the reader can fetch, and that an unknown group id is
// answered with an error message.
TEST(StandingsBridge, RecalculatesAGroupOfAStore) {
  const auto [store, group] = storeWithGroup();
  ok("standingsCalculator.recalculateGroup", {{"store", store}, {"groupId", group}});
  Json rows = ok("reader.standingsByGroup", {{"store", store}, {"groupId", group}});
  ASSERT_EQ(rows.size(), 3u);
  // c was assigned last, after a and b, so its first place comes from the win and its 2 points,
  // not from the order of assignment.
  EXPECT_EQ(rows[0]["entryId"], "c");
  EXPECT_EQ(rows[0]["points"], 2);
  Json missing = call("standingsCalculator.recalculateGroup", {{"store", store}, {"groupId", "g9"}});
  EXPECT_EQ(missing["error"]["message"], "Group not found");
  ok("repos.destroy", {{"store", store}});
}

TEST(StandingsBridge, StatisticsAndSeedOfAStore) {
  const auto [store, group] = storeWithGroup();
  // The time is passed in, so the result does not depend on the clock of the machine that runs the
  // test.
  Json s = ok("tournamentStatistics.update", {{"store", store}, {"now", 1760000000000.0}});
  EXPECT_EQ(s["tournamentId"], "t1");
  EXPECT_EQ(s["numMatches"], 1);
  EXPECT_EQ(s["numMatchesFinished"], 1);
  // 09:00 to 09:10 is 10 * 60 * 1000 = 600000 milliseconds. With the only match finished, the
  // expected end is left out of the answer altogether.
  EXPECT_EQ(s["averageMatchDuration"], 600000);
  EXPECT_FALSE(s.contains("expectedEndTime"));
  // The ranking the seed is compared with: c leads by its win, and a comes before b although a
  // lost and b has not played. With toPlace 2 the pair is c and a.
  ok("standingsCalculator.recalculateGroup", {{"store", store}, {"groupId", group}});
  Json stages = ok("reader.stagesByTournament", {{"store", store}, {"tournamentId", "t1"}});
  Json seed =
      ok("qualificationSeeder.getSeedOnStore",
         {{"store", store},
          {"sourceStageId", stages[0]["_id"]},
          {"transitionGroup",
           {{"mode", "elimination"}, {"options", Json::object()}, {"entrySeedingMode", "normal"}, {"toPlace", 2}}}});
  EXPECT_EQ(seed["seed"].dump(), R"([["c","a"]])");
  // One played match is not enough for this command: it still answers false for the stage.
  EXPECT_EQ(ok("qualificationSeeder.poulesFinishedOnStore", {{"store", store}, {"sourceStageId", stages[0]["_id"]}}),
            false);
  ok("repos.destroy", {{"store", store}});
}

// repos.create alone gives a store without the service, and the message names the command to call
// first. A store number that was not created also gives an error, of which only the presence is
// checked.
TEST(StandingsBridge, StoreCommandsNeedAPersistenceService) {
  const int store = ok("repos.create", {{"tournamentId", "t2"}}).get<int>();
  Json answer = call("tournamentStatistics.update", {{"store", store}});
  EXPECT_EQ(answer["error"]["message"], "No PersistenceService for this store: call persistence.create first");
  ok("repos.destroy", {{"store", store}});
  EXPECT_TRUE(
      call("standingsCalculator.recalculateTournament", {{"store", 99999}, {"tournamentId", "t2"}}).contains("error"));
}

TEST(StandingsBridge, SortOrderAndOrderedDealingWithAcceptedIds) {
  Json columns = Json::parse(R"([{"_id":"points","sort":true}])");
  Json rows = Json::parse(R"([{"entryId":"a","matches":1,"points":1},
    {"entryId":"b","matches":1,"points":5,"deactivated":true},{"entryId":"c","matches":0,"points":3}])");
  // The answer is a list of indexes into the given rows, not the rows themselves. By points alone
  // b (5) comes before c (3) and a (1), hence 1, 2, 0.
  EXPECT_EQ(ok("standingsCalculator.sortOrder", {{"rows", rows}, {"columns", columns}}).dump(), "[1,2,0]");
  // a is the only row that is both active and has a match, so it leads with just 1 point. Between
  // the other two, the lack of matches weighs more than the deactivation: b stays ahead of c.
  EXPECT_EQ(ok("standingsCalculator.sortOrder",
               {{"rows", rows}, {"columns", columns}, {"zeroMatchesLast", true}, {"deactivatedLast", true}})
                .dump(),
            "[0,1,2]");
  // With a standingsConfig, c leads with 3 points although it has no match and zeroMatchesLast is
  // set. hideRemoved moves the deactivated b behind a in spite of its 5 points.
  EXPECT_EQ(ok("standingsCalculator.sortOrder", {{"rows", rows},
                                                 {"columns", columns},
                                                 {"zeroMatchesLast", true},
                                                 {"standingsConfig", {{"hideRemoved", true}}}})
                .dump(),
            "[2,0,1]");
  // s is not among the accepted ids, so it stays in items and takes no turn: a goes to the first
  // group and b, the next accepted one, to the second.
  Json dealt = ok("groupDistribution.addOrderedTeamsToGroupsWhere",
                  {{"items", {"a", "s", "b"}}, {"groups", Json::parse("[[],[]]")}, {"accepted", {"a", "b"}}});
  EXPECT_EQ(dealt.dump(), R"({"items":["s"],"groups":[["a"],["b"]]})");
  Json bad = call("groupDistribution.addOrderedTeamsToGroupsWhere", Json::array({1, 2}));
  EXPECT_EQ(bad["error"]["message"], "The arguments must be an object");
}

}  // namespace
}  // namespace zel
