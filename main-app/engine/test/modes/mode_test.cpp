/*
 * Checks tournament modes from their flag table up to the behaviour they inherit. Mode ids lead to
 * a config, a stage kind and, through a factory, a mode object; some of these lookups are repeated
 * through the bridge registry, which takes and returns JSON. A bare subclass exercises the base
 * class defaults, with its id deciding which flags apply. The remaining tests cover how a late
 * check-in answer is merged into stored rounds, how draws convert to and from JSON, and how group
 * settings override those of the stage.
 */
#include "modes/mode.hpp"

#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace mode_test {

using namespace zel;
using namespace zel::modes;

namespace {

// A bare mode to exercise the base behaviour under any id.
class BareMode : public TournamentMode {
 public:
  // The id is passed straight to the base class, so the same class can behave as a swiss or a
  // monster_dyp mode depending on the flags looked up for it.
  explicit BareMode(const std::string& id) : TournamentMode(id) {}
  // Both drawing methods return no rounds, which keeps pairing logic out of the tests of inherited
  // behaviour.
  DrawRounds initializeFromSeed(const Seed&, const Json&) override { return {}; }
  DrawRounds newRound(const EntryIds&, const DrawRounds&, const WinnerMatrix&, const Json&, const std::string&,
                      const EntryMetaMap&) override {
    return {};
  }
};

// Catches EngineError alone; another exception type ends the test as a failure instead of being
// turned into text.
std::string errorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const EngineError& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(ModeConfigTable, FlagsPerMode) {
  // The flags of every mode, as the JSON the pages read (absent = false).
  struct Case {
    const char* mode;
    const char* json;
  };
  // Shared by the rows that start with {S, where it takes the place of the S; rows with a
  // different list of entry types spell it out.
  const std::string std4 = R"("supportedEntryTypes":["single","team_name","byp","dyp"])";
  const Case cases[] = {
      {"direct_playoffs",
       R"({S,"fixedRoundLength":true,"elimination":true,"seedOnGroupStart":true,"autoManagedRounds":true})"},
      {"double_elimination",
       R"({S,"fixedRoundLength":true,"elimination":true,"seedOnGroupStart":true,"autoManagedRounds":true})"},
      {"elimination",
       R"({S,"fixedRoundLength":true,"elimination":true,"extraThirdPlaceMatch":true,"seedOnGroupStart":true,"autoManagedRounds":true})"},
      {"lord_have_mercy",
       R"({S,"fixedRoundLength":true,"elimination":true,"extraThirdPlaceMatch":true,"seedOnGroupStart":true,"autoManagedRounds":true,"transientTeams":true})"},
      {"round_robin", R"({S,"drawAllowed":true,"groupsSupported":true})"},
      {"rounds",
       R"({S,"drawAllowed":true,"removeLastRoundAllowed":true,"groupsSupported":true,"supportsByeRating":true,"supportsRandomizeEntries":true,"requiresSeedingOrder":true,"reverseRoundOrder":true})"},
      {"last_one_standing",
       R"({"supportedEntryTypes":["single","team_name","byp","dyp","monster_dyp"],"removeLastRoundAllowed":true,"autoManagedRounds":true,"supportsRandomizeEntries":true,"reverseRoundOrder":true,"supportsLateCheckIn":true,"supportsPreDraw":true})"},
      {"monster_dyp",
       R"({"supportedEntryTypes":["monster_dyp"],"drawAllowed":true,"removeLastRoundAllowed":true,"supportsRandomizeEntries":true,"reverseRoundOrder":true,"supportsLateCheckIn":true,"supportsPreDraw":true,"userDefinedPreDraw":true,"supportsDynamicEntryCount":true})"},
      {"poules",
       R"({S,"fixedRoundLength":true,"groupsSupported":true,"seedOnGroupStart":true,"autoManagedRounds":true,"requiresSeedingOrder":true,"pouleBracket":true})"},
      {"snake_draw",
       R"({S,"drawAllowed":true,"supportsByeRating":true,"supportsRandomizeEntries":true,"bucketCategories":[{"categoryId":"snake_draw_bucket","buckets":[{"bucketId":"sdb_1"},{"bucketId":"sdb_2"}]}]})"},
      {"swiss",
       R"({S,"drawAllowed":true,"removeLastRoundAllowed":true,"supportsByeRating":true,"supportsRandomizeEntries":true,"reverseRoundOrder":true,"supportsLateCheckIn":true,"supportsPreDraw":true,"userDefinedPreDraw":true,"supportsPairingStyle":true})"},
      {"whist", R"({"supportedEntryTypes":["monster_dyp"],"drawAllowed":true,"supportsRandomizeEntries":true})"},
  };
  // Twelve is also the number of rows above. A newly registered mode breaks this line, a reminder
  // to add its row as well as raise the count.
  ASSERT_EQ(modeIds().size(), 12u);
  for (const auto& c : cases) {
    std::string text = c.json;
    auto pos = text.find("{S");
    // Replaces two characters, the brace and the S, so the brace has to be put back:
    // {S,"drawAllowed":true} becomes an object with the entry types first. Rows without the marker
    // are parsed as they stand.
    if (pos != std::string::npos) text.replace(pos, 2, "{" + std4);
    // Whole objects are compared, so an unexpected flag fails as surely as a missing one, and a
    // flag written out as false would fail too.
    EXPECT_EQ(lookupModeConfig(c.mode).toJson(), Json::parse(text)) << c.mode;
  }
}

TEST(ModeRegistry, StageKindAndElimination) {
  EXPECT_EQ(stageKindOfMode("double_elimination"), "elimination");
  // Poules are a stage kind of their own, neither elimination nor qualifying, which is why the
  // elimination check below is false for them.
  EXPECT_EQ(stageKindOfMode("poules"), "poules");
  EXPECT_EQ(stageKindOfMode("swiss"), "qualifying");
  EXPECT_TRUE(isEliminationMode(std::string("lord_have_mercy")));
  EXPECT_FALSE(isEliminationMode(std::string("poules")));
  // A stage without a mode counts as not being an elimination stage; it isn't an error, unlike an
  // unknown id.
  EXPECT_FALSE(isEliminationMode(std::nullopt));
}

TEST(ModeRegistry, UnknownModeErrors) {
  EXPECT_EQ(errorText([] { lookupModeConfig("knockout"); }), "Unknown mode knockout");
  EXPECT_EQ(errorText([] { createMode("knockout"); }), "Unknown mode knockout");
  EXPECT_EQ(errorText([] { stageKindOfMode(""); }), "Unknown mode ");
  EXPECT_THROW(registerModeFactory("knockout", nullptr), std::logic_error);
}

TEST(ModeRegistry, BridgeCommands) {
  // The registry is shared by the whole process, so the modes commands must already be registered
  // when this test runs.
  auto& registry = bridge::Registry::instance();
  EXPECT_EQ(registry.call("modes.stageKindOfMode", {{"modeId", "elimination"}}), "elimination");
  // Leaving out modeId has the same meaning as passing no mode in C++: the answer is false and the
  // call doesn't throw.
  EXPECT_EQ(registry.call("modes.isEliminationMode", Json::object()), false);
  EXPECT_EQ(registry.call("modes.lookupModeConfig", {{"modeId", "whist"}}).at("supportedEntryTypes"),
            Json::array({"monster_dyp"}));
  EXPECT_EQ(registry.call("modes.modeIds", Json::object()).size(), 12u);
}

TEST(TournamentModeBase, CheckInNeedsThreeOrFourForMonsterDyp) {
  BareMode mode("swiss");
  // The minimum follows the entry type passed in, not the mode's id: this swiss mode asks for four
  // players with monster_dyp and three with single.
  EXPECT_FALSE(mode.isCheckInValid("monster_dyp", {"a", "b", "c"}));
  EXPECT_TRUE(mode.isCheckInValid("monster_dyp", {"a", "b", "c", "d"}));
  EXPECT_TRUE(mode.isCheckInValid("single", {"a", "b", "c"}));
  EXPECT_FALSE(mode.isCheckInValid("single", {"a", "b"}));
}

TEST(TournamentModeBase, FilterStandingsDropsPausedOnlyWithDynamicEntryCount) {
  Json rows = Json::parse(R"([{"entryId":"a"},{"entryId":"b","paused":true},{"entryId":"c","paused":false}])");
  // Only b is dropped. A row with paused set to false is treated like one without the field, so a
  // and c remain.
  EXPECT_EQ(BareMode("monster_dyp").filterStandings(rows).size(), 2u);
  // The swiss flags have no supportsDynamicEntryCount, so the paused row stays in the standings.
  EXPECT_EQ(BareMode("swiss").filterStandings(rows).size(), 3u);
}

TEST(TournamentModeBase, DefaultsNameNothingAndKeepStoredRoundsOnLateCheckIn) {
  BareMode mode("rounds");
  // An empty optional is the inherited answer for the name, the partial round and the pre-draw,
  // and it differs from an empty string, index 0 or an empty list.
  EXPECT_FALSE(mode.generateRoundName(0, 3).has_value());
  EXPECT_FALSE(mode.partialRoundIndex({"a"}, {}).has_value());
  EXPECT_FALSE(mode.preDrawMatches({"a"}, {}, {}, "single", Json::object()).has_value());
  EXPECT_EQ(mode.createLateCheckInMeta(Json::array(), Json::object()), Json::object());
  EXPECT_FALSE(mode.lateCheckInEnabled({"a"}, {}, Json::object()));
  DrawRounds stored = {{{"a", "b"}, {"c"}}};
  // The inherited late check-in ignores the newcomer d and hands the stored rounds back unchanged;
  // a mode that wants to place late entries has to override it.
  EXPECT_EQ(mode.lateCheckIn({"a", "b", "c"}, stored, {"d"}, Json::object(), {{1, std::nullopt}}), stored);
}

TEST(LayOverStoredRounds, NeverDropsStoredMatches) {
  DrawRounds stored = {{{"a", "b"}, {"c", "d"}}, {{"a", "c"}, {"b", "d"}}};
  // An empty answer keeps everything.
  EXPECT_EQ(layOverStoredRounds(stored, {}), stored);
  // A partial answer replaces what it names and keeps the rest.
  DrawRounds partial = {{{"a", "b"}, {"c", "e"}}};
  // The merge goes by position: round 0, match 1 changes from c-d to c-e, while round 1, which the
  // answer doesn't reach, is kept.
  DrawRounds expected = {{{"a", "b"}, {"c", "e"}}, {{"a", "c"}, {"b", "d"}}};
  EXPECT_EQ(layOverStoredRounds(stored, partial), expected);
  // Added matches and rounds stay.
  DrawRounds longer = {{{"a", "b"}, {"c", "d"}, {"e"}}, {{"a", "c"}, {"b", "d"}}, {{"e", "a"}}};
  // Positions beyond the stored ones are taken from the answer: the extra match with e in round 0
  // and the whole third round.
  EXPECT_EQ(layOverStoredRounds(stored, longer), longer);
}

TEST(TournamentModeBase, LateCheckInOverStoredKeepsPlayedMatches) {
  // A mode that only answers the round it changed.
  class PartialAnswer : public BareMode {
   public:
    PartialAnswer() : BareMode("swiss") {}
    DrawRounds lateCheckIn(const EntryIds&, const DrawRounds&, const EntryIds&, const Json&,
                           const WinnerMatrix&) override {
      // The empty first round is a placeholder that puts c-e at round index 1; without it the
      // match would land on a-b in round 0.
      return {{}, {{"c", "e"}}};
    }
  };
  PartialAnswer mode;
  DrawRounds stored = {{{"a", "b"}, {"c", "d"}}, {{"a", "c"}, {"b", "d"}}};
  // Round 0 is untouched because its answer was empty. In round 1 the first match becomes c-e, and
  // b-d survives because the answer has no second match.
  DrawRounds expected = {{{"a", "b"}, {"c", "d"}}, {{"c", "e"}, {"b", "d"}}};
  // Called on the base class method, which reaches the override above through virtual dispatch and
  // then lays its answer over the stored rounds.
  EXPECT_EQ(mode.lateCheckInOverStored({"a", "b", "c", "d"}, stored, {"e"}, Json::object(), {{0, 1}, {}}), expected);
}

TEST(DrawJson, RoundTripsAllSideKinds) {
  // The nesting is rounds, matches, sides. A string is an entry, an array holds player slots where
  // null is an open slot, and null in place of a side is an empty side.
  Json rounds = Json::parse(R"([[["a","b"],["c"]],[[["p1",null],null],[]]])");
  DrawRounds parsed = roundsFromJson(rounds);
  EXPECT_TRUE(parsed[0][0][0].isEntry());
  EXPECT_TRUE(parsed[1][0][0].isPlayers());
  EXPECT_TRUE(parsed[1][0][1].isEmpty());
  // A match without sides is different from a match with an empty side, and both forms must
  // survive the round trip.
  EXPECT_TRUE(parsed[1][1].empty());
  EXPECT_EQ(toJson(parsed), rounds);
  // Null, 0 and -1 are three distinct values here, so none of them may be folded into another
  // during conversion.
  Json winners = Json::parse(R"([[0,-1,null],[1]])");
  EXPECT_EQ(toJson(winnersFromJson(winners)), winners);
  EXPECT_EQ(errorText([] { roundsFromJson(Json::parse(R"([[[1]]])")); }), "Invalid side: 1");
}

TEST(DistinctEntriesOfRounds, TeamsAndFlattening) {
  std::vector<MatchSides> seed = {{Side("a"), Side(PlayerSlots{std::string("p2"), std::string("p1")})},
                                  {Side("a"), Side(PlayerSlots{std::string("p3"), std::nullopt})},
                                  {Side()}};
  // Repeats are dropped and first appearance sets the order. Player names are sorted within a
  // team, so p2 and p1 give p1_p2; the open slot beside p3 leaves no trace in its id, and the
  // empty side adds nothing.
  EXPECT_EQ(distinctEntriesOfRounds(seed), (EntryIds{"a", "p1_p2", "p3"}));
  // With the flag set, teams are broken up into players in slot order, so p2 now comes before p1.
  EXPECT_EQ(distinctEntriesOfRounds(seed, true), (EntryIds{"a", "p2", "p1", "p3"}));
}

TEST(ModeRegistry, GroupModeAndOptions) {
  Json stage = Json::parse(R"({"tournamentMode":"swiss","options":{"pointsForWin":2,"byeRating":false}})");
  // A group with its own mode is drawn by it even when the stage names another.
  EXPECT_EQ(modeIdOfGroup(Json::parse(R"({"tournamentMode":"poules"})"), stage), "poules");
  EXPECT_EQ(modeIdOfGroup(Json::parse(R"({"name":"A"})"), stage), "swiss");
  // Merged key by key with the group winning: byeRating flips to true, pointsForWin is inherited
  // and numRoundsPlanned is added.
  EXPECT_EQ(effectiveOptions(stage.at("options"), Json::parse(R"({"byeRating":true,"numRoundsPlanned":5})")),
            Json::parse(R"({"pointsForWin":2,"byeRating":true,"numRoundsPlanned":5})"));
  // Null group options mean no overrides, so the stage options come back as they are.
  EXPECT_EQ(effectiveOptions(stage.at("options"), nullptr), stage.at("options"));
}

TEST(ModeRegistry, InjectedRandomSourceReachesTheMode) {
  auto source = std::make_shared<SeededRandomSource>(3);
  auto mode = createMode("rounds", source);
  // Compares addresses, not drawn values: the mode must use the very object it was given, so that
  // its draws advance the caller's source.
  EXPECT_EQ(&mode->random(), source.get());
  // Without one the mode draws from its own unseeded source.
  auto unseeded = createMode("rounds");
  EXPECT_NE(&unseeded->random(), source.get());
}

}  // namespace mode_test
