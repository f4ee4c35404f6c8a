/*
 * Checks the JSON that explains a swiss draw: the point differences within each round, and a graph
 * of entries with a rating for each pair still open. Both are built from entries, rounds and
 * winners, in one-round or two-round groups small enough to work out by hand. The last test
 * reaches the same data through the bridge registry, with plain JSON arguments, and checks how bad
 * entries are refused.
 */
#include "modes/swiss_debug.hpp"

#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "swiss_fixtures.hpp"
#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace swiss_debug_test {

using namespace zel::draw;
using namespace swisstest;
using zel::Json;

namespace {

// The name differs from the id, so a test can tell which of the two ends up in the output.
std::vector<DebugEntry> named(const std::string& text) {
  std::vector<DebugEntry> out;
  for (const auto& id : ids(text)) out.push_back(DebugEntry{id, "Name " + id});
  return out;
}

}  // namespace

TEST(SwissDebugInfo, FairnessRoundsListDifferencesBeforeEachRound) {
  auto entries = named("A B C D E");
  DrawRounds rounds = {roundOf("A-B C-D E"), roundOf("A-C E-B D")};
  // Each row covers only the two real matches; the bye comes last in its round and has no result.
  WinnerMatrix winners = {{0, 0}, {0, 1}};
  Json fair = SwissDebugInfo::getSwissFairnessRounds(entries, rounds, winners);
  ASSERT_EQ(fair.size(), 2u);
  EXPECT_EQ(fair[0]["maxDiff"], 0);
  EXPECT_EQ(fair[0]["numUnequal"], 0);
  // Before round 1: A 1, C 1, E 1 (bye), B 0, D 0. E-B differs by 1, A-C by 0; D's bye last.
  const Json& r1 = fair[1];
  EXPECT_EQ(r1["roundIndex"], 1);
  // Matches are listed by falling difference, so E-B comes first although A-C was drawn ahead of
  // it.
  EXPECT_EQ(r1["matches"][0]["entryA"], Json::parse(R"({"id":"E","name":"Name E","points":1})"));
  EXPECT_EQ(r1["matches"][0]["pointsDiff"], 1);
  EXPECT_EQ(r1["matches"][2]["isBye"], true);
  EXPECT_FALSE(r1["matches"][2].contains("entryB"));
  EXPECT_EQ(r1["maxDiff"], 1);
  // The mean is (1 + 0) / 2, as the bye doesn't count as a match here.
  EXPECT_DOUBLE_EQ(r1["avgDiff"].get<double>(), 0.5);
  EXPECT_EQ(r1["numUnequal"], 1);
}

TEST(SwissDebugInfo, SigmaDataPlacesEntriesOnACircleAndRatesOpenPairs) {
  auto entries = named("A B C D");
  DrawRounds rounds = {roundOf("A-B C-D")};
  WinnerMatrix winners = {{0, 0}};
  Json graph = SwissDebugInfo::getSwissSigmaData(entries, rounds, winners, Json::object());
  ASSERT_EQ(graph["nodes"].size(), 4u);
  // Four nodes stand 90 degrees apart on a circle of radius 100, so the second is at x 0, y 100.
  // The x value needs a tolerance because the cosine of a right angle isn't exactly zero in
  // floating point.
  EXPECT_DOUBLE_EQ(graph["nodes"][1]["y"].get<double>(), 100.0);
  EXPECT_NEAR(graph["nodes"][1]["x"].get<double>(), 0.0, 1e-9);
  EXPECT_EQ(graph["nodes"][0]["color"], "#e16f3d");
  EXPECT_EQ(graph["nodes"][0]["size"], 24);
  EXPECT_EQ(graph["nodes"][0]["label"], "Name A");
  // Open pairs: A-C, A-D, B-C, B-D. A-C: same score, 2/4 apart -> 0.5; A-D: 1 + 3/4 + 0.5 (leader) - 0.5 (last).
  ASSERT_EQ(graph["edges"].size(), 4u);
  EXPECT_EQ(graph["edges"][0]["source"], "A");
  EXPECT_EQ(graph["edges"][0]["target"], "C");
  EXPECT_EQ(graph["edges"][0]["label"], "Rating: 0.5");
  EXPECT_EQ(graph["edges"][1]["label"], "Rating: 1.75");
  // The next round pairs the winners and the losers: A-C and B-D are highlighted.
  EXPECT_EQ(graph["edges"][0]["color"], "#8dbd6b");
  EXPECT_EQ(graph["edges"][1]["color"], "#d6d6d6");
  EXPECT_EQ(graph["edges"][3]["color"], "#8dbd6b");
  EXPECT_EQ(graph["edges"][3]["size"], 3);
}

TEST(SwissDebugInfo, BridgeCommandsTakeTheGroupData) {
  auto& registry = zel::bridge::Registry::instance();
  // Entries may be given as bare ids. The winners A and D explain the ranking A, D, B, C used in
  // the next call, where neighbours are paired.
  Json args = Json::parse(R"({"entries":["A","B","C","D"],"rounds":[[["A","B"],["C","D"]]],"winners":[[0,1]]})");
  Json graph = registry.call("swissPairing.buildGraph", args);
  EXPECT_EQ(graph["nodes"].size(), 4u);
  Json round = registry.call("swissPairing.calculateSwissSystem", Json::parse(R"({"entries":["A","D","B","C"],
      "rounds":[[["A","B"],["C","D"]]],"winners":[[0,1]],"options":{"style":"monrad"}})"));
  EXPECT_EQ(round, Json::parse(R"([["A","D"],["B","C"]])"));
  // The answer is a JSON null and not an error when there is no match to draw ahead.
  EXPECT_EQ(registry.call("swissPreDraw.predrawMatch", args), Json());
  // Whole numbers lose their decimal part, as in JavaScript.
  EXPECT_EQ(jsNumberText(2.0), "2");
  EXPECT_EQ(jsNumberText(0.0001), "0.0001");
  try {
    // A number is neither an id nor a record, so the call has to throw.
    registry.call("swissPairing.buildGraph", Json::parse(R"({"entries":[1]})"));
    ADD_FAILURE() << "no error";
  } catch (const zel::EngineError& e) {
    EXPECT_STREQ(e.what(), "entries must be a list of entry ids or {id, name} records");
  }
}

}  // namespace swiss_debug_test
