/*
 * Checks that a document in the shape of the public export becomes a tournament store plus the
 * transaction that creates it, and that broken documents are refused with an exact message. Apart
 * from the round trip, which exports the fixture, imports it and exports it again, the tests start
 * from the legacy cup: LegacyExportConverter turns it into the export shape, a test may change one
 * part, and TournamentImporter reads the result. The replay test feeds the transaction to a second
 * store. The last test runs conversion, import and export through bridge::dispatch as JSON text.
 */
#include "io/tournament_importer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "bridge/registry.hpp"
#include "core/snapshot.hpp"
#include "io/legacy_converter.hpp"
#include "io/public_export.hpp"
#include "io_fixture.hpp"
#include "standings/standings_store.hpp"
#include "util/js_json.hpp"

namespace zel {

// Has to stand outside the unnamed namespace: declared inside, the name would mean a separate
// function with internal linkage.
Json loadLegacyCup();

namespace {

// The `state` option given to convert ends up on the imported tournament, which the first test
// checks as "finished".
ImportResult importLegacyCup() {
  return TournamentImporter::import(LegacyExportConverter::convert(loadLegacyCup(), Json{{"state", "finished"}}));
}

// Returns the message of the EngineError, or a fixed text when the import succeeds, so an
// unexpected success shows up as a plain string mismatch. Other exception types pass through and
// fail the test.
std::string importError(const Json& shape) {
  try {
    TournamentImporter::import(shape);
  } catch (const EngineError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(TournamentImporter, OneTransactionNamedImportTournamentNumberZero) {
  ImportResult r = importLegacyCup();
  EXPECT_EQ(r.tournamentId, "legacy-cup-2019");
  ASSERT_EQ(r.transactions.size(), 1u);
  const Json& t = r.transactions[0];
  EXPECT_EQ(t["name"], "IMPORT_TOURNAMENT");
  EXPECT_EQ(t["number"], 0);
  // The import begins the tournament's history, so it has no predecessor; a missing field and null
  // both count as none.
  EXPECT_TRUE(!t.contains("basedOn") || t["basedOn"].is_null());
  EXPECT_EQ(t["tournamentId"], "legacy-cup-2019");
  for (const auto& c : t["changes"]) EXPECT_FALSE(c.contains("transient")) << c["change"];
  // Position matters for this one: the tournament record leads the list of changes.
  EXPECT_EQ(t["changes"][0]["change"], "ADD_TOURNAMENT");
  EXPECT_EQ(r.store->tournament()->at("state"), "finished");
  EXPECT_FALSE(r.store->tournament()->at("options").contains("hash"));
}

TEST(TournamentImporter, ReplayingTheTransactionGivesTheSameStore) {
  ImportResult r = importLegacyCup();
  // Filled from the transactions alone, so a record that the importer put in its own store without
  // a matching change would be missing here.
  TournamentRepos replayed(r.tournamentId, false);
  PersistenceService p(replayed, {}, standings::calculatorHooks());
  p.loadTournament(r.transactions);
  Json a = dumpStore(*r.store, "", "", 0, 0, "");
  Json b = dumpStore(replayed, "", "", 0, 0, "");
  // Eleven tables are compared one by one as text, so key order counts and a failure names its
  // table. Standings are not among them.
  for (const char* c : {"tournaments", "disciplines", "stages", "groups", "entries", "entryRelations", "rounds",
                        "matches", "courts", "courtAssignments", "activeMatches"})
    EXPECT_EQ(jsonStringify(a[c]), jsonStringify(b[c])) << c;
}

TEST(TournamentImporter, RecordsOfTheLegacyCup) {
  ImportResult r = importLegacyCup();
  TournamentRepos& s = *r.store;
  const Json* d = s.disciplines.get("legacy-cup-2019_d1");
  // `get` gives a null pointer for an unknown id, so the test has to stop before dereferencing it.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ((*d)["order"], 0);
  EXPECT_FALSE(d->contains("finished"));
  const Json* q = s.stages.get("legacy-cup-2019_s1");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ((*q)["standingsConfig"]["columns"][0], Json::parse(R"({"_id":"points","sort":true,"visible":true})"));
  EXPECT_EQ((*q)["standingsConfig"]["hideRemoved"], true);
  EXPECT_FALSE((*q)["options"].contains("hash"));
  // A group whose options equal its stage's has none of its own.
  EXPECT_FALSE(s.groups.get("q-group-1")->contains("options"));
  EXPECT_FALSE(s.groups.get("q-group-1")->contains("tournamentMode"));
  EXPECT_FALSE(s.groups.get("ko-tree-1")->contains("options"));
  // Entries: a single-name player entry keeps its name.
  EXPECT_EQ(s.entries.get("ann")->at("type"), "player_name");
  EXPECT_EQ(s.entries.get("ann")->at("name"), "Ann Lee Parker");
  EXPECT_EQ(s.entries.get("cat")->at("paused"), true);
  // Check-in: everybody in the first stage, the tree's rows in the second.
  EXPECT_EQ(s.entryRelations.where("stageId", "legacy-cup-2019_s1").size(), 4u);
  EXPECT_EQ(s.entryRelations.where("stageId", "legacy-cup-2019_s2").size(), 4u);
  // The relation's id joins entry, discipline and stage with dashes: "dan", "legacy-cup-2019_d1"
  // and "legacy-cup-2019_s2".
  EXPECT_EQ(s.entryRelations.get("dan-legacy-cup-2019_d1-legacy-cup-2019_s2")->at("groupId"), "ko-tree-1");
  // Rounds: the third-place round before the final.
  const Json* third = s.rounds.get("ko-third");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ((*third)["name"], "THIRD_PLACE");
  EXPECT_EQ((*third)["index"], 1);
  EXPECT_EQ(s.rounds.get("ko-final")->at("index"), 2);
  EXPECT_EQ(s.rounds.get("ko-semi")->at("name"), "SEMI");
  // Nothing is lost by leaving the name out: on export, an unnamed round at index 0 gets the key
  // "1" again.
  EXPECT_FALSE(s.rounds.get("q-round-1")->contains("name"));  // "1" at index 0
  const Json* m = s.matches.get("q-m1");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ((*m)["roundId"], "q-round-1");
  EXPECT_EQ((*m)["order"], 0);
  EXPECT_EQ((*m)["startTime"], "2019-10-12T08:00:00.000Z");
  // The list is present but empty, so readers of the match need not handle a missing field.
  EXPECT_EQ(s.matches.get("q-m4")->at("confirmations"), Json::array());
  // Courts numbered 1 and 2 from tables "A" and "B"; the running final on court 1.
  EXPECT_EQ(s.courts.get("table-a")->at("number"), 1);
  EXPECT_EQ(s.courts.get("table-b")->at("number"), 2);
  // An assignment's id is the court's id and the tournament's id joined by an underscore. Being
  // inactive does not empty its list of groups.
  const Json* a = s.courtAssignments.get("table-b_legacy-cup-2019");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ((*a)["active"], false);
  EXPECT_EQ((*a)["groupIds"], Json::parse(R"(["q-group-1","ko-tree-1"])"));
  // Active matches are looked up by court id, so a court has at most one.
  const Json* am = s.activeMatches.get("table-a");
  ASSERT_NE(am, nullptr);
  EXPECT_EQ((*am)["matchId"], "ko-m4");
  // The export names a court's current match only once it is announced, so a match read from there
  // is stored as announced.
  EXPECT_EQ((*am)["announced"], true);
  EXPECT_EQ((*am)["entryIds"], Json::parse(R"(["dan","ann"])"));
  EXPECT_FALSE(s.activeMatches.has("table-b"));
}

// Gives a shape whose only entry is one player with this name. The entry ids, stages and courts of
// the converted cup are emptied because they would still point to the entries replaced here, and
// the importer rejects ids it cannot find.
Json playerShape(const char* name) {
  Json shape = LegacyExportConverter::convert(loadLegacyCup());
  // The name is a list with one text, the form in which the export writes a single player.
  shape["entries"] = Json::array({Json{{"_id", "pl"}, {"type", "player"}, {"name", Json::array({name})}}});
  shape["disciplines"][0]["entryIds"] = Json::array();
  shape["disciplines"][0]["stages"] = Json::array();
  shape["courts"] = Json::array();
  return shape;
}

TEST(TournamentImporter, PlayerNamesSplitAtTheLastBlank) {
  // "Anna Maria Smith" is cut at its second blank, giving "Anna Maria" and "Smith". "Cher" has no
  // blank, so the whole name becomes the first name and the last name is empty, not missing.
  const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
      {"Anna Maria Smith", {"Anna Maria", "Smith"}},
      {"Cher", {"Cher", ""}},
      {"Ben Jones", {"Ben", "Jones"}},
  };
  for (const auto& [name, split] : cases) {
    ImportResult r = TournamentImporter::import(playerShape(name));
    const Json* p = r.store->entries.get("pl");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((*p)["firstName"], split.first) << name;
    EXPECT_EQ((*p)["lastName"], split.second) << name;
    EXPECT_EQ((*p)["categories"], Json::array());
  }
}

TEST(TournamentImporter, RoundNamesParsedBackFromTheirKeys) {
  // The reverse of roundNameKey. In "FINALS-1-4" the 1 is dropped and 4 becomes the denominator;
  // "DIRECT_PLAYOFFS_PLACE-5-6" gives winner 5 and loser 6. "1" stores no name at all, and
  // "Semi-final" shows that a dash alone does not start parameters: the text is kept whole.
  const std::pair<const char*, const char*> cases[] = {
      {"FINALS-1-4", R"({"name":"FINALS","nameParams":{"denominator":4}})"},
      {"WINNER_BRACKET-2", R"({"name":"WINNER_BRACKET","nameParams":{"index":2}})"},
      {"LOSER_BRACKET-3", R"({"name":"LOSER_BRACKET","nameParams":{"index":3}})"},
      {"DIRECT_PLAYOFFS_PLACE-5-6", R"({"name":"DIRECT_PLAYOFFS_PLACE","nameParams":{"winner":5,"loser":6}})"},
      {"THIRD_PLACE", R"({"name":"THIRD_PLACE"})"},
      {"1", R"({})"},
      {"Semi-final", R"({"name":"Semi-final"})"},
  };
  for (const auto& [key, expected] : cases) {
    // Converted anew for each case, so no name from an earlier case remains in the shape.
    Json shape = LegacyExportConverter::convert(loadLegacyCup());
    shape["disciplines"][0]["stages"][0]["groups"][0]["rounds"][0]["name"] = key;
    ImportResult r = TournamentImporter::import(shape);
    Json round = *r.store->rounds.get("q-round-1");
    // Collects just the two fields under test; one that is absent in the round stays absent here,
    // so an unexpected nameParams fails the comparison too.
    Json got = Json::object();
    if (round.contains("name")) got["name"] = round["name"];
    if (round.contains("nameParams")) got["nameParams"] = round["nameParams"];
    EXPECT_EQ(got, Json::parse(expected)) << key;
  }
}

TEST(TournamentImporter, ExportOfTheImportKeepsTheContent) {
  iotest::CupFixture f;
  Json original = PublicTournamentExport(f.store).createExport(iotest::kTournamentId);
  ImportResult r = TournamentImporter::import(original);
  Json again = PublicTournamentExport(*r.store).createExport(iotest::kTournamentId);
  // Court records carry their hashes, so equal text also means equal digests. The disciplines
  // cannot be compared this way: the added confirmation lists change the hashes of the open
  // matches and of the records around them.
  EXPECT_EQ(jsonStringify(again["courts"]), jsonStringify(original["courts"]));
  const Json& g0 = original["disciplines"][0]["stages"][0]["groups"][0];
  const Json& g1 = again["disciplines"][0]["stages"][0]["groups"][0];
  // Checked first because the loop indexes both lists with the same k.
  ASSERT_EQ(g1["rounds"].size(), g0["rounds"].size());
  for (std::size_t k = 0; k < g0["rounds"].size(); ++k) EXPECT_EQ(g1["rounds"][k]["name"], g0["rounds"][k]["name"]);
  // The played match comes back unchanged; open ones gain an empty confirmation list.
  EXPECT_EQ(g1["rounds"][0]["matches"][0], g0["rounds"][0]["matches"][0]);
  EXPECT_EQ(g1["rounds"][0]["matches"][1]["confirmations"], Json::array());
  // Exported group options are merged with the stage's. The importer undoes this by keeping only
  // what differs: pointsForWin 3 stays on the group, while pointsForDraw 1 is left to the stage.
  EXPECT_EQ(jsonStringify(g1["options"]), jsonStringify(g0["options"]));
  EXPECT_EQ(again["disciplines"][0]["entryIds"], original["disciplines"][0]["entryIds"]);
  // The group kept its own option as its only override.
  EXPECT_EQ(r.store->groups.get("zel:ioGroup0000001")->at("options"), Json::parse(R"({"pointsForWin":3})"));
}

TEST(TournamentImporter, RemovedEntriesAreDeactivatedAndPausedOnesPaused) {
  Json shape = LegacyExportConverter::convert(loadLegacyCup());
  for (auto& e : shape["entries"])
    if (e["_id"] == "bob") e["removed"] = true;
  ImportResult r = TournamentImporter::import(shape);
  // The loop would also pass with no relations at all; the search for DEACTIVATE_ENTRY below makes
  // sure that a deactivation was recorded.
  for (const Json* rel : r.store->entryRelations.where("entryId", "bob")) EXPECT_EQ((*rel)["deactivated"], true);
  std::vector<std::string> types;
  for (const auto& c : r.transactions[0]["changes"]) types.push_back(c["change"]);
  EXPECT_NE(std::find(types.begin(), types.end(), "DEACTIVATE_ENTRY"), types.end());
  // Comes from cat, who is already paused in the legacy cup, so the shape needs no edit for it.
  EXPECT_NE(std::find(types.begin(), types.end(), "PAUSE_ENTRY"), types.end());
}

TEST(TournamentImporter, RefusesBrokenExports) {
  Json base = LegacyExportConverter::convert(loadLegacyCup());
  struct Case {
    // Edits the shape in place, and may replace it altogether, as the first case does with a list.
    std::function<void(Json&)> breakIt;
    const char* error;
  };
  // Each case breaks one thing, so the expected message can only come from that one. Messages
  // about structure name the place, if need be with the record's id, as in "round
  // q-round-1.matches".
  const Case cases[] = {
      {[](Json& s) { s = Json::array(); }, "Invalid tournament export: the export must be an object"},
      {[](Json& s) { s.erase("_id"); }, "Invalid tournament export: the export has no _id"},
      {[](Json& s) { s["disciplines"] = "one"; }, "Invalid tournament export: export.disciplines must be a list"},
      {[](Json& s) { s["entries"][0]["type"] = "robot"; }, "Unknown entry type: robot"},
      {[](Json& s) {
         s["entries"].push_back(Json{{"_id", "t9"}, {"type", "team"}});
       },
       "Team entry t9 has no players; export version too old for import"},
      {[](Json& s) { s["disciplines"][0]["entryIds"].push_back("ghost"); },
       "ID Validation failed: entry (ghost) not found"},
      {[](Json& s) { s["disciplines"][0]["stages"][0]["groups"][0]["rounds"][0]["matches"] = 4; },
       "Invalid tournament export: round q-round-1.matches must be a list"},
  };
  for (const auto& c : cases) {
    // A copy for each case keeps the damage out of the next one.
    Json shape = base;
    c.breakIt(shape);
    EXPECT_EQ(importError(shape), c.error);
  }
  // A dyp participant without players cannot be imported.
  Json legacy = loadLegacyCup();
  legacy["nameType"] = "dyp";
  // convert runs while the argument is evaluated, outside the try in importError, so the message
  // caught here is the importer's and the conversion itself accepted "dyp".
  EXPECT_EQ(importError(LegacyExportConverter::convert(legacy)),
            "Team entry ann has no players; export version too old for import");
}

TEST(TournamentImporter, BridgeCommands) {
  Json legacy = loadLegacyCup();
  legacy["mode"] = "ladder";
  Json args = Json{{"legacyExport", legacy}};
  // Commands take and return JSON text. A failure comes back as an `error` object with the message
  // instead of an exception crossing the bridge; success comes back under `ok`.
  Json answer = Json::parse(bridge::dispatch("legacyExportConverter.convert", args.dump()));
  ASSERT_TRUE(answer.contains("error"));
  EXPECT_EQ(answer["error"]["message"], "Unknown mode: ladder");

  Json shape = LegacyExportConverter::convert(loadLegacyCup());
  shape["entries"].push_back(Json{{"_id", "t9"}, {"type", "team"}});
  answer = Json::parse(bridge::dispatch("tournamentImporter.import", Json{{"export", shape}}.dump()));
  ASSERT_TRUE(answer.contains("error"));
  EXPECT_EQ(answer["error"]["message"], "Team entry t9 has no players; export version too old for import");

  // A good import gives a store handle; the export of that store is the same.
  Json converted = LegacyExportConverter::convert(loadLegacyCup());
  answer = Json::parse(bridge::dispatch("tournamentImporter.import", Json{{"export", converted}}.dump()));
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  // A number stands for the imported store in the commands that follow, which is how the export
  // below finds it.
  int store = answer["ok"]["store"];
  EXPECT_EQ(answer["ok"]["transactions"].size(), 1u);
  Json exported = Json::parse(bridge::dispatch("publicExport.createExport", Json{{"store", store}}.dump()));
  ASSERT_TRUE(exported.contains("ok")) << exported.dump();
  // ko-m4 is the final running on the first court, so the active match survives both the import
  // and the export.
  EXPECT_EQ(exported["ok"]["courts"][0]["currentMatchId"], "ko-m4");
  // Takes the export's JSON and not the store handle, as playedMatchRows reads nothing else.
  Json rows = Json::parse(bridge::dispatch("publicExport.playedMatchRows", Json{{"export", exported["ok"]}}.dump()));
  ASSERT_TRUE(rows.contains("ok"));
  EXPECT_EQ(rows["ok"].size(), 3u);  // the semi-finals and the third place, played in the running tree
  // Releases the store behind the handle, so it has to come after the last command that uses it.
  bridge::dispatch("repos.destroy", Json{{"store", store}}.dump());
}

}  // namespace
}  // namespace zel
