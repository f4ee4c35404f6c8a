#include "modes/swiss_pairing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "modes/swiss_history.hpp"
#include "modes/swiss_matching.hpp"
#include "swiss_fixtures.hpp"
#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace swiss_pairing_test {

using namespace zel::draw;
using namespace swisstest;

namespace {

std::string errorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const zel::EngineError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(DrawHistory, CountsMeetingsPointsByesAndStats) {
  DrawRounds rounds = {roundOf("A-B C-D E"), roundOf("A-C B-E D")};
  WinnerMatrix winners = {{0, -1, std::nullopt}, {1, std::nullopt}};
  DrawHistory h(ids("A B C D E F"), rounds, winners);
  EXPECT_EQ(h.against("A", "B"), 1);
  EXPECT_EQ(h.against("B", "A"), 1);
  EXPECT_EQ(h.against("A", "D"), 0);
  EXPECT_DOUBLE_EQ(h.points("A"), 1.0);  // won round 0, lost round 1
  EXPECT_DOUBLE_EQ(h.points("C"), 1.5);  // draw, then a win
  EXPECT_DOUBLE_EQ(h.points("D"), 1.5);  // draw, then a bye
  EXPECT_DOUBLE_EQ(h.points("E"), 1.0);  // bye, then unplayed
  const EntryStats* e = h.stats("E");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->byeCount, 1);
  EXPECT_EQ(e->lastBye, 0);
  EXPECT_EQ(e->numMatches, 1);
  EXPECT_EQ(e->consecutiveMatches, 1);
  EXPECT_EQ(h.stats("D")->consecutiveMatches, 0);  // reset by the bye
  EXPECT_EQ(h.stats("A")->consecutiveMatches, 2);
  // F never played: mean byes of the round-0 starters (2 of 5 -> floor 0.4 = 0), last round's index.
  EXPECT_EQ(h.stats("F")->firstRound, -1);
  EXPECT_EQ(h.stats("F")->byeCount, 0);
  EXPECT_EQ(h.stats("F")->lastBye, 1);
}

TEST(DrawHistory, PlayerListsCountOpponentsAndPartnersAndLateStarters) {
  DrawRound r0 = {{DrawSide::players({"p1", "p2"}), DrawSide::players({"p3", "p4"})}, {DrawSide::players({"p5"})}};
  DrawRound r1 = {{DrawSide::players({"p1", "p3"}), DrawSide::players({"p6", "p5"})},
                  {DrawSide::players({"p2"})},
                  {DrawSide::players({"p4"})}};
  DrawHistory h(ids("p1 p2 p3 p4 p5 p6"), {r0, r1}, {{1}, {0}});
  EXPECT_EQ(h.against("p1", "p3"), 1);
  EXPECT_EQ(h.against("p2", "p4"), 1);
  EXPECT_EQ(h.with("p1", "p2"), 1);
  EXPECT_EQ(h.with("p1", "p3"), 1);
  EXPECT_EQ(h.against("p1", "p6"), 1);
  EXPECT_DOUBLE_EQ(h.points("p3"), 2.0);
  EXPECT_DOUBLE_EQ(h.points("p5"), 1.0);
  // p6 started in round 1: bye count = floor(mean of round-0 starters' byes) = floor(1/5) = 0.
  EXPECT_EQ(h.stats("p6")->firstRound, 1);
  EXPECT_EQ(h.stats("p6")->byeCount, 0);
  EXPECT_EQ(h.stats("p6")->lastBye, 0);
  EXPECT_EQ(h.stats("p2")->byeCount, 1);
  EXPECT_EQ(h.stats("p2")->lastBye, 1);
}

TEST(FindMatching, PairsEveryoneAndGivesOneByeForAnOddCount) {
  auto r = findMatching({1, 2, 3, 4, 5}, [](int, int) { return true; });
  ASSERT_TRUE(r.found());
  EXPECT_EQ(r.matching.size(), 2u);
  ASSERT_TRUE(r.bye.has_value());
  std::set<int> seen{*r.bye};
  for (auto [a, b] : r.matching) {
    seen.insert(a);
    seen.insert(b);
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST(FindMatching, AnswersInfeasibleCapExceededAndRestrictsTheBye) {
  // Two odd components: infeasible by parity.
  auto sameHalf = [](int a, int b) { return (a < 3) == (b < 3); };
  EXPECT_EQ(findMatching({0, 1, 2, 3, 4, 5}, sameHalf).failureText(), "infeasible");
  // Bye candidates: only 3 may sit out.
  FindMatchingOptions restricted;
  restricted.byeCandidates = std::vector<int>{3};
  auto r = findMatching(
      {1, 2, 3}, [](int, int) { return true; }, restricted);
  ASSERT_TRUE(r.found());
  EXPECT_EQ(r.bye, 3);
  // No candidate among the entries and strictBye: infeasible; not strict: any entry.
  FindMatchingOptions strict;
  strict.byeCandidates = std::vector<int>{9};
  strict.strictBye = true;
  EXPECT_EQ(findMatching(
                {1, 2, 3}, [](int, int) { return true; }, strict)
                .failureText(),
            "infeasible");
  strict.strictBye = false;
  EXPECT_TRUE(findMatching(
                  {1, 2, 3}, [](int, int) { return true; }, strict)
                  .found());
  // A candidate that cannot sit out (3 is the only partner of 1 and 2 is
  // isolated from 1): the non-strict search falls back to any entry.
  auto allowed = [](int a, int b) { return (a == 1 && b == 3) || (a == 3 && b == 1); };
  FindMatchingOptions fallback;
  fallback.byeCandidates = std::vector<int>{1};
  auto f = findMatching({1, 2, 3}, allowed, fallback);
  ASSERT_TRUE(f.found());
  EXPECT_EQ(f.bye, 2);
  fallback.strictBye = true;
  EXPECT_EQ(findMatching({1, 2, 3}, allowed, fallback).failureText(), "infeasible");
  // An accept callback that refuses everything exhausts a tiny cap.
  FindMatchingOptions capped;
  capped.maxSteps = 5;
  capped.accept = [](const auto&, std::optional<int>) { return false; };
  std::vector<int> eight = {0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(findMatching(
                eight, [](int, int) { return true; }, capped)
                .failureText(),
            "cap-exceeded");
}

TEST(FindMatching, TriesPartnersByScoreAndHonoursAccept) {
  FindMatchingOptions o;
  o.partnerScore = [](int a, int b) { return std::abs(a - b); };
  auto r = findMatching(
      {0, 1, 2, 3}, [](int, int) { return true; }, o);
  ASSERT_TRUE(r.found());
  std::set<std::pair<int, int>> pairs;
  for (auto [a, b] : r.matching) pairs.insert({std::min(a, b), std::max(a, b)});
  EXPECT_EQ(pairs, (std::set<std::pair<int, int>>{{0, 1}, {2, 3}}));
  // Refuse any matching that pairs 0 with 1.
  o.accept = [](const std::vector<std::pair<int, int>>& ps, std::optional<int>) {
    for (auto [a, b] : ps)
      if (std::min(a, b) == 0 && std::max(a, b) == 1) return false;
    return true;
  };
  r = findMatching(
      {0, 1, 2, 3}, [](int, int) { return true; }, o);
  ASSERT_TRUE(r.found());
  pairs.clear();
  for (auto [a, b] : r.matching) pairs.insert({std::min(a, b), std::max(a, b)});
  EXPECT_EQ(pairs, (std::set<std::pair<int, int>>{{0, 2}, {1, 3}}));
}

// The window graph must search exactly as the listed graph it stands for
// (the active vertices, every partner in ascending order): same answer, same
// pairs and bye, same steps, over random graphs from empty to complete, with
// and without bye candidates, and with caps small enough to be hit.
TEST(FindMatching, WindowGraphSearchesExactlyAsTheListedGraph) {
  TestRandom rnd(5);
  int found = 0, infeasible = 0, capped = 0, backtracked = 0;
  for (int round = 0; round < 3000; ++round) {
    const int n = rnd.below(41);
    const int metPercent = std::vector<int>{0, 10, 30, 60, 80}[rnd.below(5)];
    std::vector<int> half(n);
    for (auto& h : half) h = rnd.below(9);
    const int window = rnd.below(6) - 1;
    std::vector<char> met(static_cast<std::size_t>(n) * n, 0);
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (rnd.below(100) < metPercent) met[i * n + j] = met[j * n + i] = 1;
    std::vector<int> metStart(1, 0), metPartners;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j)
        if (met[i * n + j]) metPartners.push_back(j);
      metStart.push_back(static_cast<int>(metPartners.size()));
    }
    std::vector<char> active;
    if (rnd.below(3) == 0) {
      active.assign(n, 1);
      for (auto& a : active) a = rnd.below(5) != 0;
    }
    std::vector<char> mayBye;
    GraphSearch search;
    search.maxSteps = std::vector<long>{20, 200, 2000, 20000}[rnd.below(4)];
    if (rnd.below(2)) {
      mayBye.assign(n, 0);
      for (auto& b : mayBye) b = rnd.below(10) < 3;
      search.byeCandidates = &mayBye;
      search.strictBye = rnd.below(2) == 1;
    }

    // The listed graph over the active vertices only.
    std::vector<int> kept;
    for (int v = 0; v < n; ++v)
      if (active.empty() || active[v]) kept.push_back(v);
    const int k = static_cast<int>(kept.size());
    CompatGraph listed;
    listed.clear(k);
    for (int a = 0; a < k; ++a) {
      for (int b = 0; b < k; ++b) {
        const int x = kept[a], y = kept[b];
        if (a != b && std::abs(half[x] - half[y]) <= window && !met[x * n + y]) listed.adj.push_back(b);
      }
      listed.closeRow();
    }
    std::vector<char> keptBye;
    GraphSearch listedSearch = search;
    if (search.byeCandidates) {
      for (int v : kept) keptBye.push_back(mayBye[v]);
      listedSearch.byeCandidates = &keptBye;
    }
    const MatchingCounters before = matchingCounters();
    MatchingResult expected = matchGraph(listed, listedSearch);
    const MatchingCounters middle = matchingCounters();
    for (auto& p : expected.matching) p = {kept[p.first], kept[p.second]};
    if (expected.bye) expected.bye = kept[*expected.bye];

    WindowGraph graph;
    graph.n = n;
    graph.window = window;
    graph.half = half.data();
    graph.met = met.data();
    graph.metStart = metStart.data();
    graph.metPartners = metPartners.data();
    graph.active = active.empty() ? nullptr : active.data();
    const MatchingResult actual = matchWindowGraph(graph, search);
    const MatchingCounters after = matchingCounters();

    ASSERT_EQ(actual.status, expected.status) << "graph " << round;
    EXPECT_EQ(actual.matching, expected.matching) << "graph " << round;
    EXPECT_EQ(actual.bye, expected.bye) << "graph " << round;
    EXPECT_EQ(after.steps - middle.steps, middle.steps - before.steps) << "graph " << round;
    EXPECT_EQ(after.searches - middle.searches, middle.searches - before.searches) << "graph " << round;
    found += actual.status == MatchingStatus::Found;
    backtracked += after.steps - middle.steps > k / 2 + 1;
    infeasible += actual.status == MatchingStatus::Infeasible;
    capped += actual.status == MatchingStatus::CapExceeded;
  }
  // Every kind of answer was compared.
  EXPECT_GT(found, 0);
  EXPECT_GT(infeasible, 0);
  EXPECT_GT(capped, 0);
  EXPECT_GT(backtracked, 0);
}

TEST(DutchScoreGroups, OddBlocksTakeTheFirstOfTheNextBlock) {
  // Half-points by entry: three on 4, two on 2, one on 0.
  std::vector<int> hp = {4, 4, 4, 2, 2, 0};
  auto model = dutchScoreGroups(
      {0, 1, 2, 3, 4, 5}, [&](int e) { return hp[e]; }, [](int e) { return e; });
  EXPECT_EQ(model.poolSize, 6);
  // Block 0: 0, 1, 2 + 3 (taken from the next block); block 1: 4 + 5.
  struct Row {
    int entry, block, rank, size;
  };
  for (Row r : {Row{0, 0, 0, 4}, Row{1, 0, 1, 4}, Row{2, 0, 2, 4}, Row{3, 0, 3, 4}, Row{4, 1, 0, 2}, Row{5, 1, 1, 2}}) {
    const DutchPlace* p = model.find(r.entry);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->blockIndex, r.block) << r.entry;
    EXPECT_EQ(p->rankInBlock, r.rank) << r.entry;
    EXPECT_EQ(p->blockSize, r.size) << r.entry;
  }
  EXPECT_EQ(dutchDeviation(model, 0, 2), 0);      // rank 0 against rank 0 + 4/2
  EXPECT_EQ(dutchDeviation(model, 0, 1), 1);      // | 1 - 2 |
  EXPECT_EQ(dutchDeviation(model, 1, 4), 6 + 3);  // other block: pool size + position distance
  EXPECT_EQ(errorText([&] { dutchDeviation(model, 0, 7); }), "dutchDev: entry is not part of the model pool");
}

TEST(SwissPairing, FirstRoundOfSevenEntriesInBothStyles) {
  auto entries = ids("1 2 3 4 5 6 7");
  EXPECT_EQ(textOf(SwissPairing::calculateSwissSystem(entries, {}, {}, {PairingStyle::Dutch, std::nullopt})),
            "1-4 2-5 3-6 7");
  EXPECT_EQ(textOf(SwissPairing::calculateSwissSystem(entries, {}, {}, {PairingStyle::Monrad, std::nullopt})),
            "1-2 3-4 5-6 7");
}

TEST(SwissPairing, SecondRoundPairsEqualScoresWithoutRematch) {
  auto entries = ids("A B C D E F G H");
  DrawRounds rounds = {roundOf("A-B C-D E-F G-H")};
  WinnerMatrix winners = {{0, 0, 0, 0}};
  auto order = rankedByPoints(entries, rounds, winners);  // A C E G B D F H
  for (auto style : {PairingStyle::Monrad, PairingStyle::Dutch}) {
    SwissPairing::Options o{style, order};
    auto round = SwissPairing::calculateSwissSystem(order, rounds, winners, o);
    EXPECT_EQ(textOf(round), style == PairingStyle::Monrad ? "A-C E-G B-D F-H" : "A-E C-G B-F D-H");
  }
}

TEST(SwissPairing, StrictByeGoesToTheLowestRankedEntryWithoutBye) {
  auto entries = ids("A B C D E");
  DrawRounds rounds = {roundOf("A-B C-D E")};
  WinnerMatrix winners = {{0, 0}};
  auto order = rankedByPoints(entries, rounds, winners);  // A C E B D
  auto round = SwissPairing::calculateSwissSystem(order, rounds, winners, {PairingStyle::Monrad, order});
  ASSERT_FALSE(round.empty());
  ASSERT_EQ(round.back().size(), 1u);
  EXPECT_EQ(*round.back()[0].ids[0], "D");
}

TEST(SwissPairing, WhenEveryoneHadAByeTheFewestByesLowestRankedSitsOut) {
  // Round 0 gave everybody a bye; E also sat out round 1.
  DrawRounds rounds = {roundOf("A B C D E"), roundOf("A-B C-D E")};
  WinnerMatrix winners = {{}, {0, 0}};
  auto order = ids("A C E B D");
  auto round = SwissPairing::calculateSwissSystem(order, rounds, winners, {PairingStyle::Monrad, order});
  ASSERT_EQ(round.size(), 3u);
  ASSERT_EQ(round.back().size(), 1u);
  EXPECT_EQ(*round.back()[0].ids[0], "D");
  SwissPairing::isCompleteRound(order, round);
}

TEST(SwissPairing, NoRematchFreePairingGivesAnEmptyRound) {
  auto entries = ids("A B C D");
  DrawRounds rounds = {roundOf("A-B C-D"), roundOf("A-C B-D"), roundOf("A-D B-C")};
  WinnerMatrix winners = {{0, 0}, {0, 0}, {0, 0}};
  EXPECT_TRUE(SwissPairing::calculateSwissSystem(entries, rounds, winners, {PairingStyle::Monrad, entries}).empty());
  EXPECT_TRUE(
      SwissPairing::calculateSwissSystem(entries, rounds, winners, {PairingStyle::Dutch, std::nullopt}).empty());
}

TEST(SwissPairing, LookaheadKeepsSixEntriesPairableForFiveRounds) {
  // Five rematch-free rounds of six entries only exist when no round leaves the
  // following one without a pairing; the lookahead must steer every round there.
  auto entries = ids("A B C D E F");
  DrawRounds rounds;
  WinnerMatrix winners;
  for (int r = 0; r < 5; ++r) {
    auto order = rankedByPoints(entries, rounds, winners);
    auto round = SwissPairing::calculateSwissSystem(order, rounds, winners, {PairingStyle::Monrad, order});
    ASSERT_EQ(round.size(), 3u) << "round " << r;
    rounds.push_back(round);
    winners.push_back({0, 1, 0});
  }
  // Five rounds of six entries: a complete round robin, every pair met once.
  DrawHistory h(entries, rounds, winners);
  for (const auto& a : entries)
    for (const auto& b : entries)
      if (a != b) EXPECT_EQ(h.against(a, b), 1) << a << b;
}

TEST(SwissPairing, IsCompleteRoundReportsBugs) {
  auto entries = ids("A B C D");
  EXPECT_EQ(errorText([&] { SwissPairing::isCompleteRound(entries, roundOf("A-B A-C D")); }),
            "swiss matching bug: entry placed twice within one round");
  EXPECT_EQ(errorText([&] { SwissPairing::isCompleteRound(entries, roundOf("A-B C")); }),
            "swiss matching bug: round covers 3 of 4 entries");
  EXPECT_EQ(errorText([&] { SwissPairing::isCompleteRound(entries, roundOf("A-B C-D")); }), "");
}

TEST(SwissPairing, CloseNessSwapsBringEqualScoresTogether) {
  // Pairs (0,3) and (1,2) with half-points 4,4,0,0: swapping to (0,1),(3,2)
  // removes both score differences.
  std::vector<int> hp = {4, 4, 0, 0};
  auto pairs = SwissPairing::improveStandingsCloseness(
      {{0, 3}, {1, 2}}, [](int, int) { return true; }, hp, nullptr, [](int a, int b) { return (a - b) * (a - b); });
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 1}, {3, 2}}));
  // Equal points: closeness decides ((0,3),(1,2) -> (0,1),(3,2) gains 9+1 -> 1+1).
  std::vector<int> flat = {0, 0, 0, 0};
  pairs = SwissPairing::improveStandingsCloseness(
      {{0, 3}, {1, 2}}, [](int, int) { return true; }, flat, nullptr, [](int a, int b) { return (a - b) * (a - b); });
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 1}, {3, 2}}));
  // A refused swap stops the pass; a forbidden pair is never formed.
  pairs = SwissPairing::improveStandingsCloseness(
      {{0, 3}, {1, 2}}, [](int, int) { return true; }, hp, [](const auto&) { return false; },
      [](int a, int b) { return (a - b) * (a - b); });
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 3}, {1, 2}}));
  auto onlyStored = [](int a, int b) {
    auto p = std::make_pair(std::min(a, b), std::max(a, b));
    return p == std::make_pair(0, 3) || p == std::make_pair(1, 2);
  };
  pairs = SwissPairing::improveStandingsCloseness({{0, 3}, {1, 2}}, onlyStored, hp, nullptr,
                                                  [](int a, int b) { return (a - b) * (a - b); });
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 3}, {1, 2}}));
}

TEST(SwissPairing, EntriesWithNoByesAndMatchOrder) {
  DrawRounds rounds = {roundOf("A-B C"), roundOf("C-A B")};
  EXPECT_EQ(SwissPairing::getEntriesWithNoByes(ids("A B C D"), rounds), ids("A D"));
  DrawRound round = roundOf("E D-C A-B");
  SwissPairing::sortMatchesByStandings(round, ids("A B C D E"));
  EXPECT_EQ(textOf(round), "A-B D-C E");
}

// Many seeded tournaments: no rematch, exactly one bye per odd round, every
// entry placed exactly once; the whole run is pinned by a fingerprint that must
// come out the same natively and in WebAssembly.
TEST(SwissPairing, SeededTournamentsKeepTheSwissProperties) {
  std::string transcript;
  int roundsDrawn = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    TestRandom rnd(seed);
    const int n = 4 + static_cast<int>(seed % 29);
    const int planned = std::min(n - 1, 3 + static_cast<int>(seed % 6));
    const auto style = seed % 2 ? PairingStyle::Monrad : PairingStyle::Dutch;
    const int drawPercent = seed % 3 == 0 ? 40 : 5;
    auto entries = numberedIds(n);
    DrawRounds rounds;
    WinnerMatrix winners;
    for (int r = 0; r < planned; ++r) {
      auto order = rankedByPoints(entries, rounds, winners);
      std::optional<std::vector<Id>> all;
      if (r + 1 < planned) all = order;
      auto round = SwissPairing::calculateSwissSystem(order, rounds, winners, {style, all});
      if (round.empty()) break;
      SwissPairing::isCompleteRound(entries, round);
      DrawHistory h(entries, rounds, winners);
      int byes = 0;
      for (const auto& m : round) {
        if (m.size() == 1) {
          ++byes;
          continue;
        }
        ASSERT_EQ(h.against(*m[0].ids[0], *m[1].ids[0]), 0) << "rematch, seed " << seed << " round " << r;
      }
      EXPECT_EQ(byes, n % 2) << "seed " << seed << " round " << r;
      transcript += textOf(round) + "|";
      rounds.push_back(round);
      winners.push_back(resultsFor(round, rnd, drawPercent));
      ++roundsDrawn;
    }
    transcript += "\n";
  }
  EXPECT_GT(roundsDrawn, 150);
  EXPECT_EQ(fingerprint(transcript), 1568094834u) << transcript;
}

// Larger fields, where the window graphs are far from complete and an odd
// field probes its byes over graphs without one entry: eight rounds of 101
// and 128 entries in both styles, pinned by one fingerprint.
TEST(SwissPairing, SeededLargerFieldsKeepTheirPairings) {
  std::string transcript;
  int roundsDrawn = 0;
  for (int n : {101, 128})
    for (auto style : {PairingStyle::Monrad, PairingStyle::Dutch}) {
      TestRandom rnd(static_cast<std::uint32_t>(n) + (style == PairingStyle::Dutch ? 1u : 0u));
      const int drawPercent = n % 2 ? 40 : 5;
      const int planned = 8;
      auto entries = numberedIds(n);
      DrawRounds rounds;
      WinnerMatrix winners;
      for (int r = 0; r < planned; ++r) {
        auto order = rankedByPoints(entries, rounds, winners);
        std::optional<std::vector<Id>> all;
        if (r + 1 < planned) all = order;
        auto round = SwissPairing::calculateSwissSystem(order, rounds, winners, {style, all});
        ASSERT_FALSE(round.empty()) << n << " entries, round " << r;
        transcript += textOf(round) + "|";
        rounds.push_back(round);
        winners.push_back(resultsFor(round, rnd, drawPercent));
        ++roundsDrawn;
      }
      transcript += "\n";
    }
  EXPECT_EQ(roundsDrawn, 32);
  EXPECT_EQ(fingerprint(transcript), 4223823441u) << transcript;
}

}  // namespace swiss_pairing_test
