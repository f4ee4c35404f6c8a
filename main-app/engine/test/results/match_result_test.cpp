#include "results/match_result.hpp"

#include <gtest/gtest.h>

#include "bridge/registry.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace match_result_test {

using namespace zel;
using namespace zel::results;

namespace {
Json config(int numSets, bool draw, bool quick = false) {
  return Json{{"name", "m"}, {"draw", draw}, {"numPoints", 7}, {"numSets", numSets}, {"quickEntry", quick}};
}
}  // namespace

TEST(IsEncounterComplete, Cases) {
  struct Case {
    const char* sets;
    int numSets;
    bool draw;
    bool noDraw;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"[[7,3],[7,5]]", 2, false, false, true},         // best of three decided in two
      {"[[7,3]]", 2, false, false, false},              // one more set needed
      {"[[7,3],[3,7],[7,1]]", 2, false, false, true},   // decided in three
      {"[[7,3],[7,5],[7,1]]", 2, false, false, false},  // three won is not exactly two
      {"[[5,5],[7,3]]", 2, true, false, true},          // draws on: exactly numSets sets
      {"[[5,5]]", 2, true, false, false},               // draws on: too few sets
      {"[[5,5],[7,3]]", 2, true, true, false},          // noDraw turns the tie into a fault
      {"[[5,5]]", 1, false, false, false},              // tie while draws are off
      {"[[7,null]]", 1, false, false, false},           // missing value
      {"[[7]]", 1, false, false, false},                // missing place
      {"[[7,-1]]", 1, false, false, false},             // negative value
      {"[[7,-1],[5,5]]", 2, true, false, false},        // negative with draws on
  };
  for (const auto& c : cases)
    EXPECT_EQ(isEncounterComplete(Json::parse(c.sets), c.noDraw, config(c.numSets, c.draw)), c.complete)
        << c.sets << " numSets " << c.numSets << " draw " << c.draw << " noDraw " << c.noDraw;
}

TEST(IsMatchResultComplete, NeedsOneCompleteEncounterPerConfiguration) {
  Json options = {{"matchConfigurations", Json::array({config(1, false), config(1, true)})}};
  EXPECT_TRUE(isMatchResultComplete(Json::parse("[[[7,3]],[[4,4]]]"), false, options));
  EXPECT_FALSE(isMatchResultComplete(Json::parse("[[[7,3]],[[4,4]]]"), true, options));
  EXPECT_FALSE(isMatchResultComplete(Json::parse("[[[7,3]]]"), false, options));
  EXPECT_FALSE(isMatchResultComplete(Json::parse("[[[7,3]],[[4,4]],[[1,0]]]"), false, options));
}

TEST(SummarizeMatchResult, Cases) {
  struct Case {
    const char* encounters;
    const char* summary;
  };
  const std::vector<Case> cases = {
      {"[]", "[null,null]"},
      {"[[[7,3]]]", "[7,3]"},                                  // quick single set: the set's points
      {"[[[7,3],[5,7],[7,6]]]", "[2,1]"},                      // one encounter: sets won
      {"[[[7,3],[5,7],[7,6]],[[1,7],[7,2],[3,7]]]", "[1,1]"},  // 2:1 and 1:2 in sets: a draw
      {"[[[7,3]],[[5,5]],[[2,7]]]", "[2,2]"},                  // the drawn encounter counts for both
      {"[[[7,3]],[[null,5]]]", "[1,0]"},                       // an encounter without a complete set: nobody
      {"[[[7,3],[null,null]]]", "[1,0]"},                      // padded empty row ignored
      {"[[[7,null]]]", "[0,0]"},                               // the only set incomplete
  };
  for (const auto& c : cases)
    EXPECT_EQ(summarizeMatchResult(Json::parse(c.encounters)).dump(), c.summary) << c.encounters;
}

TEST(SetCountChange, Cases) {
  struct Case {
    const char* sets;
    int numSets;
    bool draw;
    int change;
  };
  const std::vector<Case> cases = {
      {"[[7,3]]", 2, false, 1},               // best of three after one row
      {"[[7,3],[7,5]]", 2, false, 0},         // decided
      {"[[7,3],[7,5],[7,1]]", 2, false, -1},  // the third row is one too many
      {"[[7,3],[3,7]]", 2, false, 1},         // 1:1 needs a decider
      {"[[5,5],[7,3]]", 2, false, 1},         // the tie row counts for B: 1:1 needs a decider too
      {"[[7,3],[3,7],[7,1]]", 2, false, 0},   // decided in three
      {"[[7,3],[null,null]]", 2, false, 0},   // a missing value keeps the rows
      {"[[7,3],[\"x\",1]]", 2, false, 0},     // non-numeric
      {"[[7,3],[-1,1]]", 2, false, 0},        // negative
      {"[[\"7\",\"3\"]]", 2, false, 1},       // form texts read as whole numbers
      {"[[5,5]]", 1, false, 0},               // a tie row counts for side B: B has won
      {"[[5,5],[7,3]]", 1, false, -1},        // ... so a second row is removed
      {"[]", 1, false, 1},
      {"[[5,5]]", 2, true, 1},  // draws on: count rows only
      {"[[5,5],[7,3]]", 2, true, 0},
      {"[[5,5],[7,3],[1,1]]", 2, true, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(setCountChange(Json::parse(c.sets), config(c.numSets, c.draw)), c.change)
        << c.sets << " numSets " << c.numSets << " draw " << c.draw;
}

TEST(PadEncounters, FillsEveryConfigurationToNumSets) {
  Json options = {{"matchConfigurations", Json::array({config(2, false), config(1, false)})}};
  EXPECT_EQ(padEncounters(Json::parse("[[[7,3]]]"), options).dump(), "[[[7,3],[null,null]],[[null,null]]]");
  EXPECT_EQ(padEncounters(Json::parse("[[[7,3],[1,7],[7,0]],[[1,2]],[[9,9]]]"), options).dump(),
            "[[[7,3],[1,7],[7,0]],[[1,2]]]");
}

TEST(EncountersEqual, ComparesSetCountAndValues) {
  EXPECT_TRUE(encountersEqual(Json::parse("[[7,3],[null,2]]"), Json::parse("[[7,3],[null,2]]")));
  EXPECT_FALSE(encountersEqual(Json::parse("[[7,3]]"), Json::parse("[[7,3],[1,2]]")));
  EXPECT_FALSE(encountersEqual(Json::parse("[[7,3]]"), Json::parse("[[7,4]]")));
  EXPECT_FALSE(encountersEqual(Json::parse("[[0,3]]"), Json::parse("[[null,3]]")));
  EXPECT_TRUE(encountersEqual(Json::parse("[]"), Json::parse("[]")));
}

TEST(IsEncounterConfirmed, EverySideNeedsOneOfItsIds) {
  Json match = {{"entries", Json::parse(R"(["a", ["p1", "p2"]])")},
                {"confirmations", Json::parse(R"([["a", "p2"], ["a"], []])")}};
  EXPECT_TRUE(isEncounterConfirmed(match, 0));
  EXPECT_FALSE(isEncounterConfirmed(match, 1));
  EXPECT_FALSE(isEncounterConfirmed(match, 2));
  EXPECT_FALSE(isEncounterConfirmed(match, 3));
  Json open = {{"entries", Json::parse(R"(["a", null])")}, {"confirmations", Json::parse(R"([["a"]])")}};
  EXPECT_FALSE(isEncounterConfirmed(open, 0));
}

TEST(ResultBridge, CommandsAnswerThroughDispatch) {
  Json r = Json::parse(bridge::dispatch("results.summarizeMatchResult", R"({"encounters":[[[7,3]]]})"));
  EXPECT_EQ(r["ok"].dump(), "[7,3]");
  r = Json::parse(
      bridge::dispatch("results.setCountChange", R"({"sets":[[7,3]],"configuration":{"numSets":2,"draw":false}})"));
  EXPECT_EQ(r["ok"], 1);
}

}  // namespace match_result_test
