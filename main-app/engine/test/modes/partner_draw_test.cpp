/*
 * Checks the drawing of rounds for team, monster_dyp and last_one_standing play against small
 * worked cases. Rounds are built by hand or with firstRound, put into a DrawHistory where earlier
 * partners and opponents matter, and compared as compact text through teamText or textOf. Random
 * sources get fixed seeds, so a draw repeats from run to run. Where several draws would be right,
 * the tests check a property instead, such as no repeated partners or who rests. The later tests
 * go through createMode, so they also cover the conversion between mode rounds and draw rounds.
 */
#include "modes/partner_draw.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "modes/mode.hpp"
#include "modes/partner_mode.hpp"
#include "modes/swiss_mode.hpp"
#include "swiss_fixtures.hpp"
#include "util/errors.hpp"
#include "util/random.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace partner_draw_test {

using namespace zel::draw;
using namespace swisstest;

namespace {

// "1,5-3,7 2,6-4,8 9": teams joined by ',' and sides by '-'.
std::string teamText(const DrawRound& round) {
  // Matches are separated by a space only once there is text, and a bye has a single side and so
  // shows no '-'. Players keep the order they have in the team, so a test comparing this text also
  // fixes the order inside teams.
  std::string out;
  for (const auto& m : round) {
    if (!out.empty()) out += ' ';
    for (std::size_t s = 0; s < m.size(); ++s) {
      if (s) out += '-';
      auto team = m[s].defined();
      for (std::size_t i = 0; i < team.size(); ++i) out += (i ? "," : "") + team[i];
    }
  }
  return out;
}

// Numbers the players from 1, so that a player's id is also the place in the list and expected
// rounds can be worked out by counting.
std::vector<Id> plainIds(int n) {
  std::vector<Id> out;
  for (int i = 1; i <= n; ++i) out.push_back(std::to_string(i));
  return out;
}

DrawRound lastOneStandingRound(const std::string& text) { return roundOf(text); }

}  // namespace

TEST(TeamDraw, FirstRoundDealsTeamsAndPairsTheFirstHalfWithTheSecond) {
  // Eight players make four teams, dealt in turn: player 1 goes to team one, 4 to team four, 5 to
  // team one again. That gives 1,5 then 2,6 then 3,7 then 4,8, and team one meets team three, team
  // two meets team four.
  EXPECT_EQ(teamText(TeamDraw::firstRound(plainIds(8), 2, false)), "1,5-3,7 2,6-4,8");
  // The ninth player rests as a team of one.
  EXPECT_EQ(teamText(TeamDraw::firstRound(plainIds(9), 2, false)), "1,5-3,7 2,6-4,8 9");
  // Flexible teams of 2 to 3 (prevent byes): the fixed split of seven players.
  EXPECT_EQ(teamText(TeamDraw::firstRound(plainIds(7), 3, true)), "1,5,7-2,6 3-4");
}

TEST(TeamDraw, CanDrawWithoutByes) {
  struct Case {
    int count, teamSize;
    bool expected;
  };
  // Seven players with teams of up to three can play as 3 against 2 and 1 against 1, while three
  // players with teams of up to two are refused. An empty list counts as drawable.
  for (Case c : {Case{0, 2, true}, Case{7, 3, true}, Case{3, 2, false}, Case{8, 2, true}, Case{4, 2, true}})
    EXPECT_EQ(TeamDraw::canDrawWithoutByes(c.count, c.teamSize), c.expected) << c.count << "/" << c.teamSize;
}

TEST(TeamDraw, MonsterDypWithFewPlayersPlaysOneAgainstOne) {
  zel::SeededRandomSource random(1);
  // With three players one must rest, and the rest moves down the list with the number of rounds
  // played: a in the first round, b after one round. A single player gets an empty round, not a
  // bye.
  EXPECT_EQ(teamText(MonsterDypDraw::calculateMonsterDypRound(ids("a b c"), {}, random)), "b-c a");
  DrawRounds one = {MonsterDypDraw::createOneOnOneRound(ids("a b c"), 0)};
  EXPECT_EQ(teamText(MonsterDypDraw::calculateMonsterDypRound(ids("a b c"), one, random)), "c-a b");
  EXPECT_EQ(teamText(MonsterDypDraw::calculateMonsterDypRound(ids("a b"), {}, random)), "a-b");
  EXPECT_TRUE(MonsterDypDraw::calculateMonsterDypRound(ids("a"), {}, random).empty());
}

TEST(DrawRating, RatesMeetingsTeamsAndByes) {
  // Round 0: {1,2} beat {3,4}; 5 rested.
  DrawRound r0 = {{DrawSide::players({"1", "2"}), DrawSide::players({"3", "4"})}, {DrawSide::players({"5"})}};
  // The result row has one value although the round has two matches, because the bye of player 5
  // has no winner.
  DrawHistory h(plainIds(5), {r0}, {{0}}, 2);
  DrawMatch again = {DrawSide::players({"1", "3"}), DrawSide::players({"2", "4"})};
  EXPECT_EQ(DrawRating::getAgainstRating(h, again), 25 * 2);  // 1-4 and 3-2 met; 1-2 and 3-4 were partners
  // The team rating looks for the same two players as a team in the given round: 1 and 2 played
  // together there, 1 and 3 did not.
  EXPECT_EQ(DrawRating::getTeamRating(&r0, {"1", "2"}), 50);
  EXPECT_EQ(DrawRating::getTeamRating(&r0, {"1", "3"}), 0);
  DrawMatch same = {DrawSide::players({"1", "2"}), DrawSide::players({"3", "4"})};
  // All four cross pairs 1-3, 1-4, 2-3 and 2-4 have met, which gives 4 x 25, and both teams are
  // unchanged from the last round, which adds 50 each: 200 in total.
  EXPECT_EQ(DrawRating::getMatchRating(h, &r0, same), 25 * 4 + 50 + 50);
  // Only 1 and 2 were partners before; 3 and 5 never shared a team, so one pair is counted.
  EXPECT_EQ(DrawRating::countRepeatedPartnerPairs(h, {{"1", "2"}, {"3", "5"}}), 1);
  // In the standings 1 to 5 the places add up to 3 for one team and 7 for the other, a gap of 4.
  EXPECT_EQ(DrawRating::getFairnessForMatch({"1", "2"}, {"3", "4"}, plainIds(5)), 4);
  EXPECT_EQ(DrawRating::getMatchToRoundSimilarityScore(same, {again, r0[1]}), 4);
  // Player 5 rests again in round 2 (n = 2): 1000 for the bye just before, plus
  // 3 x (mean matches 0.8 - 0) for playing less than the mean.
  EXPECT_DOUBLE_EQ(TeamDraw::calculateByePenalty({"5"}, h, plainIds(5), 2, 2), 10000 * 1 + 1000 + 3 * 0.8);
  // When nobody rests there is nothing to penalise, whatever the history holds.
  EXPECT_DOUBLE_EQ(TeamDraw::calculateByePenalty({}, h, plainIds(5), 2, 2), 0);
}

TEST(TeamDraw, RepairAndPairingOptimisationAvoidRepeats) {
  DrawRound r0 = {{DrawSide::players({"1", "2"}), DrawSide::players({"3", "4"})}};
  DrawHistory h(plainIds(4), {r0}, {{0}}, 2);
  // Both teams repeat round 0, so players must be exchanged between them. Either 1,3 with 2,4 or
  // 1,4 with 2,3 solves it, so the test counts the repeats and leaves the choice of teams open.
  auto repaired = TeamDraw::repairRepeatedPartnerPairs({{"1", "2"}, {"3", "4"}}, h);
  EXPECT_EQ(DrawRating::countRepeatedPartnerPairs(h, repaired), 0);
  // Teams that met are not paired again when another order exists.
  DrawRound r1 = {{DrawSide::players({"a"}), DrawSide::players({"b"})},
                  {DrawSide::players({"c"}), DrawSide::players({"d"})}};
  DrawHistory h1(ids("a b c d"), {r1}, {{0, 0}}, 1);
  // The optimiser returns an order of teams, and createMatches turns that order into matches. The
  // check is therefore made on the resulting matches, which must avoid a-b and c-d.
  auto teams = TeamDraw::optimizeMatchPairings({{"a"}, {"b"}, {"c"}, {"d"}}, h1);
  EXPECT_EQ(teamText(TeamDraw::createMatches(teams)), "a-c b-d");
}

TEST(LastOneStanding, FirstRoundAndWhoRests) {
  zel::SeededRandomSource random(3);
  EXPECT_EQ(textOf(LastOneStandingDraw::calculateTeamModeRound(ids("A B C D E"), {}, random)), "A-C B-D E");
  // After E's bye the entries without a bye play, the lowest ranked of them rests.
  DrawRounds one = {roundOf("A-C B-D E")};
  auto r1 = LastOneStandingDraw::calculateTeamModeRound(ids("A B C D E"), one, random);
  // A fatal check, because the lines below take the last match as the bye and index the sides of
  // the others.
  ASSERT_EQ(r1.size(), 3u);
  EXPECT_EQ(textOf({r1.back()}), "D");
  // Everybody had one bye: the one whose bye lies furthest back rests.
  DrawRounds five = {roundOf("A-B C-D E"), roundOf("A-C B-E D"), roundOf("A-D B-E C"), roundOf("A-E C-D B"),
                     roundOf("B-C D-E A")};
  // The byes went to E, D, C, B and A in that order, so the bye of E is four rounds older than the
  // one of A.
  auto r5 = LastOneStandingDraw::calculateTeamModeRound(ids("A B C D E"), five, random);
  EXPECT_EQ(textOf({r5.back()}), "E");
  // Pairs avoid earlier meetings where possible.
  DrawHistory h(ids("A B C D E"), one, {});
  // The last match is left out because it is the bye and has no second side to read.
  for (std::size_t m = 0; m + 1 < r1.size(); ++m)
    EXPECT_EQ(h.against(*r1[m][0].ids[0], *r1[m][1].ids[0]), 0) << textOf(r1);
}

TEST(LastOneStanding, LateEntrantStartsWithTheAverageLives) {
  // The offset is the mean number of lives minus the starting lives: (3 + 2 + 1) / 3 - 3 = -1.
  // Entries with no lives left stay out of the mean; otherwise 3, 3, 0 would also give -1 instead
  // of 0.
  EXPECT_EQ(MonsterDypDraw::calculateLivesOffset({3, 2, 1}, 3), -1);
  EXPECT_EQ(MonsterDypDraw::calculateLivesOffset({3, 3, 0}, 3), 0);
  auto mode = zel::modes::createMode("last_one_standing");
  zel::Json rows = zel::Json::parse(
      R"([{"entryId":"a","lives":3},{"entryId":"b","lives":2},{"entryId":"c","lives":1},{"entryId":"d","lives":0},{"entryId":"e","lives":2,"paused":true}])");
  EXPECT_EQ(mode->createLateCheckInMeta(rows, zel::Json{{"maxLostMatches", 3}}),
            zel::Json::parse(R"({"maxLostMatchesOffset":-1})"));
  // Entry d has no lives left and e is paused, so neither may be drawn; a, b and c stay in their
  // order.
  auto kept = mode->filterStandings(rows);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[2]["entryId"], "c");
}

TEST(MonsterDyp, SeededRoundsPlaceEveryPlayerOnceAndAvoidRepeatedPartners) {
  std::string transcript;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    auto mode = zel::modes::createMode("monster_dyp", std::make_shared<zel::SeededRandomSource>(seed));
    // The six sizes 11, 14, 17, 20, 23 and 26 leave each possible remainder when divided by four,
    // so rounds with no, one, two and three resting players are covered.
    const int n = 8 + static_cast<int>(seed) * 3;  // 11 .. 26 players
    zel::modes::EntryIds players;
    for (int i = 0; i < n; ++i) players.push_back("p" + std::to_string(i));
    zel::modes::DrawRounds rounds;
    zel::modes::WinnerMatrix winners;
    TestRandom results(seed);
    for (int r = 0; r < 4; ++r) {
      auto drawn = mode->newRound(players, rounds, winners, zel::Json{{"numPlayersPerTeam", 2}}, "monster_dyp", {});
      ASSERT_EQ(drawn.size(), 1u);
      auto round = fromModeRound(drawn[0]);
      std::map<Id, int> seen;
      int resting = 0;
      Teams teams;
      for (const auto& m : round) {
        for (const auto& s : m)
          for (const auto& p : s.defined()) ++seen[p];
        // A one-sided match may hold several resting players, so the players are counted and not
        // the matches.
        if (m.size() == 1) resting += static_cast<int>(m[0].defined().size());
        if (m.size() == 2)
          for (const auto& s : m) {
            EXPECT_EQ(s.defined().size(), 2u);
            teams.push_back(s.defined());
          }
      }
      EXPECT_EQ(seen.size(), players.size());
      for (const auto& [p, c] : seen) EXPECT_EQ(c, 1) << p;
      // A match of two teams of two takes four players, so just the remainder rests: with 11
      // players, two matches are played and 3 rest.
      EXPECT_EQ(resting, n % 4);
      // The history must be built before the new round is stored, otherwise the new teams would
      // count as repeats of themselves.
      DrawHistory h(players, fromModeRounds(rounds), {}, 2);
      if (r > 0) EXPECT_EQ(DrawRating::countRepeatedPartnerPairs(h, teams), 0) << "seed " << seed << " round " << r;
      transcript += teamText(round) + "|";
      rounds.push_back(drawn[0]);
      winners.push_back(resultsFor(round, results, 0));
    }
  }
  // Pins the exact draws of the six seeds. A change in the order or number of random calls can
  // alter it even when the checks above still hold; the failure message prints the full
  // transcript.
  EXPECT_EQ(fingerprint(transcript), 3673694637u) << transcript;
}

TEST(MonsterDyp, PreDrawsAMatchOfFreePlayersAndDrawsTheRestWhenTheRoundIsDone) {
  auto players = plainIds(16);
  zel::SeededRandomSource random(5);
  DrawRounds rounds = {TeamDraw::firstRound(players, 2, false)};  // four matches
  // Matches 0 and 1 are decided, so their eight players are free, while the players of matches 2
  // and 3 are still busy.
  WinnerMatrix winners = {{0, 1, std::nullopt, std::nullopt}};
  zel::Json options = {{"numPlayersPerTeam", 2}};
  auto pre = MonsterDypPreDraw::preDraw(players, rounds, winners, options, random);
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->roundIndex, 1);
  ASSERT_EQ(pre->matches.size(), 1u);
  std::set<Id> busy;
  for (int m = 2; m < 4; ++m)
    for (const auto& s : rounds[0][m])
      for (const auto& p : s.defined()) busy.insert(p);
  for (const auto& s : pre->matches[0]) {
    ASSERT_EQ(s.defined().size(), 2u);
    for (const auto& p : s.defined()) EXPECT_FALSE(busy.count(p)) << p;
  }
  // The pre-drawn match is a partial round; once round 0 is done the rest is drawn.
  rounds.push_back(pre->matches);
  winners[0] = {0, 1, 0, 1};
  auto state = MonsterDypPreDraw::getRoundState(players, rounds);
  // Round 1 holds one match but not yet every player, so it is reported as partial and the next
  // call completes it instead of opening round 2.
  EXPECT_EQ(state.partialRound, 1);
  auto rest = MonsterDypPreDraw::preDraw(players, rounds, winners, options, random);
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->roundIndex, 1);
  // Sixteen players fill four matches; one was drawn ahead, so three remain.
  EXPECT_EQ(rest->matches.size(), 3u);
  // Planned rounds reached: nothing.
  EXPECT_FALSE(MonsterDypPreDraw::preDraw(players, rounds, winners, zel::Json{{"numRoundsPlanned", 1}}, random));
}

TEST(MonsterDyp, LateEntrantsJoinTheRestingPlayersOfTheRunningRound) {
  auto players = plainIds(10);
  zel::SeededRandomSource random(9);
  DrawRounds rounds = {TeamDraw::firstRound(players, 2, false)};  // 1,6-3,8 2,7-4,9; 5,10 rest
  WinnerMatrix winners = {{std::nullopt, std::nullopt}};
  auto all = players;
  all.push_back("11");
  all.push_back("12");
  // The two resting players and the two late ones make exactly one match. It takes the place of
  // the bye, so the round keeps three entries and the two running matches stay untouched.
  auto out = MonsterDypLateCheckIn::fillRunningRound(all, rounds, winners, ids("11 12"), zel::Json::object(), random);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), 3u);
  EXPECT_EQ(teamText({out[0][0], out[0][1]}), teamText({rounds[0][0], rounds[0][1]}));
  std::set<Id> added;
  // Only the set of players is compared, since the random source decides who partners whom.
  for (const auto& s : out[0][2])
    for (const auto& p : s.defined()) added.insert(p);
  EXPECT_EQ(added, (std::set<Id>{"5", "10", "11", "12"}));
}

TEST(PartnerModes, RefuseSeeds) {
  for (const auto& [mode, text] : std::vector<std::pair<std::string, std::string>>{
           {"monster_dyp", "Initialize from seed not supported for monster dyp"},
           {"last_one_standing", "Initialize from seed not supported for last one standing"}}) {
    auto m = zel::modes::createMode(mode);
    try {
      m->initializeFromSeed({}, zel::Json::object());
      // Reached only when no error was thrown. It records the failure without leaving the test, so
      // the other mode is still tried.
      ADD_FAILURE() << mode;
    } catch (const zel::EngineError& e) {
      EXPECT_EQ(std::string(e.what()), text);
    }
  }
}

TEST(LastOneStanding, PreDrawsTheWholeNextRoundOnlyOnceTheLastIsComplete) {
  auto mode = zel::modes::createMode("last_one_standing", std::make_shared<zel::SeededRandomSource>(2));
  zel::modes::EntryIds entries = {"A", "B", "C", "D", "E"};
  zel::modes::DrawRounds rounds = {toModeRound(roundOf("A-C B-D E"))};
  // Without a stored round there is nothing to draw ahead of, and with open matches the lives are
  // not settled, so both calls give no value.
  EXPECT_FALSE(mode->preDrawMatches(entries, {}, {}, "single", zel::Json::object()));
  EXPECT_FALSE(mode->preDrawMatches(entries, rounds, {{0, std::nullopt, std::nullopt}}, "single", zel::Json::object()));
  // The bye of E keeps an empty result, which doesn't hold the round open. The next round again
  // has two matches and a bye.
  auto next = mode->preDrawMatches(entries, rounds, {{0, 1, std::nullopt}}, "single", zel::Json::object());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->roundIndex, 1);
  EXPECT_EQ(next->matches.size(), 3u);
}

}  // namespace partner_draw_test
