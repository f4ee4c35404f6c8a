/*
 * Feeds computeStatistics a small fixed tournament and checks the snapshot it returns on the
 * levels of tournament, stage, group and round. smallTournament builds the input afresh for each
 * test, which then changes a single aspect: states, a clock error, pre-drawn rounds or a second
 * group. The current time is passed in as kNow, so the expected end times are fixed values that
 * can be worked out by hand.
 */
#include "results/statistics.hpp"

#include <gtest/gtest.h>

#include "bridge/registry.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace statistics_test {

using namespace zel;
using namespace zel::results;

namespace {

// Times left out produce no field at all rather than a null. The group is always g, so a match for
// another group needs its groupId overwritten afterwards.
Json match(const std::string& id, const std::string& roundId, const std::string& state, int order,
           const char* start = nullptr, const char* end = nullptr) {
  Json m = {{"_id", id}, {"groupId", "g"}, {"roundId", roundId}, {"order", order}, {"state", state}};
  if (start) m["startTime"] = start;
  if (end) m["endTime"] = end;
  return m;
}

StatisticsInput smallTournament() {
  StatisticsInput in;
  in.tournamentId = "t";
  in.disciplines = Json::array({{{"_id", "d"}, {"name", "Open Doubles"}, {"shortName", "OD"}}});
  in.stages = Json::array({{{"_id", "s"},
                            {"disciplineIds", {"d"}},
                            {"order", 0},
                            {"name", "Qualification"},
                            {"tournamentMode", "swiss"},
                            {"options", Json::object()}}});
  in.groups = Json::array({{{"_id", "g"}, {"stageId", "s"}, {"order", 0}}});
  in.rounds = Json::array({{{"_id", "r1"}, {"groupId", "g"}, {"index", 0}},
                           {{"_id", "r2"}, {"groupId", "g"}, {"index", 1}, {"name", "X"}, {"nameParams", {{"i", 1}}}}});
  // Round r1 is complete, with a bye beside its two played matches; r2 still has a running match.
  // The played ones last 10, 20 and 30 minutes, and the first two overlap, so match time and round
  // time differ.
  in.matches = Json::array({
      match("m1", "r1", "played", 0, "2026-01-01T10:00:00.000Z", "2026-01-01T10:10:00.000Z"),
      match("m2", "r1", "played", 1, "2026-01-01T10:02:00.000Z", "2026-01-01T10:22:00.000Z"),
      match("m3", "r1", "bye", 2),
      match("m4", "r2", "played", 0, "2026-01-01T11:00:00.000Z", "2026-01-01T11:30:00.000Z"),
      match("m5", "r2", "running", 1, "2026-01-01T11:00:00.000Z"),
      match("m6", "r2", "skipped", 2),
  });
  return in;
}

const std::int64_t kNow = 1767268800000;  // 2026-01-01T12:00:00.000Z

}  // namespace

TEST(TournamentStatistics, CountsMatchesRoundsAndDurations) {
  Json s = computeStatistics(smallTournament(), kNow);
  EXPECT_EQ(s["numMatches"], 4);  // byes and skipped matches do not count
  // m1, m2 and m4 are played; the running m5 is the one left.
  EXPECT_EQ(s["numMatchesFinished"], 3);
  EXPECT_EQ(s["numMatchesLeft"], 1);
  EXPECT_EQ(s["averageMatchDuration"], 1200000);  // 10, 20 and 30 minutes
  const Json& group = s["stages"][0]["groups"][0];
  // The group has no name of its own, so the snapshot supplies one.
  EXPECT_EQ(group["name"], "Group 1");
  EXPECT_EQ(group["numRounds"], 2);
  // r1 counts as finished because its bye does not hold it open; r2 waits for m5.
  EXPECT_EQ(group["numRoundsFinished"], 1);
  EXPECT_EQ(group["numRoundsLeft"], 1);
  // A round lasts from its first start to its last end, here 22 minutes, not the 30 minutes its
  // matches add up to. The unfinished r2 does not enter the average.
  EXPECT_EQ(group["averageRoundDuration"], 1320000);  // round 1: 10:00 to 10:22
  const Json& r1 = group["rounds"][0];
  EXPECT_EQ(r1["duration"], 1320000);
  EXPECT_FALSE(r1.contains("expectedEndTime"));  // everything played
  const Json& r2 = group["rounds"][1];
  EXPECT_EQ(r2["name"], "X");
  EXPECT_EQ(r2["nameParams"], (Json{{"i", 1}}));
  EXPECT_EQ(r2["averageMatchDuration"], 1800000);
  // The round reckons with its own average: one match left at 30 minutes after 12:00. The
  // tournament uses the average over all played matches and so arrives at an earlier time.
  EXPECT_EQ(r2["expectedEndTime"], "2026-01-01T12:30:00.000Z");
  // One match left at 20 minutes on average.
  EXPECT_EQ(s["expectedEndTime"], "2026-01-01T12:20:00.000Z");
  EXPECT_EQ(s["stages"][0]["disciplines"].dump(), R"([{"_id":"d","name":"Open Doubles","shortName":"OD"}])");
  EXPECT_EQ(s["numStagesFinished"], 0);
}

TEST(TournamentStatistics, FieldOrderOfTheSnapshot) {
  Json s = computeStatistics(smallTournament(), kNow);
  std::vector<std::string> keys;
  // Iteration follows the order in which the fields were inserted, so the test pins the layout of
  // the serialized snapshot; with sorted keys averageMatchDuration would come first.
  for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> expected = {"tournamentId",
                                             "numStages",
                                             "numStagesFinished",
                                             "numStagesLeft",
                                             "numGroups",
                                             "numGroupsFinished",
                                             "numGroupsLeft",
                                             "numRounds",
                                             "numRoundsFinished",
                                             "numRoundsLeft",
                                             "numMatches",
                                             "numMatchesFinished",
                                             "numMatchesLeft",
                                             "averageMatchDuration",
                                             "averageRoundDuration",
                                             "expectedEndTime",
                                             "stages"};
  EXPECT_EQ(keys, expected);
}

TEST(TournamentStatistics, NoPlayedMatchMeansNoExpectedEndTime) {
  StatisticsInput in = smallTournament();
  // Only the state changes and the time stamps stay, which shows that a match counts towards the
  // averages by its state, not by having an end time.
  for (auto& m : in.matches)
    if (m["state"] == "played") m["state"] = "open";
  Json s = computeStatistics(in, kNow);
  EXPECT_FALSE(s.contains("expectedEndTime"));
  // With nothing to average the field is 0 rather than missing, whereas the end time is left out
  // entirely.
  EXPECT_EQ(s["averageMatchDuration"], 0);
  EXPECT_EQ(s["numMatchesFinished"], 0);
}

TEST(TournamentStatistics, EndBeforeStartIsNoDuration) {
  StatisticsInput in = smallTournament();
  // An end time stamped by a clock running behind the start's.
  in.matches[3]["endTime"] = "2026-01-01T10:59:00.000Z";
  Json s = computeStatistics(in, kNow);
  // m4 would last minus one minute and is dropped, leaving (10 + 20) / 2 = 15 minutes. Counting it
  // as 0 would give 10 minutes instead.
  EXPECT_EQ(s["averageMatchDuration"], 900000);  // only the 10 and 20 minute matches
  // m4 was the only played match of r2, so the round has no valid duration left to average.
  EXPECT_EQ(s["stages"][0]["groups"][0]["rounds"][1]["averageMatchDuration"], 0);
  EXPECT_GE(s["averageRoundDuration"].get<double>(), 0);
}

TEST(TournamentStatistics, PreDrawingGroupCountsExpectedMatches) {
  StatisticsInput in = smallTournament();
  in.stages[0]["options"] = {{"preDrawMatches", true}, {"numRoundsPlanned", 5}};
  // The active entries set the size of a round, two per match, whatever number of matches is
  // already stored.
  in.activeEntries["g"] = 10;  // five matches per round
  Json s = computeStatistics(in, kNow);
  const Json& group = s["stages"][0]["groups"][0];
  EXPECT_EQ(group["rounds"][0]["numMatches"], 5);
  // Five matches are expected and two are played, so three are left although r1 holds no open
  // match. That also makes r1 unfinished, and the group has no finished round.
  EXPECT_EQ(group["rounds"][0]["numMatchesLeft"], 3);
  // The number of rounds comes from the plan, not from the two stored ones.
  EXPECT_EQ(group["numRounds"], 5);
  EXPECT_EQ(group["numRoundsFinished"], 0);
  // Matches are expected only for the rounds that exist: 2 rounds of 5 make 10, not 25 for the
  // five planned rounds.
  EXPECT_EQ(group["numMatches"], 10);
}

TEST(TournamentStatistics, StageRoundsCountOnTheLargestGroup) {
  StatisticsInput in = smallTournament();
  in.groups.push_back({{"_id", "g2"}, {"stageId", "s"}, {"order", 1}, {"name", "B"}});
  in.rounds.push_back({{"_id", "q1"}, {"groupId", "g2"}, {"index", 0}});
  in.rounds.push_back({{"_id", "q2"}, {"groupId", "g2"}, {"index", 1}});
  in.rounds.push_back({{"_id", "q3"}, {"groupId", "g2"}, {"index", 2}});
  Json q = match("n1", "q1", "played", 0, "2026-01-01T10:00:00Z", "2026-01-01T10:05:00Z");
  // The helper put the match into g, so it is moved to the group that owns round q1.
  q["groupId"] = "g2";
  in.matches.push_back(q);
  Json s = computeStatistics(in, kNow);
  const Json& stage = s["stages"][0];
  // Rounds of different groups run side by side, so the stage takes the larger of 2 and 3 and does
  // not add them up to 5.
  EXPECT_EQ(stage["numRounds"], 3);
  EXPECT_EQ(stage["groups"][1]["name"], "B");
  // Position 1 is finished in both groups; position 2 only g has unfinished;
  // position 3 exists only in g2, whose empty round counts as finished.
  EXPECT_EQ(stage["numRoundsFinished"], 1 + 0 + 1);
  // Of the three positions two are finished, so only position 2 remains.
  EXPECT_EQ(stage["numRoundsLeft"], 1);
}

}  // namespace statistics_test
