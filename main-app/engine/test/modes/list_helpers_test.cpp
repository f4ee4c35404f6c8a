/*
 * Pins down the helpers that pair, shuffle, split and compare lists of entries. Where the result
 * is fixed, the expected lists are written out in full. Where randomness enters, a test either
 * feeds a known byte script or compares two sources started from the same seed. The small
 * functions at the top build those inputs and turn a thrown engine error into text, so messages
 * are compared like ordinary values. Vector comparisons also check order, so the right elements in
 * another order still fail.
 */
#include "modes/list_helpers.hpp"

#include <gtest/gtest.h>

#include <set>

#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace list_helpers_test {

using namespace zel;
using namespace zel::modes;

namespace {

// Counts from 1, so a value is its position plus one and the expected groups can be read as
// positions; zero or less gives an empty list.
std::vector<int> range(int n) {
  std::vector<int> out;
  for (int i = 1; i <= n; ++i) out.push_back(i);
  return out;
}

// Words handed out one by one, little-endian, to a ByteRandomSource.
std::shared_ptr<ByteRandomSource> scripted(std::vector<std::uint32_t> words) {
  // The byte list and the read position sit behind shared pointers because the callback outlives
  // this function, and copies of it must advance the same position.
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  for (auto w : words)
    for (int b = 0; b < 4; ++b) bytes->push_back(static_cast<std::uint8_t>(w >> (8 * b)));
  auto pos = std::make_shared<std::size_t>(0);
  return std::make_shared<ByteRandomSource>([bytes, pos](std::uint8_t* out, std::size_t n) {
    // A read past the script makes at() throw std::out_of_range, so a test also fails when the
    // code draws more words than planned.
    for (std::size_t i = 0; i < n; ++i) out[i] = bytes->at((*pos)++);
  });
}

// Exceptions other than EngineError pass through and fail the test, while a call that doesn't
// throw yields a text that can't match the expected message.
std::string errorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const EngineError& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(BuildMatchesByStyle, FixedStylesOverEightInPairs) {
  SeededRandomSource random(1);
  using Groups = std::vector<std::vector<int>>;
  EXPECT_EQ(buildMatchesByStyle(range(8), "firstWithSecond", 2, false, random),
            (Groups{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
  // Eight elements make four pairs, so the second block starts at index 4 and element k meets k +
  // 4.
  EXPECT_EQ(buildMatchesByStyle(range(8), "firstWithMiddle", 2, false, random),
            (Groups{{1, 5}, {2, 6}, {3, 7}, {4, 8}}));
  EXPECT_EQ(buildMatchesByStyle(range(8), "firstWithLast", 2, false, random), (Groups{{1, 8}, {2, 7}, {3, 6}, {4, 5}}));
  // Blocks of three: the first block as is, the others reversed.
  EXPECT_EQ(buildMatchesByStyle(range(9), "firstWithLast", 3, false, random),
            (Groups{{1, 6, 9}, {2, 5, 8}, {3, 4, 7}}));
}

TEST(BuildMatchesByStyle, RestIsKeptOnlyWithTheFlag) {
  SeededRandomSource random(1);
  using Groups = std::vector<std::vector<int>>;
  EXPECT_EQ(buildMatchesByStyle(range(5), "firstWithSecond", 2, true, random), (Groups{{1, 2}, {3, 4}, {5}}));
  EXPECT_EQ(buildMatchesByStyle(range(5), "firstWithSecond", 2, false, random), (Groups{{1, 2}, {3, 4}}));
  // The middle is counted from the full groups: 5 / 2 = 2, so the second block starts at 3 and the
  // leftover 5 forms the short last group.
  EXPECT_EQ(buildMatchesByStyle(range(5), "firstWithMiddle", 2, true, random), (Groups{{1, 3}, {2, 4}, {5}}));
  EXPECT_EQ(errorText([&] { buildMatchesByStyle(range(4), "zigzag", 2, false, random); }),
            "Unreachable case: \"zigzag\"");
}

TEST(BuildMatchesByStyle, RandomStylesKeepEveryElementOnceAndRepeatWithTheSeed) {
  for (const char* style : {"random", "lhm", "firstHalfWithRandom"}) {
    // Two sources are needed because drawing advances a source; a second call on the same one
    // would continue its sequence instead of repeating it.
    SeededRandomSource a(7), b(7);
    auto first = buildMatchesByStyle(range(12), style, 3, true, a);
    auto second = buildMatchesByStyle(range(12), style, 3, true, b);
    EXPECT_EQ(first, second) << style;
    ASSERT_EQ(first.size(), 4u) << style;
    // A multiset keeps repeats, so an element placed twice shows up here where a plain set would
    // hide it.
    std::multiset<int> seen;
    for (const auto& g : first) {
      EXPECT_EQ(g.size(), 3u);
      seen.insert(g.begin(), g.end());
    }
    EXPECT_EQ(seen, std::multiset<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << style;
    // The other two styles keep the leading elements in place: twelve elements in threes give four
    // groups, which open with 1, 2, 3 and 4, and the rest is random.
    if (std::string(style) != "random") {
      for (std::size_t k = 0; k < first.size(); ++k) EXPECT_EQ(first[k][0], static_cast<int>(k) + 1) << style;
    }
  }
}

TEST(Shuffle, FisherYatesFromTheLastPositionDown) {
  // Worked by hand: i = 3 draws 7 mod 3 = 1 (swap positions 2 and 1: a c b),
  // i = 2 draws 4 mod 2 = 0 (swap positions 1 and 0: c a b).
  auto source = scripted({7, 4});
  // Two words are enough for three elements, since position 0 has nothing left to swap with; a
  // third draw would run off the script and throw.
  std::vector<std::string> list = {"a", "b", "c"};
  EXPECT_EQ(shuffle(list, *source), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c"}));  // copied
  SeededRandomSource x(99), y(99);
  EXPECT_EQ(shuffle(range(30), x), shuffle(range(30), y));
}

TEST(TeamSizes, DistributionAndSplitting) {
  // Seven players, at most three per team: one team more is withheld from the
  // sizes in turn until the team count is even.
  auto dist = teamSizeDistribution(7, 3, 1);
  std::vector<int> counts;
  for (const auto& c : dist) counts.push_back(c.count);
  // The counts belong to sizes 3, 2 and 1: 3 + 2 + 1 + 1 = 7 players in four teams.
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 2}));
  std::vector<std::string> players = {"p0", "p1", "p2", "p3", "p4", "p5", "p6"};
  // Players are dealt across the teams, not cut into runs: p0 to p3 open the four teams, p4 and p5
  // go to the two that still have room, and p6 fills the first.
  EXPECT_EQ(splitIntoTeams(players, 3, 1),
            (std::vector<std::vector<std::string>>{{"p0", "p4", "p6"}, {"p1", "p5"}, {"p2"}, {"p3"}}));
  // Eight players in pairs or threes, fewest sizes first: four pairs.
  auto pairs = teamSizeDistribution(8, 3, 2, TeamSizeStrategy::minimize);
  EXPECT_EQ(pairs[0].size, 2);
  EXPECT_EQ(pairs[0].count, 4);
  // A size that ends up unused stays in the result with count 0, so callers can't assume that a
  // listed size has teams.
  EXPECT_EQ(pairs[1].count, 0);
  // Equal bounds are rejected too, so a single fixed team size can't be requested this way.
  EXPECT_EQ(errorText([] { teamSizeDistribution(8, 2, 2); }), "maxTeamSize must be greater than minTeamSize");
  EXPECT_EQ(errorText([] { teamSizeDistribution(8, 3, 0); }), "minTeamSize must be greater than 0");
}

TEST(ListHelpers, DealInterleaveAndSets) {
  EXPECT_EQ(dealIntoGroups(range(5), 2), (std::vector<std::vector<int>>{{1, 3, 5}, {2, 4}}));
  // Takes one element per list and pass, skipping lists that have run out: 1 4 5, then 2 6, then
  // 3.
  EXPECT_EQ(interleave(std::vector<std::vector<int>>{{1, 2, 3}, {4}, {5, 6}}), (std::vector<int>{1, 4, 5, 2, 6, 3}));
  using L = std::vector<std::string>;
  EXPECT_TRUE(containsAll({"a", "b", "c"}, {"c", "a"}));
  EXPECT_FALSE(containsAll({"a"}, {"a", "b"}));
  // Both occurrences of b go, not just the first.
  EXPECT_EQ(difference({"a", "b", "c", "b"}, {"b"}), (L{"a", "c"}));
  EXPECT_EQ(unionOf({{"b", "a"}, {"a", "c"}}), (L{"b", "a", "c"}));
  // Values are listed when their second occurrence is met, reading across the lists: b repeats
  // before a does, and the third b adds nothing.
  EXPECT_EQ(duplicates({{"a", "b"}, {"b", "c", "a", "b"}}), (L{"b", "a"}));
  EXPECT_TRUE(intersects({"a", "b"}, {"c", "b"}));
  EXPECT_FALSE(intersects({"a"}, {}));
  // The first object with an id wins, so the x with n = 1 stays and the later one is dropped
  // whole.
  EXPECT_EQ(uniqueById(Json::parse(R"([{"_id":"x","n":1},{"_id":"y"},{"_id":"x","n":2}])")),
            Json::parse(R"([{"_id":"x","n":1},{"_id":"y"}])"));
}

TEST(ListHelpers, SideHelpers) {
  Side team(PlayerSlots{std::string("zed"), std::nullopt, std::string("amy")});
  // Names are sorted, so the id doesn't depend on slot order. The open slot comes last, although
  // its text would sort before the letters.
  EXPECT_EQ(sideTeamId(team), "amy_zed_<null>");
  EXPECT_EQ(sideTeamId(Side("e1")), "e1");
  EXPECT_EQ(flattenSides(MatchSides{Side("e1"), team}), (std::vector<std::string>{"e1", "zed", "amy"}));
  // Follows slot order, not the sorted order of the team id, so this is zed and not amy.
  EXPECT_EQ(firstEntryId(team), "zed");
  EXPECT_EQ(firstEntryId(Side()), "");
  // The entry's own id comes first, then its players in order with null slots left out.
  EXPECT_EQ(modes::entryIdsOf(Json::parse(R"({"_id":"t","type":"team","players":["p1",null,"p2"]})")),
            (std::vector<std::string>{"t", "p1", "p2"}));
  EXPECT_EQ(modes::entryIdsOf(Json::parse(R"({"_id":"p","type":"player"})")), (std::vector<std::string>{"p"}));
}

}  // namespace list_helpers_test
