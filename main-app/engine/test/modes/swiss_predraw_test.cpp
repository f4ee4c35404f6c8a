#include "modes/swiss_predraw.hpp"

#include <gtest/gtest.h>

#include "modes/mode.hpp"
#include "modes/swiss_mode.hpp"
#include "swiss_fixtures.hpp"
#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace swiss_predraw_test {

using namespace zel::draw;
using namespace swisstest;

namespace {

// Round 0 of `n` numbered entries paired 1-2, 3-4, ...; the first `finished`
// matches won by their first side, the others still running.
struct RunningRound {
  std::vector<Id> entries;
  DrawRounds rounds;
  WinnerMatrix winners;
};

RunningRound firstRoundRunning(int n, int finished) {
  RunningRound r;
  r.entries = numberedIds(n);
  r.rounds = {SwissPairing::firstRound(r.entries, PairingStyle::Monrad)};
  std::vector<std::optional<int>> w;
  for (std::size_t m = 0; m < r.rounds[0].size(); ++m)
    w.push_back(r.rounds[0][m].size() == 2 && static_cast<int>(m) < finished ? std::optional<int>(0) : std::nullopt);
  r.winners = {w};
  return r;
}

// A seeded field: `played` rounds drawn by the swiss mode with random
// results, then every other match of the newest round set running again.
RunningRound seededRunningField(int n, int played, int drawPercent, const char* style, TestRandom& rnd) {
  RunningRound f;
  f.entries = numberedIds(n);
  const zel::Json options{{"pairingStyle", style}};
  for (int r = 0; r < played; ++r) {
    auto drawn = SwissDraw::newRound(rankedByPoints(f.entries, f.rounds, f.winners), f.rounds, f.winners, options);
    f.rounds.push_back(drawn.at(0));
    f.winners.push_back(resultsFor(drawn[0], rnd, drawPercent));
  }
  auto& last = f.winners.back();
  for (std::size_t m = 1; m < last.size(); m += 2)
    if (f.rounds.back()[m].size() == 2) last[m] = std::nullopt;
  return f;
}

// Pre-draws one match after the other as a club would: whenever nothing can
// be pre-drawn, the next running match of the last round finishes. Ends when
// the rest of the round was drawn at once or after `limit` steps. Returns a
// transcript of every pre-drawn match and finished match.
std::string preDrawChain(int n, int played, int drawPercent, const char* style, int limit, std::uint32_t seed) {
  TestRandom rnd(seed);
  RunningRound f = seededRunningField(n, played, drawPercent, style, rnd);
  const zel::Json options{{"pairingStyle", style}};
  const int lastRound = played - 1;
  std::string out;
  for (int step = 0; step < limit; ++step) {
    const bool wholeRound = SwissPreDraw::roundComplete(f.rounds, f.winners, lastRound);
    auto order = rankedByPoints(f.entries, f.rounds, f.winners);
    auto result = SwissDraw::preDrawMatches(order, f.rounds, f.winners, options);
    if (result && !result->matches.empty()) {
      out += std::to_string(result->roundIndex) + ":" + textOf(result->matches) + "|";
      const auto index = static_cast<std::size_t>(result->roundIndex);
      if (index == f.rounds.size()) {
        f.rounds.emplace_back();
        f.winners.emplace_back();
      }
      for (const auto& m : result->matches) f.rounds.at(index).push_back(m);
      if (wholeRound) break;
      continue;
    }
    if (wholeRound) break;
    auto& round = f.rounds[lastRound];
    std::size_t m = 0;
    while (m < round.size() && (round[m].size() < 2 || winnerAt(f.winners, lastRound, m))) ++m;
    if (m == round.size()) break;
    f.winners[lastRound][m] = rnd.below(100) < drawPercent ? -1 : rnd.below(2);
    out += "finish " + std::to_string(m) + "|";
  }
  return out;
}

}  // namespace

TEST(SwissPreDraw, RoundStateTellsCompleteFromPartialRounds) {
  auto entries = ids("A B C D E F");
  struct Case {
    DrawRounds rounds;
    int last, current;
  };
  for (const auto& c : std::vector<Case>{{{}, -1, -1},
                                         {{roundOf("A-B C-D E-F")}, 0, -1},
                                         {{roundOf("A-B C-D E-F"), roundOf("A-C")}, 0, 1},
                                         {{roundOf("A-B C-D E-F"), roundOf("A-C B-E D-F")}, 1, -1}}) {
    auto s = SwissPreDraw::getLastAndCurrentRound(entries, c.rounds);
    EXPECT_EQ(s.lastRound, c.last) << c.rounds.size();
    EXPECT_EQ(s.currentRound, c.current) << c.rounds.size();
  }
  EXPECT_EQ(SwissPreDraw::getMissingEntriesForCurrentRound(entries, {roundOf("A-B C-D E-F"), roundOf("A-C")}),
            ids("B D E F"));
}

TEST(SwissPreDraw, NineFreeEntriesPreDrawNothingTenDo) {
  // 19 entries: nine matches and a bye. Four finished matches free 8 + the bye = 9.
  auto nine = firstRoundRunning(19, 4);
  EXPECT_EQ(SwissPreDraw::getFreeEntries(nine.entries, nine.rounds, nine.winners, {0, -1}).size(), 9u);
  EXPECT_FALSE(SwissPreDraw::predrawMatch(nine.entries, nine.rounds, nine.winners, PairingStyle::Monrad));
  auto eleven = firstRoundRunning(19, 5);
  EXPECT_TRUE(SwissPreDraw::predrawMatch(eleven.entries, eleven.rounds, eleven.winners, PairingStyle::Monrad));
}

TEST(SwissPreDraw, WhileTheFirstRoundRunsAPreDrawnMatchNeedsEqualScores) {
  auto r = firstRoundRunning(12, 5);
  // Rank order: the five winners, the five losers, then the running match.
  std::vector<Id> order = ids("e1 e3 e5 e7 e9 e2 e4 e6 e8 e10 e11 e12");
  for (auto style : {PairingStyle::Monrad, PairingStyle::Dutch}) {
    auto result = SwissPreDraw::predrawMatch(order, r.rounds, r.winners, style);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->roundIndex, 1);
    ASSERT_EQ(result->matches.size(), 1u);
    // dutch: the five winners take the best loser into their block of six, so 1 meets 4.
    EXPECT_EQ(textOf(result->matches), style == PairingStyle::Monrad ? "e1-e3" : "e1-e7");
  }
}

TEST(SwissPreDraw, TheAllowedDifferenceGrowsWithTheRound) {
  // Everybody had a bye in round 0 and A another in round 1: A has 2 points, the rest 1.
  auto free = ids("A B C D E F G H I J");
  DrawRounds rounds = {roundOf("A B C D E F G H I J"), roundOf("A")};
  DrawHistory history(free, rounds, {});
  // d = 1.2 (third round running): A may meet an entry one point behind.
  auto wide = SwissPreDraw::getBestMatch(free, 0.4 * 3, {}, history, free, PairingStyle::Monrad);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->first, "A");
  EXPECT_EQ(wide->second, "B");
  // d = 0.4 (first round running): only equal scores.
  auto narrow = SwissPreDraw::getBestMatch(free, 0.4, {}, history, free, PairingStyle::Monrad);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->first, "B");
  EXPECT_EQ(narrow->second, "C");
}

TEST(SwissPreDraw, CompletionProbeChecksTheByeAndTheRunningResults) {
  // C had a bye, A and B not: fixing A-B would leave the bye to C, who had one.
  DrawRounds rounds = {roundOf("C")};
  DrawHistory history(ids("A B C"), rounds, {});
  EXPECT_FALSE(SwissPreDraw::isRoundCompletable(SwissPreDraw::Pair{"A", "B"}, ids("A B C"), {}, history, 5));
  EXPECT_TRUE(SwissPreDraw::isRoundCompletable(std::nullopt, ids("A B C"), {}, history, 5));
  // Free E and F, running C-D (already met): whatever C-D gives, the round
  // needs E or F against C or D within the window.
  DrawHistory h2(ids("C D E F"), {roundOf("C-D")}, {});
  std::vector<SwissPreDraw::Pair> running = {{"C", "D"}};
  EXPECT_TRUE(SwissPreDraw::isRoundCompletable(std::nullopt, ids("E F"), running, h2, 1));
  // E-F fixed leaves C and D, who met: no completion.
  EXPECT_FALSE(SwissPreDraw::isRoundCompletable(SwissPreDraw::Pair{"E", "F"}, ids("E F"), running, h2, 1));
}

TEST(SwissPreDraw, ScenariosEnumerateOrSampleWithTheFixedGenerator) {
  EXPECT_EQ(SwissPreDraw::scenarios(0, 10).size(), 1u);
  EXPECT_EQ(SwissPreDraw::scenarios(2, 10).size(), 9u);
  EXPECT_EQ(SwissPreDraw::scenarios(4, 64).size(), 81u);
  EXPECT_EQ(SwissPreDraw::scenarios(6, 64).size(), 729u);
  EXPECT_EQ(SwissPreDraw::scenarios(3, 200).size(), 27u);  // 27 <= 60
  auto sampled = SwissPreDraw::scenarios(7, 30);
  ASSERT_EQ(sampled.size(), 60u);
  EXPECT_EQ(sampled[0], std::vector<int>(7, 0));
  EXPECT_EQ(sampled[1], std::vector<int>(7, 1));
  EXPECT_EQ(sampled[2], std::vector<int>(7, 2));
  EXPECT_EQ(sampled[3], (std::vector<int>{1, 2, 0, 0, 1, 0, 0}));
  EXPECT_EQ(sampled[4], (std::vector<int>{1, 2, 2, 0, 1, 2, 2}));
  EXPECT_EQ(SwissPreDraw::scenarios(4, 65).size(), 60u);
}

TEST(SwissDraw, LookaheadIsLeftOutFromTheLastPlannedRoundOn) {
  auto entries = ids("A B C D E F");
  DrawRound full = roundOf("A-B C-D E-F");
  struct Case {
    DrawRounds rounds;
    std::optional<double> planned;
    bool lookahead;
  };
  for (const auto& c : std::vector<Case>{{{full, full, full}, 5, true},
                                         {{full, full, full, full}, 5, false},  // drawing round 5
                                         {{full, full, full, full, roundOf("A-C")}, 5, false},
                                         {{full, full, full, full, full}, 5, false},
                                         {{full, full, full, full}, std::nullopt, true}})
    EXPECT_EQ(SwissDraw::drawsWithLookahead(entries, c.rounds, c.planned), c.lookahead) << c.rounds.size();
}

TEST(SwissDraw, PreDrawsTheWholeRoundOnceTheLastRoundIsPlayed) {
  auto r = firstRoundRunning(12, 6);
  auto result = SwissDraw::preDrawMatches(r.entries, r.rounds, r.winners, zel::Json::object());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->roundIndex, 1);
  EXPECT_EQ(result->matches.size(), 6u);
  // As many rounds as planned: nothing.
  EXPECT_FALSE(SwissDraw::preDrawMatches(r.entries, r.rounds, r.winners, zel::Json{{"numRoundsPlanned", 1}}));
  // Before the first round nothing is pre-drawn.
  EXPECT_FALSE(SwissDraw::preDrawMatches(r.entries, {}, {}, zel::Json::object()));
}

TEST(SwissDraw, NewRoundFillsThePartialRound) {
  auto r = firstRoundRunning(12, 6);
  r.rounds.push_back(roundOf("e1-e3"));
  r.winners.push_back({});
  auto drawn = SwissDraw::newRound(r.entries, r.rounds, r.winners, zel::Json::object());
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].size(), 5u);
  SwissPairing::isCompleteRound(ids("e2 e4 e5 e6 e7 e8 e9 e10 e11 e12"), drawn[0]);
  EXPECT_EQ(SwissDraw::partialRoundIndex(r.entries, r.rounds), 1);
}

TEST(SwissDraw, LateCheckInFillsByesAndAppendsToTheFirstRound) {
  auto entries = ids("A B C D E");
  DrawRounds rounds = {roundOf("A-B C-D E")};
  EXPECT_TRUE(SwissDraw::lateCheckInEnabled(entries, rounds));
  EXPECT_EQ(textOf(SwissDraw::lateCheckIn(entries, rounds, ids("F G H"))[0]), "A-B C-D E-F G-H");
  EXPECT_EQ(textOf(SwissDraw::lateCheckIn(entries, rounds, ids("F G"))[0]), "A-B C-D E-F G");
  DrawRounds two = {roundOf("A-B C-D E"), roundOf("A-C B-E D")};
  EXPECT_FALSE(SwissDraw::lateCheckInEnabled(entries, two));
  EXPECT_TRUE(SwissDraw::lateCheckInEnabled(entries, {roundOf("A-B C-D E"), roundOf("A-C")}));
}

TEST(SwissMode, IsRegisteredAndDrawsThroughTheModeInterface) {
  auto mode = zel::modes::createMode("swiss");
  zel::modes::EntryIds entries = {"A", "B", "C", "D", "E"};
  auto rounds = mode->newRound(entries, {}, {}, zel::Json{{"pairingStyle", "dutch"}}, "single", {});
  ASSERT_EQ(rounds.size(), 1u);
  EXPECT_EQ(zel::modes::toJson(rounds[0]), zel::Json::parse(R"([["A","C"],["B","D"],["E"]])"));
  try {
    mode->initializeFromSeed({}, zel::Json::object());
    ADD_FAILURE() << "no error";
  } catch (const zel::EngineError& e) {
    EXPECT_STREQ(e.what(), "Initialize from seed not supported for swiss system");
  }
}

// Whole pre-draw runs over seeded fields, pinned by fingerprints that must come
// out the same natively and in WebAssembly: any change in the order candidates
// are tried, the window search, the bye rule, the result scenarios or the step
// caps of the probe shows up here. Fields of 24 and 64 entries reach the
// enumerated scenarios once few matches run; the others sample them.
TEST(SwissPreDraw, SeededPreDrawRunsArePinned) {
  struct Case {
    int entries, played, drawPercent;
    const char* style;
    int limit;
    std::uint32_t fingerprint;
  };
  for (const auto& c : std::vector<Case>{{24, 3, 5, "monrad", 60, 653484408u},
                                         {64, 4, 5, "monrad", 80, 2261170033u},
                                         {64, 6, 40, "dutch", 80, 2752293385u},
                                         {65, 5, 5, "monrad", 80, 3485774707u},
                                         {256, 5, 5, "monrad", 6, 313267279u},
                                         {256, 5, 40, "dutch", 6, 573333793u}}) {
    const std::string transcript = preDrawChain(c.entries, c.played, c.drawPercent, c.style, c.limit, 7);
    EXPECT_NE(transcript.find(':'), std::string::npos) << c.entries << " " << c.style;
    EXPECT_EQ(fingerprint(transcript), c.fingerprint) << c.entries << " " << c.style << "\n" << transcript;
  }
}

// The completion probe's answers on one seeded field, for several windows and
// fixed matches: true and false answers both pinned.
TEST(SwissPreDraw, SeededCompletionProbeAnswersArePinned) {
  for (const auto& [n, style] : std::vector<std::pair<int, const char*>>{{64, "monrad"}, {65, "dutch"}}) {
    TestRandom rnd(11);
    RunningRound f = seededRunningField(n, 4, 5, style, rnd);
    const auto order = rankedByPoints(f.entries, f.rounds, f.winners);
    const SwissPreDraw::RoundState state{3, -1};
    const auto free = SwissPreDraw::getFreeEntries(order, f.rounds, f.winners, state);
    const auto running = SwissPreDraw::getPlayingMatches(f.rounds, f.winners, state);
    ASSERT_EQ(running.size(), 16u);
    DrawHistory history(order, f.rounds, f.winners);
    std::string answers;
    for (double window : {0.0, 1.0, 1.5}) {
      answers += SwissPreDraw::isRoundCompletable(std::nullopt, free, running, history, window) ? '1' : '0';
      for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j : {i + 1, i + 3, free.size() - 1 - i}) {
          SwissPreDraw::Pair fixed{free.at(i), free.at(j)};
          answers += SwissPreDraw::isRoundCompletable(fixed, free, running, history, window) ? '1' : '0';
        }
      answers += ' ';
    }
    EXPECT_EQ(answers, n == 64 ? "1100000111111111111 1111111111111111111 1111111111111111111 "
                               : "1101000111111111111 1111111111111111111 1111111111111111111 ")
        << style;
  }
}

}  // namespace swiss_predraw_test
