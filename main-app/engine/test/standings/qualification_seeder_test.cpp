/*
 * The tests check how the standings of one stage become the seed of the next, and how entries are
 * spread over groups. seedFromStandings takes the source stage, its rows split by group, the
 * transition with the seeding mode and a random source. It returns the seed, mostly pairs of
 * entries, and in newEntries the teams it had to create. Requests it cannot serve end in an
 * EngineError whose text is part of the contract. The GroupDistribution tests at the end work on
 * plain lists and change them in place.
 */
#include "standings/qualification_seeder.hpp"

#include <gtest/gtest.h>

#include "standings/group_distribution.hpp"
#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace qualification_seeder_test {

using namespace zel;
using namespace zel::standings;

namespace {

// A row with just the fields these tests need. By default it has no place and is not final; only
// the tests for poules set both. startIndex is 0 for all rows, so the order inside a group has to
// come from the points.
Json row(const std::string& id, int points, int result = -1, bool final = false) {
  return Json{{"entryId", id},        {"matches", 3},    {"points", points},     {"result", result},
              {"finalResult", final}, {"startIndex", 0}, {"deactivated", false}, {"paused", false}};
}

Json sourceStage() {
  return Json{{"_id", "s"},
              {"tournamentMode", "swiss"},
              {"options", Json::object()},
              {"standingsConfig",
               {{"columns", Json::parse(R"([{"_id":"points","visible":true,"sort":true}])")}, {"hideRemoved", true}}}};
}

// The keys of extra are written last and replace the defaults of the same name, so a test can
// switch createTeams or mode, or add a place range.
Json transition(const std::string& seeding, Json extra = Json::object()) {
  Json t = {{"name", "Final"},
            {"mode", "elimination"},
            {"options", {{"numPlayersPerTeam", 2}}},
            {"createTeams", false},
            {"teamSeedingMode", "firstWithSecond"},
            {"entrySeedingMode", seeding},
            {"source", Json::object()}};
  for (auto it = extra.begin(); it != extra.end(); ++it) t[it.key()] = it.value();
  return t;
}

// Two groups of four, A1 best ... B4 worst; A's places score higher than B's.
GroupedRows twoGroupsOfFour() {
  return {{row("A1", 9), row("A2", 6), row("A3", 4), row("A4", 1)},
          {row("B1", 8), row("B2", 5), row("B3", 3), row("B4", 0)}};
}

// The tests of this file that seed from standings share this generator, so its state depends on
// which of them ran before. An expected seed must therefore not depend on drawn numbers.
SeededRandomSource rng(7);

}  // namespace

// Places are counted from 1 over the whole stage, not per group, and both ends of the range are
// included. The ranking goes place by place through the groups: A1 B1 A2 B2 A3 B3 A4 B4.
TEST(QualificationSeeder, PlaceRangeKeepsEachRowInItsGroup) {
  Json seed = seedFromStandings(sourceStage(), twoGroupsOfFour(),
                                transition("normal", {{"fromPlace", 5}, {"toPlace", 8}}), rng);
  // Ranking positions 5-8 are the third and fourth places: A3 B3 A4 B4.
  EXPECT_EQ(seed["seed"].dump(), R"([["A3","B3"],["A4","B4"]])");
}

// The range is applied before the groups are interleaved. A keeps A2, A3, A4 and B all four, so
// the first pair is A2 with B1, although B1 is ranked higher. Seven rows are left, and B4 remains
// alone in the last pair.
TEST(QualificationSeeder, FromPlaceWithoutToPlace) {
  Json seed = seedFromStandings(sourceStage(), twoGroupsOfFour(), transition("normal", {{"fromPlace", 2}}), rng);
  // Every row from ranking position 2 on: A1 is left out.
  EXPECT_EQ(seed["seed"].dump(), R"([["A2","B1"],["A3","B2"],["A4","B3"],["B4"]])");
}

TEST(QualificationSeeder, NormalPairsTheInterleavedGroups) {
  Json seed = seedFromStandings(sourceStage(), {{row("A1", 3), row("A2", 1)}, {row("B1", 3), row("B2", 1)}},
                                transition("normal"), rng);
  EXPECT_EQ(seed["seed"].dump(), R"([["A1","B1"],["A2","B2"]])");
  EXPECT_EQ(seed["newEntries"], Json::array());
}

// firstWithSecond puts neighbours in the ranking together, p1 with p2 and p3 with p4. The new
// team's id is made from the ids of its players.
TEST(QualificationSeeder, TeamsFromPlayers) {
  GroupedRows one = {{row("p1", 4), row("p2", 3), row("p3", 2), row("p4", 1)}};
  Json t = transition("normal", {{"createTeams", true}, {"mode", "swiss"}});
  Json seed = seedFromStandings(sourceStage(), one, t, rng);
  EXPECT_EQ(seed["seed"].dump(), R"([["p1_p2","p3_p4"]])");
  EXPECT_EQ(
      seed["newEntries"].dump(),
      R"([{"_id":"p1_p2","type":"team","players":["p1","p2"]},{"_id":"p3_p4","type":"team","players":["p3","p4"]}])");
  // In this mode the seed holds the player lists themselves, so no team entries are created and
  // newEntries stays empty.
  t["mode"] = "lord_have_mercy";  // transient teams
  seed = seedFromStandings(sourceStage(), one, t, rng);
  EXPECT_EQ(seed["seed"].dump(), R"([[["p1","p2"],["p3","p4"]]])");
  EXPECT_EQ(seed["newEntries"], Json::array());
}

TEST(QualificationSeeder, EliminationAndCrossGroupSeeding) {
  GroupedRows one = {{row("e1", 8), row("e2", 7), row("e3", 6), row("e4", 5)}};
  // A table of four: first against fourth in one half, third against second in the other, so the
  // two best can meet only in the final.
  EXPECT_EQ(seedFromStandings(sourceStage(), one, transition("elimination"), rng)["seed"].dump(),
            R"([["e1","e4"],["e3","e2"]])");
  // Buckets by place across groups, each sorted: A1 (9) B1 (8) A2 (6) B2 (5).
  GroupedRows two = {{row("A1", 9), row("A2", 6)}, {row("B1", 8), row("B2", 5)}};
  EXPECT_EQ(seedFromStandings(sourceStage(), two, transition("crossGroupElimination"), rng)["seed"].dump(),
            R"([["A1","B2"],["A2","B1"]])");
  // Direct playoffs pair neighbours, since each match there decides two adjacent places.
  EXPECT_EQ(seedFromStandings(sourceStage(), one, transition("directPlayoffs"), rng)["seed"].dump(),
            R"([["e1","e2"],["e3","e4"]])");
}

TEST(QualificationSeeder, FailuresWithTheirTexts) {
  struct Case {
    Json t;
    GroupedRows rows;
    std::string message;
  };
  GroupedRows unfinished = {{row("a", 3, 1, true), row("b", 2, -1, false)}};
  // The rows of twoGroupsOfFour have no final places, yet the poules case with createTeams must
  // report the team seeding: that check comes before the one for finished poules. The unfinished
  // poule has one final row and one open row, and the message must name the open one.
  const std::vector<Case> cases = {
      {transition("crossGroupElimination", {{"createTeams", true}}), twoGroupsOfFour(),
       "Cross group elimination not supported in combination with team seeding"},
      {transition("poules-principale"), {}, "Poule is not finished: no standings available"},
      {transition("poules-principale", {{"createTeams", true}}), twoGroupsOfFour(),
       "Poules finals seeding not supported in combination with team seeding"},
      {transition("poules-complementaire"), unfinished, "Poule is not finished: entry b has no final place"},
      {transition("sideways"), twoGroupsOfFour(), "Unreachable case: \"sideways\""},
  };
  for (const auto& c : cases) {
    try {
      seedFromStandings(sourceStage(), c.rows, c.t, rng);
      // Reached only when no exception was thrown. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << c.message;
    } catch (const EngineError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// The rows of the first poule are not in order of place: A2 stands before A1, so the seeding has
// to go by result. The first two of each poule take part, and the third and fourth are left out.
TEST(QualificationSeeder, PoulesFinalsFollowTheFinalsOrder) {
  GroupedRows poules = {{row("A2", 0, 2, true), row("A1", 0, 1, true), row("A3", 0, 3, true), row("A4", 0, 4, true)},
                        {row("B1", 0, 1, true), row("B2", 0, 2, true), row("B3", 0, 3, true)}};
  // Two poules: A1, B1, A2, B2 seeded as a table of four.
  EXPECT_EQ(seedFromStandings(sourceStage(), poules, transition("poules-principale"), rng)["seed"].dump(),
            R"([["A1","B2"],["A2","B1"]])");
  // Poules of different size can both be finished, here with places 1 to 4 and 1 to 3. The checks
  // below show what is refused: a place of 5, or a place that is not yet final.
  EXPECT_TRUE(poulesFinishedIn(poules));
  EXPECT_FALSE(poulesFinishedIn({{row("A1", 0, 1, true)}, {}}));  // an empty poule
  EXPECT_FALSE(poulesFinishedIn({{row("A1", 0, 5, true)}}));
  EXPECT_FALSE(poulesFinishedIn({{row("A1", 0, 1, false)}}));
}

// Each item goes to the group that is smallest at that moment, the first one on a tie. From sizes
// 2, 1, 1 x goes to the second group, y to the third and z, with all at 2, to the first. An item
// the filter rejects stays in the list, while placed ones are removed because the third argument
// is true.
TEST(GroupDistribution, OrderedItemsGoToTheSmallestGroup) {
  GroupDistribution::Items items = {"x", "y", "z", "skip"};
  GroupDistribution::Groups groups = {{"a", "b"}, {"c"}, {"d"}};
  GroupDistribution::addOrderedTeamsToGroups(items, groups, true, [](const std::string& s) { return s != "skip"; });
  EXPECT_EQ(groups, (GroupDistribution::Groups{{"a", "b", "z"}, {"c", "x"}, {"d", "y"}}));
  EXPECT_EQ(items, (GroupDistribution::Items{"skip"}));
  GroupDistribution::Items keep = {"q"};
  GroupDistribution::addOrderedTeamsToGroups(keep, groups, false);
  EXPECT_EQ(keep, (GroupDistribution::Items{"q"}));
  // The groups now have 3, 2 and 2 members, so q goes to the second. With false as third argument
  // the item list was left unchanged.
  EXPECT_EQ(groups[1].back(), "q");
}

TEST(GroupDistribution, RandomAndShuffledGroupsKeepEveryMemberOnce) {
  SeededRandomSource random(3);
  GroupDistribution::Items items = {"1", "2", "3", "4", "5"};
  GroupDistribution::Groups groups(2);
  GroupDistribution::addRandomTeamsToGroups(items, groups, random);
  // Without a last argument the placed items are taken out of the list. Five items over two groups
  // give sizes 3 and 2, whatever the draw.
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(groups[0].size(), 3u);
  EXPECT_EQ(groups[1].size(), 2u);
  GroupDistribution::shuffleGroups(groups, random);
  std::vector<std::string> all;
  for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
  // The shuffle may move members between groups, so they are collected and sorted first. This
  // shows that none is lost or doubled, and the size check below that the groups keep their sizes.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(groups[0].size(), 3u);
  GroupDistribution::Items copy = {"6"};
  GroupDistribution::addRandomTeamsToGroups(copy, groups, random, false);
  EXPECT_EQ(copy, (GroupDistribution::Items{"6"}));
}

}  // namespace qualification_seeder_test
