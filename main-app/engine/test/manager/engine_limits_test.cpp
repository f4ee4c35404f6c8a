// Counts from outside are bounded before the engine loops or allocates over
// them: refused at once with a named error, nothing written, and the
// tournament goes on.
#include <gtest/gtest.h>

#include <vector>

#include "bridge/registry.hpp"
#include "bridge/store.hpp"
#include "io/legacy_converter.hpp"
#include "standings/standings_store.hpp"
#include "tournament_manager_fixture.hpp"
#include "util/limits.hpp"

namespace zel {
// Declared by hand because the function is defined in another test's source file. Both must be
// linked into the same test program, and the signature here must match the definition.
Json loadLegacyCup();  // test/io/legacy_converter_test.cpp
}

using namespace zel;
using namespace zel::test;

namespace {

// The manager's commands on the fixture's store, attached to the bridge's
// handle table.
class EngineLimitsTest : public ManagerTest {
 protected:
  // Names the attached store in each bridge command.
  int handle = 0;

  void SetUp() override {
    ManagerTest::SetUp();
    // Attaches the fixture's own store, so that whatever a command writes can be checked directly
    // through p.reader and store.
    handle = bridge::attachEngine(store, p);
  }
  // Releases the handle while the store and service it was attached to still exist; the fixture's
  // members are destroyed only after TearDown.
  void TearDown() override { bridge::dispatch("repos.destroy", Json{{"store", handle}}.dump()); }

  // Adds the store handle and tournament id to the arguments, which is why they are taken by
  // value. Arguments and answer pass through JSON text as they would for an outside caller. An
  // answer holds either "ok" with the result or "error" with name, message and details.
  Json call(const std::string& name, Json args) const {
    args["store"] = handle;
    args["tournamentId"] = "t1";
    return Json::parse(bridge::dispatch(name, args.dump()));
  }

  // One command with the error it must give. The field `what` only labels the output when a check
  // fails.
  struct Case {
    const char* what;
    std::string command;
    Json args;
    const char* name;
    std::string message;
  };

  // The ASSERT leaves this helper at the first command that was accepted, so the cases after it
  // are not run. The answer is cut to 300 characters because an accepted command could return a
  // very long one.
  void expectRefused(const std::vector<Case>& cases) const {
    for (const Case& c : cases) {
      Json answer = call(c.command, c.args);
      ASSERT_TRUE(answer.contains("error")) << c.what << ": " << answer.dump().substr(0, 300);
      EXPECT_EQ(answer["error"]["name"], c.name) << c.what;
      EXPECT_EQ(answer["error"]["message"], c.message) << c.what;
    }
  }
};

// Repeats one valid configuration, so that only the length of the list can be the reason for a
// refusal.
Json configurations(int count, Json configuration) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) list.push_back(configuration);
  return list;
}

// byeRating matters because a rated bye gets generated sets: the huge numSets would turn into work
// even if nobody entered a result.
const Json kHugeSets =
    Json{{"matchConfigurations", Json::array({Json{{"numPoints", 7}, {"numSets", 1000000000}}})}, {"byeRating", true}};

}  // namespace

// Counted values of stage options, match results, brackets and poules, by the
// operations, the helpers and the loads of other files.
TEST_F(EngineLimitsTest, CountsFromOutsideAreBounded) {
  running(7, 2);  // swiss: one rated bye per round would generate numSets sets
  const std::string match = matchId(0);
  const std::string entry = p.reader.matchById(match)["entryIds"][0].get<std::string>();
  // Full copies taken before the first command. Comparing them afterwards also reveals a changed
  // option, which a count of stages would miss.
  const Json stagesBefore = p.reader.stagesByDiscipline(d);
  const Json groupsBefore = p.reader.groupsByStage(s);

  // Each case loads its own copy, so that it contains exactly one excessive value and the expected
  // message is unambiguous.
  Json legacySets = loadLegacyCup();
  legacySets["options"]["disciplines"][0]["numSets"] = 1000000000;
  Json legacyTables = loadLegacyCup();
  // 1001 tables exceed the limit of 1000 on their own, however many the export already has.
  for (int i = 0; i < 1001; ++i)
    legacyTables["options"]["tables"].push_back(Json{{"_id", "t" + std::to_string(i)}, {"name", std::to_string(i)}});
  // Converted while still valid and changed afterwards. Otherwise the converter would refuse the
  // value and the importer's own check would not be reached.
  Json importSets = LegacyExportConverter::convert(loadLegacyCup());
  importSets["disciplines"][0]["stages"][0]["options"]["matchConfigurations"][0]["numSets"] = 1000000000;

  const char* sets = "numSets must be from 1 to 100";
  // The values go beyond their limits in different ways. 101 configurations are one too many, and
  // 2147483647 still fits an int but not the limit for poules. 4294967296 is 2^32, which would
  // become 0 if cut to 32 bits. The encounter index gives a plain "Error" because it is reported
  // as not found, not as out of range.
  expectRefused({
      {"addStage", "tournamentManager.addStage",
       Json{{"name", "Q2"}, {"mode", "swiss"}, {"options", kHugeSets}, {"disciplineIds", {d}}}, "RangeError", sets},
      {"updateOptionsForStage", "tournamentManager.updateOptionsForStage", Json{{"stageId", s}, {"options", kHugeSets}},
       "RangeError", sets},
      {"updateStage", "tournamentManager.updateStage", Json{{"stageId", s}, {"patch", {{"options", kHugeSets}}}},
       "RangeError", sets},
      {"updateStageAndGroups", "tournamentManager.updateStageAndGroups",
       Json{{"stageId", s},
            {"mode", "swiss"},
            {"options", {{"matchConfigurations", configurations(101, Json{{"numSets", 1}})}}},
            {"alsoGroups", true}},
       "RangeError", "A stage can have at most 100 match configurations"},
      {"addDisciplineWithStage", "tournamentManager.addDisciplineWithStage",
       Json{{"name", "D"},
            {"shortName", "D"},
            {"stageName", "Q"},
            {"entryType", "single"},
            {"mode", "monster_dyp"},
            {"stageOptions", {{"numPlayersPerTeam", 1e12}}}},
       "RangeError", "numPlayersPerTeam must be from 1 to 64"},
      {"updateOptionsForDiscipline", "tournamentManager.updateOptionsForDiscipline",
       Json{{"disciplineId", d}, {"options", {{"numRoundsPlanned", 1000000000}}}}, "RangeError",
       "numRoundsPlanned must be from -100000 to 100000"},
      {"addGroup", "tournamentManager.addGroup",
       Json{{"disciplineId", d},
            {"mode", "swiss"},
            {"options", {{"matchConfigurations", Json::array({Json{{"numPoints", 1e15}}})}}}},
       "RangeError", "numPoints must be from 0 to 100000"},
      {"proposeEncounterResult", "tournamentManager.proposeEncounterResult",
       Json{{"entryId", entry}, {"matchId", match}, {"encounterIndex", 1000000000}, {"sets", Json::array()}}, "Error",
       "Encounter not found: 1000000000"},
      {"buildDefaultStageOptions", "tournamentManager.buildDefaultStageOptions",
       Json{{"input", {{"numSets", 1000000000}}}}, "RangeError", sets},
      {"padEncounters", "results.padEncounters", Json{{"encounters", Json::array()}, {"options", kHugeSets}},
       "RangeError", sets},
      {"legacy numSets", "legacyExportConverter.convert", Json{{"legacyExport", legacySets}}, "RangeError", sets},
      {"legacy tables", "legacyExportConverter.convert", Json{{"legacyExport", legacyTables}}, "RangeError",
       "A tournament can have at most 1000 courts"},
      {"import numSets", "tournamentImporter.import", Json{{"export", importSets}}, "RangeError", sets},
      {"bracket size", "eliminationSeeder.createFromTable", Json{{"entries", {"a", "b", "c"}}, {"size", 1000000000}},
       "RangeError", "size must be from 0 to 131072"},
      {"poule sizes", "pouleDraw.calculatePouleSizes", Json{{"count", 2147483647}}, "RangeError",
       "count must be at most 100000"},
      {"round name", "modes.generateRoundName",
       Json{{"modeId", "elimination"}, {"roundIndex", 0}, {"numRounds", 4294967296}}, "RangeError",
       "numRounds must be from -2147483648 to 2147483647"},
  });
  // Nothing of it was written, and the tournament goes on.
  EXPECT_EQ(p.reader.stagesByDiscipline(d), stagesBefore);
  // The groups are compared too, since updateStageAndGroups was asked to change them along with
  // the stage.
  EXPECT_EQ(p.reader.groupsByStage(s), groupsBefore);
  EXPECT_FALSE(call("tournamentManager.addCourts", Json{{"count", 1}}).contains("error")) << "still usable";

  // Options that reached the store another way (written as they are): the
  // standings refuse to generate the rated bye's sets instead of looping.
  p.writer.updateGroup(groupId(), Json{{"options", kHugeSets}});
  // Calls the calculator directly, because this check must hold even when no command has looked at
  // the options first.
  try {
    standings::StandingsCalculator::recalculateGroup(p.reader, p.writer, groupId());
    ADD_FAILURE() << "no error";
  } catch (const limits::RangeError& e) {
    // Compares the characters; the two texts are stored at different addresses.
    EXPECT_STREQ(e.what(), sets);
  }
  // The statistics of a pre-drawn stage count its planned rounds: a count
  // beyond the limit is refused instead of looping over it.
  const Json plannedRounds = Json{{"preDrawMatches", true}, {"numRoundsPlanned", 1e15}};
  // The stage and its group each hold their own options, so both are given the excessive count.
  p.writer.updateStage(s, Json{{"options", plannedRounds}});
  p.writer.updateGroup(groupId(), Json{{"options", plannedRounds}});
  expectRefused({{"statistics rounds", "tournamentStatistics.update", Json::object(), "RangeError",
                  "numRoundsPlanned must be from -100000 to 100000"}});
}

// Court counts are refused at once, whatever the size; numbers beyond an int
// are refused instead of wrapping.
TEST_F(EngineLimitsTest, CourtCountsAreRefusedAtOnce) {
  // The two courts added here make the limit count for the total: 999 more would fit on their own,
  // but 2 + 999 = 1001 does not.
  checkIn(4);
  m.addCourts(2);
  flush();
  const char* courts = "A tournament can have at most 1000 courts";
  // 1099511627776 is 2^40. Its lower 32 bits are all zero, so cutting it to an int would turn it
  // into a harmless looking 0; it must be refused before that.
  expectRefused({
      {"addCourts 1e6", "tournamentManager.addCourts", Json{{"count", 1000000}}, "RangeError", courts},
      {"addCourts over the total", "tournamentManager.addCourts", Json{{"count", 999}}, "RangeError", courts},
      {"addCourts start", "tournamentManager.addCourts", Json{{"count", 1}, {"start", 1000000000}}, "RangeError",
       "start must be from 0 to 1000000"},
      {"addCourts 2^40", "tournamentManager.addCourts", Json{{"count", 1099511627776}}, "RangeError",
       "count must be from -2147483648 to 2147483647"},
      {"prepareForCheckIn 1e5", "tournamentManager.prepareForCheckIn", Json{{"numberOfCourts", 100000}}, "RangeError",
       courts},
      {"prepareForCheckIn 1e9", "tournamentManager.prepareForCheckIn", Json{{"numberOfCourts", 1000000000}},
       "RangeError", courts},
      {"ensureCourts", "tournamentManager.ensureCourts", Json{{"count", 1001}}, "RangeError", courts},
  });
  // None of the refused commands may have added some of its courts before giving up.
  EXPECT_EQ(store.courts.size(), 2u);
  // 2 + 998 = 1000 reaches the limit exactly, which is still allowed.
  EXPECT_EQ(call("tournamentManager.addCourts", Json{{"count", 998}})["ok"].size(), 998u);
  EXPECT_EQ(store.courts.size(), 1000u);
  // `requested` is the total that would result, 1000 + 1 = 1001, not the count that was passed.
  Json details = call("tournamentManager.addCourts", Json{{"count", 1}})["error"]["details"];
  EXPECT_EQ(details, (Json{{"limit", 1000}, {"requested", 1001}}));
}
