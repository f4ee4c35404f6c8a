/*
 * Converts a stored legacy cup and checks the resulting export part by part: top level, entries,
 * discipline, stages, groups, standings, rounds, matches and courts. Variants start from a freshly
 * loaded copy of the same file, change the one or two fields in question and convert again, so
 * expected values depend on both the file and the change. Records are also checked for a hash that
 * fits their content. The last test covers refused input, where the exact error text counts.
 */
#include "io/legacy_converter.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/record.hpp"
#include "core/record_hasher.hpp"
#include "util/errors.hpp"
#include "util/js_json.hpp"

namespace zel {

Json loadLegacyCup();

// A missing file is not reported as such: the text stays empty and parsing it throws, which fails
// the calling test.
Json loadLegacyCup() {
  std::ifstream in(std::string(ZEL_TEST_DATA_DIR) + "/io/legacy_cup.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

namespace {

// Returns the message of an EngineError. The fixed text for success makes input that was wrongly
// accepted show up in the comparison; other exceptions pass through.
std::string convertError(const Json& legacy) {
  try {
    LegacyExportConverter::convert(legacy);
  } catch (const EngineError& e) {
    return e.what();
  }
  return "(no error)";
}

// The record already carries its hash when it is hashed again, so hashObject must give the same
// value with and without that field. The ASSERT leaves only this helper, and the calling test goes
// on.
void expectHashed(const Json& record) {
  ASSERT_TRUE(record.contains("hash"));
  EXPECT_EQ(record["hash"], RecordHasher::hashObject(record));
}

TEST(LegacyExportConverter, TopLevelAndOverride) {
  // The second argument is laid over the converted export, so the state becomes finished; the last
  // line of this test shows the converted value, running, without it.
  Json e = LegacyExportConverter::convert(loadLegacyCup(), Json{{"state", "finished"}});
  EXPECT_EQ(e["_id"], "legacy-cup-2019");
  EXPECT_EQ(e["name"], "Autumn Open 2019");
  EXPECT_EQ(e["sport"], "table_soccer");
  EXPECT_EQ(e["entryFee"], false);
  EXPECT_EQ(e["state"], "finished");
  EXPECT_EQ(e["version"], 7);
  EXPECT_EQ(e["adminIds"], Json::array());
  EXPECT_EQ(e["reannouncements"], Json::array());
  EXPECT_EQ(e["options"]["matchAnnouncement"], "automatic");
  expectHashed(e["options"]);
  EXPECT_EQ(LegacyExportConverter::convert(loadLegacyCup())["state"], "running");
}

TEST(LegacyExportConverter, EntriesFromParticipants) {
  Json e = LegacyExportConverter::convert(loadLegacyCup());
  ASSERT_EQ(e["entries"].size(), 4u);
  const Json& ann = e["entries"][0];
  EXPECT_EQ(ann["_id"], "ann");
  EXPECT_EQ(ann["name"], Json::array({"Ann Lee Parker"}));
  EXPECT_EQ(ann["type"], "player_name");
  EXPECT_FALSE(ann.contains("players"));
  EXPECT_EQ(e["entries"][2]["paused"], true);  // deactivated participant
  for (const auto& entry : e["entries"]) expectHashed(entry);

  // A participant with players is a team, its players come first.
  Json legacy = loadLegacyCup();
  // One participant with two players becomes three entries, x, y and the team t1, in that order,
  // so the players exist before the team that refers to them.
  legacy["nameType"] = "byp";
  legacy["qualifying"][0]["participants"] = Json::parse(R"([{"_id":"t1","name":"Team","players":[
    {"_id":"x","name":"Xena"},{"_id":"y","name":"Yuri","deactivated":true}]}])");
  Json teams = LegacyExportConverter::convert(legacy)["entries"];
  ASSERT_EQ(teams.size(), 3u);
  EXPECT_EQ(teams[0]["_id"], "x");
  EXPECT_EQ(teams[1]["paused"], true);
  EXPECT_EQ(teams[2]["type"], "team");
  // The team's name is built from its players' names, and its own name, Team, is not used.
  EXPECT_EQ(teams[2]["name"], Json::parse(R"(["Xena","Yuri"])"));
  EXPECT_EQ(teams[2]["players"], Json::parse(R"(["x","y"])"));
}

TEST(LegacyExportConverter, DisciplineAndStages) {
  Json e = LegacyExportConverter::convert(loadLegacyCup());
  ASSERT_EQ(e["disciplines"].size(), 1u);
  const Json& d = e["disciplines"][0];
  // Disciplines and stages get ids made from the tournament's id and a counter, while groups and
  // rounds keep the ids of the legacy file.
  EXPECT_EQ(d["_id"], "legacy-cup-2019_d1");
  EXPECT_EQ(d["name"], "Discipline 1");
  EXPECT_EQ(d["shortName"], "D1");
  EXPECT_EQ(d["entryType"], "single");
  EXPECT_EQ(d["finished"], false);
  EXPECT_EQ(d["entryIds"], Json::parse(R"(["ann","bob","cat","dan"])"));
  ASSERT_EQ(d["stages"].size(), 2u);
  const Json& q = d["stages"][0];
  EXPECT_EQ(q["_id"], "legacy-cup-2019_s1");
  EXPECT_EQ(q["name"], "Qualifying");
  EXPECT_EQ(q["state"], "finished");
  EXPECT_EQ(q["tournamentMode"], "swiss");
  EXPECT_EQ(q["options"]["pointsForWin"], 2);
  EXPECT_EQ(q["options"]["courtsPerMatch"], 1);
  EXPECT_EQ(q["options"]["pairingStyle"], "monrad");
  EXPECT_EQ(
      q["options"]["matchConfigurations"],
      Json::parse(R"([{"name":"Match","numPoints":7,"draw":false,"numSets":1,"quickEntry":true,"twoAhead":false}])"));
  const Json& g = q["groups"][0];
  EXPECT_EQ(g["_id"], "q-group-1");
  EXPECT_EQ(g["order"], 0);
  EXPECT_EQ(g["state"], "finished");
  // place and name are not mapped; points has no renderer: "int".
  Json columns = g["standingsConfig"]["columns"];
  // This works on a copy: each hash is checked and then taken out so that the rest can be compared
  // as text. The group itself must stay whole, as its own hash is checked at the end.
  for (auto& c : columns) {
    expectHashed(c);
    c.erase("hash");
  }
  // Comparing the written text also pins the order of the fields, which a comparison of JSON
  // values may not.
  EXPECT_EQ(jsonStringify(columns), R"([{"_id":"points","sort":true,"visible":true,"renderer":"int"},)"
                                    R"({"_id":"bh1","sort":true,"visible":true,"renderer":"int"},)"
                                    R"({"_id":"matches","sort":false,"visible":false,"renderer":"int"}])");
  EXPECT_EQ(g["standingsConfig"]["hideRemoved"], true);
  const Json& row = g["standings"][0];
  EXPECT_EQ(row["_id"], "q-group-1_dan");
  EXPECT_EQ(row["matchesDiff"], 1);
  EXPECT_EQ(row["result"], 1);
  EXPECT_EQ(row["rank"], 1);
  EXPECT_EQ(row["prelimResult"], -1);
  EXPECT_EQ(row["hasCorrectedValue"], false);

  const Json& ko = d["stages"][1];
  EXPECT_EQ(ko["_id"], "legacy-cup-2019_s2");
  // The tree is still running while the qualifying is finished, which is why the discipline above
  // counts as not finished.
  EXPECT_EQ(ko["state"], "running");
  EXPECT_EQ(ko["tournamentMode"], "elimination");
  EXPECT_EQ(ko["options"]["eliminationThirdPlace"], true);  // the tree's thirdPlace
  const Json& tree = ko["groups"][0];
  EXPECT_EQ(tree["state"], "running");
  EXPECT_EQ(tree["standingsConfig"]["columns"][0]["_id"], "result");
  // The third-place level comes before the final, named THIRD_PLACE.
  ASSERT_EQ(tree["rounds"].size(), 3u);
  EXPECT_EQ(tree["rounds"][0]["_id"], "ko-semi");
  EXPECT_EQ(tree["rounds"][1]["_id"], "ko-third");
  EXPECT_EQ(tree["rounds"][1]["name"], "THIRD_PLACE");
  EXPECT_EQ(tree["rounds"][1]["index"], 1);
  EXPECT_EQ(tree["rounds"][2]["_id"], "ko-final");
  for (const auto* r : {&d, &q, &g, &ko, &tree, &row}) expectHashed(*r);
}

TEST(LegacyExportConverter, Matches) {
  Json e = LegacyExportConverter::convert(loadLegacyCup());
  const Json& rounds = e["disciplines"][0]["stages"][0]["groups"][0]["rounds"];
  const Json& m1 = rounds[0]["matches"][0];
  EXPECT_EQ(m1["state"], "played");
  EXPECT_EQ(m1["entries"], Json::parse(R"(["ann","bob"])"));
  EXPECT_EQ(m1["points"], Json::parse("[2,0]"));
  EXPECT_EQ(m1["startTime"], "2019-10-12T08:00:00.000Z");
  EXPECT_EQ(m1["endTime"], "2019-10-12T08:12:00.000Z");
  EXPECT_EQ(m1["winner"], 0);
  EXPECT_EQ(m1["draw"], false);
  EXPECT_EQ(m1["encounters"], Json::parse("[[[7,4]]]"));
  EXPECT_EQ(m1["confirmations"], Json::parse(R"([["ann","bob"]])"));
  EXPECT_EQ(m1["adminConfirmation"], true);
  expectHashed(m1);
  const Json& m2 = rounds[0]["matches"][1];
  EXPECT_EQ(m2["draw"], true);
  // A draw has no winner field at all, so a reader must test for the field and not for a special
  // value.
  EXPECT_FALSE(m2.contains("winner"));
  EXPECT_EQ(m2["confirmations"], Json::parse(R"([["dan"]])"));
  EXPECT_EQ(rounds[1]["matches"][0]["winner"], 1);
  const Json& bye = rounds[1]["matches"][1];
  EXPECT_EQ(bye["state"], "bye");
  EXPECT_EQ(bye["winner"], 0);
  // A bye has a winner but no result, so these fields are left out and not written as empty lists.
  for (const char* k : {"points", "encounters", "confirmations"}) EXPECT_FALSE(bye.contains(k)) << k;
  // entries keeps both sides in place and marks the free one with null, whereas entryIds lists
  // only real ids. Positions can therefore be taken from entries but not from entryIds.
  EXPECT_EQ(bye["entries"], Json::parse(R"(["bob",null])"));
  EXPECT_EQ(bye["entryIds"], Json::parse(R"(["bob"])"));
}

TEST(LegacyExportConverter, MatchStates) {
  struct Case {
    const char* match;
    const char* state;
  };
  // Several facts can hold at once, and the cases fix which one wins. A valid match with one side
  // missing is a bye, but without valid it is incomplete; skipped beats valid; a table makes a
  // deactivated match running, and without a table it is paused.
  const Case cases[] = {
      {R"({"_id":"m","team1":{"_id":"a"},"team2":{"_id":"b"},"team2bye":true})", "bye"},
      {R"({"_id":"m","team1":{"_id":"a"},"valid":true})", "bye"},
      {R"({"_id":"m","team1":{"_id":"a"},"team2":{"_id":"b"},"skipped":true,"valid":true})", "skipped"},
      {R"({"_id":"m","team1":{"_id":"a"},"team2":{"_id":"b"},"valid":true,"result":[1,0]})", "played"},
      {R"({"_id":"m","team1":{"_id":"a"},"team2":{"_id":"b"},"tables":[{"_id":"t"}],"deactivated":true})", "running"},
      {R"({"_id":"m","team1":{"_id":"a"},"team2":{"_id":"b"},"deactivated":true})", "paused"},
      {R"({"_id":"m","team2":{"_id":"b"}})", "incomplete"},
      {R"({"_id":"m","team1":{"_id":"a"},"team2":{"_id":"b"}})", "open"},
  };
  for (const auto& c : cases) {
    Json legacy = loadLegacyCup();
    // The one match replaces all rounds of the first qualifying group, so the result is always
    // found at the first position.
    legacy["qualifying"][0]["rounds"] =
        Json::array({Json{{"_id", "r"}, {"matches", Json::array({Json::parse(c.match)})}}});
    Json e = LegacyExportConverter::convert(legacy);
    EXPECT_EQ(e["disciplines"][0]["stages"][0]["groups"][0]["rounds"][0]["matches"][0]["state"], c.state) << c.match;
  }
}

TEST(LegacyExportConverter, MonsterDypSidesAreThePlayers) {
  Json legacy = loadLegacyCup();
  legacy["nameType"] = "monster_dyp";
  legacy["mode"] = "jobkickoff";
  legacy["qualifying"][0]["rounds"] = Json::parse(R"([{"_id":"r","matches":[{"_id":"m",
    "team1":{"_id":"t1","players":[{"_id":"ann"},{"_id":"bob"}]},"team2":{"_id":"cat"},"valid":true,"result":[1,0]}]}])");
  Json e = LegacyExportConverter::convert(legacy);
  const Json& stage = e["disciplines"][0]["stages"][0];
  EXPECT_EQ(stage["tournamentMode"], "monster_dyp");
  // The elimination stage changes as well: with these settings it is lord_have_mercy, where the
  // unchanged file gives elimination.
  EXPECT_EQ(e["disciplines"][0]["stages"][1]["tournamentMode"], "lord_have_mercy");
  const Json& m = stage["groups"][0]["rounds"][0]["matches"][0];
  // Team t1 is dissolved into its players. entries keeps the sides apart, with ann and bob nested
  // in the first, while entryIds is one flat list. cat has no players and stays a plain id.
  EXPECT_EQ(m["entries"], Json::parse(R"([["ann","bob"],"cat"])"));
  EXPECT_EQ(m["entryIds"], Json::parse(R"(["ann","bob","cat"])"));
}

TEST(LegacyExportConverter, ModesAndNameTypes) {
  // Several legacy modes may share one new mode, such as swiss and dutch_system, so the mapping
  // cannot be turned round from the mode alone.
  const std::pair<const char*, const char*> modes[] = {
      {"swiss", "swiss"},
      {"dutch_system", "swiss"},
      {"monster_dyp", "monster_dyp"},
      {"jobkickoff", "monster_dyp"},
      {"last_man_standing", "last_one_standing"},
      {"round_robin", "round_robin"},
      {"whist", "whist"},
      {"snake_draw", "snake_draw"},
      {"double_elimination", "double_elimination"},
  };
  for (const auto& [from, to] : modes) {
    Json legacy = loadLegacyCup();
    legacy["mode"] = from;
    Json stage = LegacyExportConverter::convert(legacy)["disciplines"][0]["stages"][0];
    EXPECT_EQ(stage["tournamentMode"], to) << from;
    // The pairing style keeps dutch_system apart from swiss. The other modes get monrad, even
    // those that are not swiss.
    EXPECT_EQ(stage["options"]["pairingStyle"], std::string(from) == "dutch_system" ? "dutch" : "monrad");
  }
  const std::pair<const char*, const char*> types[] = {
      {"single", "single"}, {"team", "team_name"}, {"dyp", "dyp"}, {"byp", "byp"}, {"monster_dyp", "monster_dyp"}};
  for (const auto& [from, to] : types) {
    Json legacy = loadLegacyCup();
    legacy["nameType"] = from;
    // Without participants there are no entries to convert, so only the mapping of the name type
    // is tested.
    legacy["qualifying"][0]["participants"] = Json::array();
    EXPECT_EQ(LegacyExportConverter::convert(legacy)["disciplines"][0]["entryType"], to) << from;
  }
}

TEST(LegacyExportConverter, DoubleTreePlayOrder) {
  Json legacy = loadLegacyCup();
  // leftLevels is listed from last to first, L3 down to L0, while levels runs forwards. The
  // converter has to reverse the one and interleave both: L0 follows W0, L1 and L2 follow W1, L3
  // follows W2, and W3 comes last.
  legacy["eliminations"] = Json::parse(R"([{"_id":"dt","double":true,"finished":true,
    "levels":[{"_id":"W0"},{"_id":"W1"},{"_id":"W2"},{"_id":"W3"}],
    "leftLevels":[{"_id":"L3"},{"_id":"L2"},{"_id":"L1"},{"_id":"L0"}]}])");
  Json e = LegacyExportConverter::convert(legacy);
  const Json& stage = e["disciplines"][0]["stages"][1];
  EXPECT_EQ(stage["tournamentMode"], "double_elimination");
  EXPECT_EQ(stage["state"], "finished");
  // The qualifying is already finished in the file, so a finished tree completes the whole
  // discipline.
  EXPECT_EQ(e["disciplines"][0]["finished"], true);
  std::string order;
  for (const auto& r : stage["groups"][0]["rounds"]) order += r["_id"].get<std::string>() + " ";
  EXPECT_EQ(order, "W0 L0 W1 L1 L2 W2 L3 W3 ");
}

TEST(LegacyExportConverter, CourtsFromTables) {
  Json e = LegacyExportConverter::convert(loadLegacyCup());
  ASSERT_EQ(e["courts"].size(), 2u);
  // The name A is not a number, so the court takes its number from its place in the list, counted
  // from 1. The changed copy below shows that a numeric name wins: a first table named 7 gets
  // number 7, not 1.
  EXPECT_EQ(e["courts"][0]["number"], 1);
  EXPECT_EQ(e["courts"][1]["number"], 2);
  EXPECT_EQ(e["courts"][0]["name"], "A");
  EXPECT_EQ(e["courts"][0]["active"], true);
  EXPECT_EQ(e["courts"][1]["active"], false);
  EXPECT_EQ(e["courts"][0]["currentStageId"], "legacy-cup-2019_s2");
  EXPECT_EQ(e["courts"][0]["currentGroupId"], "ko-tree-1");
  EXPECT_EQ(e["courts"][0]["currentMatchId"], "ko-m4");
  // A court without a running match has no such field, rather than null.
  EXPECT_FALSE(e["courts"][1].contains("currentMatchId"));
  Json legacy = loadLegacyCup();
  legacy["options"]["tables"][0]["name"] = "7";
  EXPECT_EQ(LegacyExportConverter::convert(legacy)["courts"][0]["number"], 7);
}

TEST(LegacyExportConverter, RefusesWhatItCannotRead) {
  struct Case {
    const char* patch;  // laid over the fixture's top level
    const char* error;
  };
  const Case cases[] = {
      {R"({"nameType":"quad"})", "Unknown name type: quad"},
      {R"({"nameType":"pre-registration-no-partner"})", "Pre-registration no partner is not supported"},
      {R"({"mode":"ladder"})", "Unknown mode: ladder"},
      {R"({"mode":null})", "Unknown mode: null"},
      {R"({"qualifying":{}})", "Invalid legacy export: qualifying must be a list"},
      {R"({"eliminations":null})", "Invalid legacy export: eliminations must be a list"},
      {R"({"_id":5})", "Invalid legacy export: the export has no _id"},
      {R"({"options":[]})", "Invalid legacy export: export.options must be an object"},
      {R"({"eliminations":[3]})", "Invalid legacy export: elimination tree 0 must be an object"},
  };
  for (const auto& c : cases) {
    Json legacy = loadLegacyCup();
    // The patch replaces whole top-level fields. Faults deeper in the file are set by hand further
    // down, each in a copy loaded anew, so that an earlier fault does not raise its error first.
    mergeInto(legacy, Json::parse(c.patch));
    EXPECT_EQ(convertError(legacy), c.error) << c.patch;
  }
  Json legacy = loadLegacyCup();
  legacy["options"]["tableConfig"][2]["renderer"] = "stars";
  EXPECT_EQ(convertError(legacy), "Unknown renderer: stars");
  legacy = loadLegacyCup();
  legacy["qualifying"][0]["rounds"][0]["matches"][0]["result"] = "2:0";
  // Errors inside a list name the record by its id, here q-m1, so that the place can be found in a
  // large export.
  EXPECT_EQ(convertError(legacy), "Invalid legacy export: match q-m1 result must be two numbers");
  legacy = loadLegacyCup();
  legacy["qualifying"][0]["rounds"][0]["matches"][0]["timeStart"] = "yesterday";
  EXPECT_EQ(convertError(legacy), "Invalid legacy export: match q-m1 timeStart has an invalid time: yesterday");
  legacy = loadLegacyCup();
  legacy["qualifying"][0]["participants"][0]["players"] = 3;
  EXPECT_EQ(convertError(legacy), "Invalid legacy export: participant ann.players must be a list");
  // The outermost value is checked too, so a list is refused with an EngineError before its fields
  // are read.
  EXPECT_EQ(convertError(Json::array()), "Invalid legacy export: the export must be an object");
}

}  // namespace
}  // namespace zel
