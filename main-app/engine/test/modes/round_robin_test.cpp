/*
 * Checks the round robin schedule, the poules with their small bracket, and the snake draw, first
 * as plain calculations and then through the modes that wrap them. Small cases are compared with
 * worked tables in text form, and loops over many sizes check the rules a table can't cover, such
 * as each entry appearing once per round. The modes take their position from the rounds already
 * stored, so several tests feed a drawn round back in before asking for the next. Refused input is
 * checked by its exact error text through errorText.
 */
#include "modes/round_robin.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "bridge/registry.hpp"
#include "modes/poules.hpp"
#include "modes/snake_draw.hpp"
#include "util/core_error.hpp"
#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace round_robin_test {

using namespace zel;
using namespace zel::modes;

namespace {

// Gives single letters from A on, so n must not exceed 26.
EntryIds letters(int n) {
  EntryIds out;
  for (int i = 0; i < n; ++i) out.push_back(std::string(1, static_cast<char>('A' + i)));
  return out;
}

// The ids are text, so "10" sorts before "2"; code that orders them must not expect numeric order.
EntryIds numbers(int n) {
  EntryIds out;
  for (int i = 1; i <= n; ++i) out.push_back(std::to_string(i));
  return out;
}

// "A-D B-C" for two-sided matches, "(E)" for a bye.
std::string text(const DrawRound& round) {
  std::string out;
  for (const auto& match : round) {
    if (!out.empty()) out += ' ';
    // A bye has one side only, so the second side must not be read there.
    if (match.size() == 1)
      out += "(" + match[0].entryId() + ")";
    else
      out += match[0].entryId() + "-" + match[1].entryId();
  }
  return out;
}

// Only EngineError is turned into text; another kind of exception passes through and fails the
// test. The fixed "no error" makes a missing exception show up as a plain mismatch.
std::string errorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const EngineError& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(RoundRobinScheduler, RoundsPerCycle) {
  // An even count n needs n - 1 rounds. An odd count needs n, since one entry rests in each round:
  // five entries take five rounds. Fewer than two entries give no round.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 5}};
  for (const auto& c : cases) EXPECT_EQ(RoundRobinScheduler::getNumberOfRoundRobinRounds(c.first), c.second);
}

TEST(RoundRobinDraw, WorkedTables) {
  struct Case {
    int n;
    std::vector<std::string> rounds;
  };
  // The sides matter here as well as the pairs: in the table for four, D stands left against B but
  // right against A. In the table for five the byes go to A, C, B, D and E, once each.
  const Case cases[] = {
      {4, {"A-D B-C", "A-C D-B", "A-B C-D"}},
      {5, {"C-E B-D (A)", "E-B D-A (C)", "D-E A-C (B)", "E-A B-C (D)", "A-B C-D (E)"}},
      {6, {"A-D B-F C-E", "A-F D-E B-C", "A-E F-C D-B", "A-C E-B F-D", "A-B C-D E-F"}},
  };
  for (const auto& c : cases) {
    DrawRounds rounds = RoundRobinDraw::calculateFull(letters(c.n), 0);
    // Must be fatal, because the loop uses the index of the drawn rounds to read the expected
    // ones.
    ASSERT_EQ(rounds.size(), c.rounds.size());
    for (std::size_t t = 0; t < rounds.size(); ++t) EXPECT_EQ(text(rounds[t]), c.rounds[t]) << c.n << " round " << t;
  }
}

TEST(RoundRobinDraw, EveryPairOncePerCycleEveryEntryOncePerRound) {
  for (int n = 2; n <= 13; ++n) {
    EntryIds entries = numbers(n);
    const int f = RoundRobinScheduler::getNumberOfRoundRobinRounds(n);
    std::map<std::pair<std::string, std::string>, int> met;
    for (int t = 0; t < f; ++t) {
      DrawRound round = RoundRobinDraw::calculateRound(entries, t);
      // A multiset keeps duplicates, so an entry drawn twice in a round is caught as well as a
      // missing one.
      std::multiset<std::string> seen;
      int byes = 0;
      for (const auto& match : round) {
        for (const auto& side : match) seen.insert(side.entryId());
        if (match.size() == 1) ++byes;
        if (match.size() == 2) {
          auto a = match[0].entryId(), b = match[1].entryId();
          // The two ids are put in text order so that 3-2 and 2-3 count as the same meeting.
          ++met[{std::min(a, b), std::max(a, b)}];
        }
      }
      EXPECT_EQ(seen, std::multiset<std::string>(entries.begin(), entries.end())) << n << " round " << t;
      EXPECT_EQ(byes, n % 2) << n;  // a bye only when the count is odd
    }
    // Together with the count of 1 for each pair this proves the cycle complete: five entries have
    // 5 x 4 / 2 = 10 pairs, played as two matches in each of five rounds.
    EXPECT_EQ(met.size(), static_cast<std::size_t>(n * (n - 1) / 2)) << n;
    for (const auto& pair : met) EXPECT_EQ(pair.second, 1) << n;
  }
}

TEST(RoundRobinMode, SortsEntriesAsTextAndSwapsSidesInTheNextCycle) {
  RoundRobinMode mode;
  EXPECT_TRUE(mode.newRound({"a"}, {}, {}, Json::object(), "single", {}).empty());  // no round possible
  // The mode returns the whole cycle at once, three rounds for four entries. As it sorts first,
  // the order in which the entries arrive makes no difference.
  DrawRounds first = mode.newRound({"D", "B", "A", "C"}, {}, {}, Json::object(), "single", {});
  DrawRounds sameSorted = mode.newRound({"A", "B", "C", "D"}, {}, {}, Json::object(), "single", {});
  EXPECT_EQ(first, sameSorted);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(text(first[0]), "A-D B-C");
  // The three stored rounds make up one full cycle, so this call draws the second: A-D becomes D-A
  // and B-C becomes C-B.
  DrawRounds second = mode.newRound({"A", "B", "C", "D"}, first, {}, Json::object(), "single", {});
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(text(second[0]), "D-A C-B");
  EXPECT_EQ(errorText([&] { mode.initializeFromSeed({}, Json::object()); }),
            "Initialize from seed not supported for round robin");
}

TEST(RoundsMode, OneRoundAtATimeInDrawOrder) {
  RoundsMode mode;
  // The first round pairs place one with four and two with three of this list, giving D-C and B-A.
  // Sorted entries would give A-D and B-C instead.
  EntryIds order = {"D", "B", "A", "C"};  // draw order, not sorted
  DrawRounds stored;
  for (int t = 0; t < 4; ++t) {
    DrawRounds next = mode.newRound(order, stored, {}, Json::object(), "single", {});
    ASSERT_EQ(next.size(), 1u);
    // The number of stored rounds selects the next one, so each round has to be stored before the
    // following call.
    stored.push_back(next[0]);
  }
  EXPECT_EQ(text(stored[0]), "D-C B-A");
  EXPECT_EQ(text(stored[3]), "C-D A-B");  // round f + 1 repeats round 1 with swapped sides
  EXPECT_TRUE(mode.newRound({"A"}, {}, {}, Json::object(), "single", {}).empty());
  EXPECT_EQ(errorText([&] { mode.initializeFromSeed({}, Json::object()); }),
            "Initialize from seed not supported for round robin");
}

TEST(Permutations, HeapOrderUnchangedFirst) {
  auto all = RoundRobinScheduler::permuteIterator(std::vector<int>{1, 2, 3});
  // Each arrangement comes from the one before by a single swap, as from 2 1 3 to 3 1 2, where the
  // first and last change places. Callers that try arrangements in turn thus see the unchanged
  // order first.
  std::vector<std::vector<int>> expected = {{1, 2, 3}, {2, 1, 3}, {3, 1, 2}, {1, 3, 2}, {2, 3, 1}, {3, 2, 1}};
  EXPECT_EQ(all, expected);
  EXPECT_EQ(RoundRobinScheduler::permuteIterator(std::vector<int>{1, 2, 3, 4}).size(), 24u);
  // An empty list has one arrangement, the empty one, so a loop over the result still runs once.
  EXPECT_EQ(RoundRobinScheduler::permuteIterator(std::vector<int>{}).size(), 1u);
}

// ---- poules ------------------------------------------------------------------------

namespace {
// Numbers the sides from 1 in seed order, so the expected poules can be read as seed numbers.
std::vector<Side> sides(int n) {
  std::vector<Side> out;
  for (int i = 1; i <= n; ++i) out.emplace_back(std::to_string(i));
  return out;
}
std::string pouleText(const std::vector<std::vector<Side>>& poules) {
  std::string out;
  for (std::size_t p = 0; p < poules.size(); ++p) {
    if (p) out += " / ";
    out += PouleDraw::pouleName(static_cast<int>(p)) + ":";
    for (const auto& s : poules[p]) out += " " + s.entryId();
  }
  return out;
}
}  // namespace

TEST(PouleDraw, EntryCountsAndSnakeDistribution) {
  for (int count = 0; count <= 40; ++count) {
    // Sizes of 3 and 4 can add up to any count from 3 on except 5: 6 is 3 + 3, 7 is 3 + 4, 8 is 4
    // + 4.
    bool expected = count >= 3 && count != 5;
    EXPECT_EQ(PouleDraw::isValidPouleEntryCount(count), expected) << count;
    if (!expected) continue;
    int total = 0;
    for (int size : PouleDraw::calculatePouleSizes(count)) {
      EXPECT_TRUE(size == 3 || size == 4) << count;
      total += size;
    }
    EXPECT_EQ(total, count);
  }
  // The deal runs A, B, C and then back C, B, A. Seeds 3 and 4 both land in C, 6 and 7 both in A,
  // and the tenth goes to C, the one poule of four.
  EXPECT_EQ(pouleText(PouleDraw::snakeDistribution(sides(10))), "A: 1 6 7 / B: 2 5 8 / C: 3 4 9 10");
  EXPECT_EQ(pouleText(PouleDraw::snakeDistribution(sides(7))), "A: 1 4 5 / B: 2 3 6 7");
  EXPECT_EQ(pouleText(PouleDraw::snakeDistribution(sides(6))), "A: 1 4 5 / B: 2 3 6");
  // The larger poules come last in the list of sizes, which is why C and not A takes the extra
  // entry above.
  EXPECT_EQ(PouleDraw::calculatePouleSizes(10), (std::vector<int>{3, 3, 4}));
  // The name, key and details are checked too, and errorText would keep only the message.
  try {
    PouleDraw::snakeDistribution(sides(5));
    FAIL() << "5 entries cannot be split";
  } catch (const CoreError& e) {
    EXPECT_EQ(e.name(), "InvalidPoulesEntryCountError");
    EXPECT_EQ(e.key(), "ZEL_CORE-ERROR-INVALID_POULES_ENTRY_COUNT");
    EXPECT_EQ(e.details(), Json::parse(R"({"count":5})"));
  }
  EXPECT_EQ(PouleDraw::pouleName(0), "A");
  EXPECT_EQ(PouleDraw::pouleName(3), "D");
}

TEST(PouleDraw, SeedsAndFinalsOrder) {
  EXPECT_EQ(text(PouleDraw::createPouleSeed(sides(4))), "1-4 3-2");
  // With three entries the first seed gets the bye, and the other match is the same as with four.
  EXPECT_EQ(text(PouleDraw::createPouleSeed(sides(3))), "(1) 3-2");
  EXPECT_EQ(errorText([] { PouleDraw::createPouleSeed(sides(5)); }),
            "Invalid poule size: expected 3 or 4 entries, got 5");
  // Builds the places of a finished poule in order, so "B2" is the runner-up of poule B.
  auto poule = [](const std::string& name, int n) {
    std::vector<Side> places;
    for (int i = 1; i <= n; ++i) places.emplace_back(name + std::to_string(i));
    return places;
  };
  // Reads the order without a check, so it may only be used where an order is expected.
  auto names = [](const std::optional<std::vector<Side>>& order) {
    std::string out;
    for (const auto& s : *order) out += (out.empty() ? "" : " ") + s.entryId();
    return out;
  };
  // The principale takes the first two of each poule, all winners ahead of the runners-up.
  EXPECT_EQ(names(PouleDraw::createFinalsOrder({poule("A", 4), poule("B", 4)}, "principale")), "A1 B1 A2 B2");
  EXPECT_EQ(names(PouleDraw::createFinalsOrder({poule("A", 4), poule("B", 4), poule("C", 4)}, "principale")),
            "A1 B1 C1 C2 B2 A2");
  EXPECT_EQ(
      names(PouleDraw::createFinalsOrder({poule("A", 4), poule("B", 4), poule("C", 4), poule("D", 3)}, "principale")),
      "A1 D1 B1 C1 B2 C2 A2 D2");
  // The complementaire takes the third and fourth places. Poule B has only three entries, so A4
  // stands alone at the end.
  EXPECT_EQ(names(PouleDraw::createFinalsOrder({poule("A", 4), poule("B", 3)}, "complementaire")), "A3 B3 A4");
  // A single poule gives no order at all, which is different from an empty one.
  EXPECT_FALSE(PouleDraw::createFinalsOrder({poule("A", 4)}, "principale").has_value());
  EXPECT_EQ(errorText([&] {
              PouleDraw::createFinalsOrder({poule("A", 4), poule("B", 4)}, "other");
            }),
            "Unreachable case: \"other\"");
}

TEST(PouleBracket, FourAndThreeEntries) {
  Seed four = PouleDraw::createPouleSeed(sides(4));  // 1-4, 3-2
  // Without results the bracket already has its three rounds, with open sides where the players
  // aren't known yet.
  DrawRounds open = PouleBracket::updateBracket(four);
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(open[1], (DrawRound{{Side(), Side()}, {Side(), Side()}}));
  // In round 0, 1 beats 4 and 2 beats 3, so round 1 is 1-2 for the winners and 4-3 for the losers.
  // Then 2 beats 1 and 4 beats 3, which leaves 1 and 4 for the last match.
  WinnerMatrix w = {{0, 1}, {1, 0}, {std::nullopt}};
  DrawRounds played = PouleBracket::updateBracket(four, w);
  EXPECT_EQ(text(played[1]), "1-2 4-3");
  EXPECT_EQ(text(played[2]), "1-4");  // loser of the winners' match against the winner of the losers' match

  Seed three = PouleDraw::createPouleSeed(sides(3));  // 1 (bye), 3-2
  DrawRounds t = PouleBracket::updateBracket(three, {{std::nullopt, 1}, {std::nullopt}, {std::nullopt}});
  EXPECT_EQ(text(t[1]), "1-2 (3)");  // the loser of 3-2 passes straight into the barrage
  // Entry 3 is already known for the last match, while its opponent stays open until 1-2 has a
  // loser.
  EXPECT_EQ(t[2], (DrawRound{{Side(), Side("3")}}));
  EXPECT_EQ(errorText([] {
              PouleBracket::updateBracket(Seed{{Side("1"), Side("2")}});
            }),
            "Invalid poule seed: expected 2 matches, got 1");
}

TEST(PoulesMode, NamesCheckInAndRecompute) {
  PoulesMode mode;
  EXPECT_EQ(toJson(*mode.generateRoundName(0, 3)), Json::parse(R"({"name":"POULE_ROUND","nameParams":{"index":1}})"));
  EXPECT_EQ(toJson(*mode.generateRoundName(1, 3)), Json::parse(R"({"name":"POULE_ROUND","nameParams":{"index":2}})"));
  // The last of the three rounds is the barrage and carries its own name instead of a number.
  EXPECT_EQ(mode.generateRoundName(2, 3)->name, "BARRAGE");
  EXPECT_FALSE(mode.isCheckInValid("single", numbers(5)));
  EXPECT_TRUE(mode.isCheckInValid("single", numbers(6)));
  // The entry list passed to newRound below is empty: the players come from the stored first
  // round. With 1 and 3 winning there, the second round becomes 1-3 and 4-2.
  DrawRounds rounds = mode.initializeFromSeed(PouleDraw::createPouleSeed(sides(4)), Json::object());
  WinnerMatrix w = {{0, 0}, {std::nullopt, std::nullopt}, {std::nullopt}};
  EXPECT_EQ(text(mode.newRound({}, rounds, w, Json::object(), "single", {})[1]), "1-3 4-2");
}

// ---- snake draw ----------------------------------------------------------------------

TEST(SnakeDraw, WithoutBuckets) {
  SnakeDrawMode mode;
  EntryIds six = numbers(6);
  // Weight 1 marks an entry without a bucket, so the whole field is drawn as one group.
  std::vector<int> ones(6, 1);
  // The left sides stay 2, 4, 6 while the right sides move on by one each round: 1, 3, 5, then 3,
  // 5, 1. After three rounds they are back where they began.
  EXPECT_EQ(text(SnakeDrawService::calculateRound(six, ones, 0)), "2-1 4-3 6-5");
  EXPECT_EQ(text(SnakeDrawService::calculateRound(six, ones, 1)), "2-3 4-5 6-1");
  EXPECT_EQ(text(SnakeDrawService::calculateRound(six, ones, 3)), "2-1 4-3 6-5");
  EXPECT_EQ(text(SnakeDrawService::calculateRound(numbers(5), std::vector<int>(5, 1), 0)), "2-1 4-3 (5)");
  // The mode reads the round index from the stored rounds and the weights from the meta map.
  DrawRounds stored(1);
  EXPECT_EQ(text(mode.newRound(six, stored, {}, Json::object(), "single", {})[0]), "2-3 4-5 6-1");
}

TEST(SnakeDraw, BucketsAndFallback) {
  EntryIds six = numbers(6);
  EntryMetaMap meta;
  // Replaces an entry's earlier metadata, so a later call moves the entry to another bucket.
  auto assign = [&](const std::string& id, const char* bucket) {
    meta[id] =
        Json{{"bucketAssignments", Json::array({Json{{"categoryId", "snake_draw_bucket"}, {"bucketId", bucket}}})}};
  };
  for (const char* id : {"1", "2", "3"}) assign(id, "sdb_1");
  for (const char* id : {"4", "5", "6"}) assign(id, "sdb_2");
  // The first bucket gives weight 0 and the second weight 2, leaving 1 between them for entries
  // without a bucket.
  EXPECT_EQ(SnakeDrawService::weightsOf(six, meta), (std::vector<int>{0, 0, 0, 2, 2, 2}));
  // Matches run between the buckets: in round 1 the second one has moved on by one, so 1, 2, 3
  // meet 5, 6, 4.
  EXPECT_EQ(text(SnakeDrawService::calculateRound(six, SnakeDrawService::weightsOf(six, meta), 1)), "1-5 2-6 3-4");

  for (const char* id : {"4", "5", "6"}) assign(id, "sdb_1");
  // Empties the log first, so that the single message counted below comes from this draw alone.
  bridge::takeLogs();
  // All six entries now share the first bucket and the second is empty. The draw still gives a
  // full round, pairing from the outside in, and logs a warning instead of throwing.
  EXPECT_EQ(text(SnakeDrawService::calculateRound(six, SnakeDrawService::weightsOf(six, meta), 0)), "1-6 2-5 3-4");
  Json logs = bridge::takeLogs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].dump().find("SnakeDraw: Group 1 or 2 is empty - fallback to normal mode"), std::string::npos);

  EXPECT_EQ(errorText([&] {
              SnakeDrawService::calculateRound(six, {1, 1}, 0);
            }),
            "SnakeDraw: Entries and weights must have the same length");
  // One entry alone gives an empty round rather than a bye.
  EXPECT_TRUE(SnakeDrawService::calculateRound({"1"}, {1}, 0).empty());
  SnakeDrawMode mode;
  EXPECT_TRUE(mode.newRound({"1"}, {}, {}, Json::object(), "single", {}).empty());
  EXPECT_EQ(errorText([&] { mode.initializeFromSeed({}, Json::object()); }),
            "Initialize from seed not supported for snake draw");
}

TEST(SnakeDraw, EveryEntryOncePerRoundByesOnlyForTheLargerGroup) {
  for (int n = 2; n <= 12; ++n) {
    EntryIds ids = numbers(n);
    // Tries each possible size of the first group, including none and all, so the fallback for an
    // empty group is covered too.
    for (int split = 0; split <= n; ++split) {
      // The first `split` entries in bucket 1, the rest unassigned.
      std::vector<int> weights(static_cast<std::size_t>(n), 1);
      for (int i = 0; i < split; ++i) weights[i] = 0;
      // Goes on to round index n, so a draw that rotates a group must also wrap round correctly.
      for (int t = 0; t < n + 1; ++t) {
        DrawRound round = SnakeDrawService::calculateRound(ids, weights, t);
        std::multiset<std::string> seen;
        int byes = 0, pairs = 0;
        for (const auto& match : round) {
          for (const auto& side : match) seen.insert(side.entryId());
          (match.size() == 1 ? byes : pairs) += 1;
        }
        EXPECT_EQ(seen, std::multiset<std::string>(ids.begin(), ids.end())) << n << "/" << split << "/" << t;
        // An entry is either in a pair or resting. Uneven groups may leave more than one bye, so
        // the number is derived from the pairs and not from n % 2.
        EXPECT_EQ(byes, n - 2 * pairs);
        EXPECT_EQ(pairs, static_cast<int>(round.size()) - byes);
        EXPECT_LE(pairs, n / 2);
      }
    }
  }
}

}  // namespace round_robin_test
