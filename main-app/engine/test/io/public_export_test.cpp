/*
 * Checks the public tournament export, the rows of played matches taken from it and the text keys
 * of round names, against the small tournament that CupFixture sets up. Each test builds its own
 * fixture, so a store write or an edited export stays inside that test. exportOf turns the
 * fixture's store into JSON, and collectHashes walks that JSON, verifying the record hashes and
 * listing them by path for the tests that count or compare them. playedMatchRows works on export
 * JSON alone, so its tests edit the export and leave the store as it is.
 */
#include "io/public_export.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "io_fixture.hpp"
#include "util/js_json.hpp"

namespace zel {
namespace {

using iotest::CupFixture;
using iotest::kTournamentId;

// Every hashed record of the export by its path, checking on the way that
// each `hash` is the digest of its record's other fields.
void collectHashes(const Json& value, const std::string& path, std::map<std::string, std::string>& out) {
  // Strings, numbers and null end the recursion, so the `hash` text itself adds nothing. A path
  // has one slot in `out`: two list elements with the same `_id` would collapse into one and lower
  // the count.
  if (value.is_object()) {
    if (value.contains("hash")) {
      // hashObject gets the record with its `hash` still inside, so this holds only while the
      // digest leaves that field out. EXPECT lets the walk go on and report further mismatches,
      // each with its path.
      EXPECT_EQ(value["hash"], RecordHasher::hashObject(value)) << path;
      out[path] = value["hash"].get<std::string>();
    }
    for (auto it = value.begin(); it != value.end(); ++it) collectHashes(it.value(), path + "/" + it.key(), out);
  } else if (value.is_array()) {
    for (std::size_t k = 0; k < value.size(); ++k) {
      // Elements are named by `_id` where that is a string, else by position, so a record keeps
      // its path when it moves within its list.
      const Json* id = field(value[k], "_id");
      collectHashes(value[k], path + "/" + (id && id->is_string() ? id->get<std::string>() : std::to_string(k)), out);
    }
  }
}

// Exports anew at each call, so a second call sees store writes made in between, while a result
// already held does not.
Json exportOf(const CupFixture& f) { return PublicTournamentExport(f.store).createExport(kTournamentId); }

TEST(PublicExport, TopLevelFieldsInOrderWithVersion21) {
  CupFixture f;
  Json e = exportOf(f);
  std::vector<std::string> keys;
  // Json keeps insertion order, so the comparison covers the order of the fields as well as their
  // presence.
  for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
  std::vector<std::string> expected = {"_id",       "code",      "sport",          "name",        "description",
                                       "startTime", "entryFee",  "options",        "state",       "ownerId",
                                       "adminIds",  "createdAt", "updatedAt",      "disciplines", "version",
                                       "courts",    "entries",   "reannouncements"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(e["version"], 21);
  EXPECT_FALSE(e.contains("entryFeeAmount"));
  // Hashes start one level below the root, so collectHashes finds no entry for the empty path.
  EXPECT_FALSE(e.contains("hash"));
  EXPECT_EQ(e["options"]["matchAnnouncement"], "automatic");
  // A SHA-1 digest has 20 bytes, written as 40 hex digits.
  EXPECT_EQ(e["options"]["hash"].get<std::string>().size(), 40u);
}

TEST(PublicExport, EveryNestedRecordCarriesTheHashOfItsOtherFields) {
  CupFixture f;
  std::map<std::string, std::string> hashes;
  collectHashes(exportOf(f), "", hashes);
  // options, discipline, stage (+options), group (+options, config, 2 columns,
  // 1 row), 3 rounds, 3 matches, 3 courts, 6 entries, 1 reannouncement.
  EXPECT_EQ(hashes.size(), 26u);
}

TEST(PublicExport, NestedShapeOfDisciplineStageGroupRoundAndMatch) {
  CupFixture f;
  Json e = exportOf(f);
  // d, s, g and m1 are references into e, so e has to stay a named local for the whole test.
  const Json& d = e["disciplines"][0];
  EXPECT_EQ(d["finished"], false);
  EXPECT_EQ(d["entryIds"], Json::parse(R"(["p1","p2","p3","p4"])"));
  const Json& s = d["stages"][0];
  EXPECT_EQ(s["tournamentMode"], "swiss");
  const Json& g = s["groups"][0];
  EXPECT_EQ(g["tournamentMode"], "swiss");  // the stage's, the group has none
  EXPECT_EQ(g["options"]["pointsForWin"], 3);
  EXPECT_EQ(g["options"]["pointsForDraw"], 1);
  EXPECT_EQ(g["standingsConfig"]["direction"], "rtl");
  // ASSERT ends the test here if a column is missing, because indexing a const array past its end
  // is undefined.
  ASSERT_EQ(g["standingsConfig"]["columns"].size(), 2u);
  EXPECT_EQ(g["standingsConfig"]["columns"][0]["_id"], "points");
  EXPECT_TRUE(g["standingsConfig"]["columns"][0].contains("renderer"));
  ASSERT_EQ(g["standings"].size(), 1u);
  EXPECT_EQ(g["standings"][0]["entryId"], "p1");
  const Json& m1 = g["rounds"][0]["matches"][0];
  std::vector<std::string> keys;
  for (auto it = m1.begin(); it != m1.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"_id", "entries", "entryIds", "state", "encounters", "startTime", "endTime",
                                            "winner", "draw", "points", "adminConfirmation", "confirmations", "hash"}));
  // Absent fields stay absent.
  EXPECT_FALSE(g["rounds"][0]["matches"][1].contains("winner"));
}

TEST(PublicExport, RoundNameKeys) {
  struct Case {
    const char* round;
    const char* key;
  };
  // Without a name the key is index + 1, so index 2 gives "3". With a name, only the parameters
  // which that name uses are appended: FINALS with denominator 4 gives "FINALS-1-4", while
  // SEMI_FINALS ignores its denominator and THIRD_PLACE its x. Missing or empty nameParams leave
  // the bare name.
  const Case cases[] = {
      {R"({"index":2})", "3"},
      {R"({"index":0,"name":"FINALS","nameParams":{"denominator":4}})", "FINALS-1-4"},
      {R"({"index":0,"name":"FINALS"})", "FINALS"},
      {R"({"index":3,"name":"WINNER_BRACKET","nameParams":{"index":2}})", "WINNER_BRACKET-2"},
      {R"({"index":3,"name":"LOSER_BRACKET","nameParams":{"index":5}})", "LOSER_BRACKET-5"},
      {R"({"index":1,"name":"DIRECT_PLAYOFFS_PLACE","nameParams":{"winner":5,"loser":6}})",
       "DIRECT_PLAYOFFS_PLACE-5-6"},
      {R"({"index":4,"name":"THIRD_PLACE","nameParams":{"x":1}})", "THIRD_PLACE"},
      {R"({"index":0,"name":"BASE_ROUND","nameParams":{}})", "BASE_ROUND"},
      {R"({"index":0,"name":"SEMI_FINALS","nameParams":{"denominator":2}})", "SEMI_FINALS"},
  };
  for (const auto& c : cases) EXPECT_EQ(roundNameKey(Json::parse(c.round)), c.key) << c.round;

  CupFixture f;
  // Copied into a value: the [] chain yields a reference into the temporary export, which is gone
  // when the statement ends.
  Json rounds = exportOf(f)["disciplines"][0]["stages"][0]["groups"][0]["rounds"];
  EXPECT_EQ(rounds[0]["name"], "1");
  EXPECT_EQ(rounds[1]["name"], "FINALS-1-4");
  EXPECT_EQ(rounds[2]["name"], "3");
}

TEST(PublicExport, CourtsShowOnlyAnnouncedMatches) {
  CupFixture f;
  Json courts = exportOf(f)["courts"];
  ASSERT_EQ(courts.size(), 3u);
  EXPECT_EQ(courts[0]["currentMatchId"], "m1");
  EXPECT_EQ(courts[0]["currentStageId"], "zel:ioStage0000001");
  EXPECT_EQ(courts[0]["currentGroupId"], "zel:ioGroup0000001");
  EXPECT_EQ(courts[0]["active"], true);
  // Court 2 has its match only planned: no current stage, group or match.
  for (const char* k : {"currentStageId", "currentGroupId", "currentMatchId"}) EXPECT_FALSE(courts[1].contains(k));
  // A court can be active with no current match, so neither field may be inferred from the other.
  EXPECT_EQ(courts[1]["active"], true);
  // Court 3 has no assignment.
  EXPECT_EQ(courts[2]["active"], false);
  EXPECT_EQ(courts[2]["name"], "3");
}

TEST(PublicExport, EntriesByType) {
  CupFixture f;
  Json entries = exportOf(f)["entries"];
  ASSERT_EQ(entries.size(), 6u);
  std::map<std::string, Json> byId;
  // Indexing by id frees the checks from the order of the list. An id that is missing yields null,
  // and the comparison then fails instead of throwing.
  for (const auto& e : entries) byId[e["_id"]] = e;
  EXPECT_EQ(byId["p1"]["name"], Json::array({"Anna Maria Smith"}));
  EXPECT_EQ(byId["p3"]["name"], Json::array({"Carl"}));
  EXPECT_EQ(byId["p1_p2"]["type"], "team");
  EXPECT_EQ(byId["p1_p2"]["name"], Json::parse(R"(["Anna Maria Smith","Ben Jones"])"));
  EXPECT_EQ(byId["p1_p2"]["players"], Json::parse(R"(["p1","p2"])"));
  EXPECT_EQ(byId["<zel-no-partner>"]["type"], "player_name");
  EXPECT_EQ(byId["<zel-no-partner>"]["name"], Json::array());
  for (const auto& e : entries) {
    EXPECT_EQ(e["paused"], false);
    EXPECT_EQ(e["removed"], false);
    EXPECT_EQ(e["markedForRemoval"], false);
    EXPECT_EQ(e["guest"], false);
    // Comparing two booleans tests both directions: a team without `players` fails, and so does
    // any other type that has them.
    EXPECT_EQ(e.contains("players"), e["type"] == "team");
  }
}

TEST(PublicExport, ExportingChangesNothingAndTwiceGivesTheSameHashes) {
  CupFixture f;
  // Has to be taken before the first export; a change made by exporting would otherwise be on both
  // sides of the comparison.
  Json before = dumpStore(f.store, "", "", 0, 0, "");
  Json a = exportOf(f);
  Json b = exportOf(f);
  EXPECT_EQ(jsonStringify(a), jsonStringify(b));
  EXPECT_EQ(dumpStore(f.store, "", "", 0, 0, "")["matches"], before["matches"]);
  EXPECT_EQ(dumpStore(f.store, "", "", 0, 0, "")["standings"], before["standings"]);
}

TEST(PublicExport, ChangingOneStartTimeChangesOnlyTheHashesThatContainTheMatch) {
  CupFixture f;
  std::map<std::string, std::string> before, after;
  collectHashes(exportOf(f), "", before);
  f.p->writer.updateMatch("m2", Json{{"startTime", "2025-10-09T10:00:00.000Z"}});
  collectHashes(exportOf(f), "", after);
  // The loop below looks up each old path with `at`, which throws if the second export lacks it.
  ASSERT_EQ(before.size(), after.size());
  std::vector<std::string> changed;
  for (const auto& [path, hash] : before)
    if (after.at(path) != hash) changed.push_back(path);
  const std::string d = "/disciplines/zel:ioDisc00000001";
  const std::string s = d + "/stages/zel:ioStage0000001";
  const std::string g = s + "/groups/zel:ioGroup0000001";
  const std::string r = g + "/rounds/zel:ioRound000000";
  // The map iterates in sorted order and a parent's path is a prefix of its child's, so the
  // changes come out from discipline down to match. Options, courts, entries and sibling matches
  // must not appear, since none of them contains m2.
  EXPECT_EQ(changed, (std::vector<std::string>{d, s, g, r, r + "/matches/m2"}));
}

// The same export in both builds: the hashes below were computed once and
// checked against the web application's JSON.stringify and SHA-1.
TEST(PublicExport, HashesAreFixedAcrossBuilds) {
  CupFixture f;
  Json e = exportOf(f);
  // Fixture values, field order and number formatting all feed the digests, so changing one of
  // them changes these constants. The match hash is part of the round's content and the round's
  // part of the discipline's: when several fail, the innermost is nearest to the cause.
  const Json& round = e["disciplines"][0]["stages"][0]["groups"][0]["rounds"][0];
  EXPECT_EQ(round["matches"][0]["hash"], "83f2b9ae47202973d27cc423b516da4421429585");
  EXPECT_EQ(round["hash"], "db5150343ab65342f59524c730091c7d93235045");
  EXPECT_EQ(e["entries"][0]["hash"], "eb0a6d3a1d5dccf6c3cea525efe85571b19cb00d");
  EXPECT_EQ(e["courts"][0]["hash"], "6418e5b79e14bd7afa19fbfb6bafee78b49465ab");
  EXPECT_EQ(e["disciplines"][0]["hash"], "8eb308f0ea64157fcfd2bfecb9b4e6747b010dd3");
}

TEST(PublicExport, PlayedMatchRows) {
  CupFixture f;
  Json e = exportOf(f);
  Json rows = playedMatchRows(e);
  // Rows form an object keyed by match id, and only the match already played gets one.
  ASSERT_EQ(rows.size(), 1u);
  const Json& row = rows["m1"];
  EXPECT_EQ(row["disciplineId"], "zel:ioDisc00000001");
  EXPECT_EQ(row["disciplineName"], "Singles");
  EXPECT_EQ(row["disciplineShortName"], "S");
  EXPECT_EQ(row["stageName"], "Qualifying");
  EXPECT_EQ(row["groupName"], "Group A");
  EXPECT_EQ(row["groupOrder"], 0);
  EXPECT_EQ(row["roundId"], "zel:ioRound000000");
  EXPECT_EQ(row["roundName"], "1");
  EXPECT_EQ(row["match"]["_id"], "m1");
  EXPECT_EQ(row["leftEntry"]["_id"], "p1");
  EXPECT_EQ(row["rightEntry"]["_id"], "p3");
  // The flag is set per side: the fixture's single reannouncement counts for p3 on the right and
  // leaves p1 on the left untouched.
  EXPECT_EQ(row["leftHasReannouncement"], false);
  EXPECT_EQ(row["rightHasReannouncement"], true);
  ASSERT_EQ(row["courts"].size(), 1u);
  EXPECT_EQ(row["courts"][0]["_id"], "c1");
  EXPECT_EQ(row["startTime"], "2025-10-09T09:00:00.000Z");
}

TEST(PublicExport, PlayedMatchRowsOnlyOfRunningStagesAndGroupsAndListSides) {
  CupFixture f;
  Json e = exportOf(f);
  Json& g = e["disciplines"][0]["stages"][0]["groups"][0];
  // The stage is still running here, so the group's state alone removes the rows.
  g["state"] = "finished";
  EXPECT_TRUE(playedMatchRows(e).empty());
  g["state"] = "running";
  // The group is running again, which leaves the stage's state as the only reason for an empty
  // result.
  e["disciplines"][0]["stages"][0]["state"] = "finished";
  EXPECT_TRUE(playedMatchRows(e).empty());
  e["disciplines"][0]["stages"][0]["state"] = "running";
  // A side made of player ids gives one entry per id; an empty side none.
  Json& m = g["rounds"][0]["matches"][0];
  // The left side becomes a list of two entries, p1 and p2; null on the right leaves `rightEntry`
  // out instead of setting it to null.
  m["entries"] = Json::parse(R"([["p1","p2"], null])");
  g.erase("name");
  Json row = playedMatchRows(e)["m1"];
  ASSERT_TRUE(row["leftEntry"].is_array());
  EXPECT_EQ(row["leftEntry"][1]["_id"], "p2");
  EXPECT_FALSE(row.contains("rightEntry"));
  EXPECT_EQ(row["groupName"], "");
  // Malformed input gives no rows and no crash.
  EXPECT_TRUE(playedMatchRows(Json("nonsense")).empty());
  // `stages` is a number where a list belongs, and the discipline simply contributes nothing.
  EXPECT_TRUE(playedMatchRows(Json::parse(R"({"disciplines":[{"stages":7}]})")).empty());
}

TEST(PublicExport, UnknownTournamentFails) {
  CupFixture f;
  try {
    PublicTournamentExport(f.store).createExport("zel:other");
    // Reached only if createExport returns. An exception of another type would pass the catch
    // below and fail the test as well.
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Tournament not found (zel:ioCup000000001)");
  }
}

}  // namespace
}  // namespace zel
