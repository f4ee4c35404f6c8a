// The rows a standings table reads: only the drawn fields, the hidden rows left
// out, by order or ranked as the group standings rank; and its command.
#include "standings/shown_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/registry.hpp"
#include "core/repos.hpp"
#include "standings/compare.hpp"
#include "util/errors.hpp"
#include "util/json.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace shown_rows_test {

using namespace zel;

namespace {

using Ids = std::vector<std::string>;

Json row(const std::string& entry, int order, int points, Json extra = Json::object()) {
  Json r = {{"_id", "g_" + entry}, {"entryId", entry},     {"groupId", "g"},
            {"stageId", "s"},      {"order", order},       {"startIndex", order},
            {"matches", 1},        {"points", points},     {"bh1", 0},
            {"result", order + 1}, {"finalResult", false}, {"lives", 0},
            {"paused", false},     {"deactivated", false}, {"opponents", Json::object()},
            {"hash", "h" + entry}};
  r.update(extra);
  return r;
}

// Five rows stored out of order; by order: a b c d e, by points: c d a e (b is paused, e deactivated).
struct Group {
  TournamentRepos store{"t"};
  Group() {
    store.standings.insert(row("c", 2, 6));
    store.standings.insert(row("a", 0, 2, {{"goals", 9}}));
    store.standings.insert(row("e", 4, 1, {{"deactivated", true}}));
    store.standings.insert(row("b", 1, 8, {{"paused", true}}));
    store.standings.insert(row("d", 3, 4));
    Json other = row("x", 0, 99);
    other["_id"] = "h_x";
    other["groupId"] = "h";
    store.standings.insert(other);
  }
};

Ids entries(const Json& rows) {
  Ids out;
  for (const Json& r : rows) out.push_back(r["entryId"].get<std::string>());
  return out;
}

const Json kSortColumns = Json::parse(R"([{"_id":"points","visible":true,"sort":true},{"_id":"bh1","sort":true}])");

TEST(ShownStandingsRows, OnlyTheDrawnFieldsByOrder) {
  Group g;
  const Json rows = standings::shownStandingsRows(g.store, "g", Json::array({"points", "goals", "points"}), Json());
  EXPECT_EQ(entries(rows), (Ids{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(rows[0].dump(), R"({"entryId":"a","result":1,"finalResult":false,"lives":0,"points":2,"goals":9})");
  // a field the row does not have is left out, as the full row leaves it out
  EXPECT_EQ(rows[2].dump(), R"({"entryId":"c","result":3,"finalResult":false,"lives":0,"points":6})");
  EXPECT_EQ(standings::shownStandingsRows(g.store, "g", Json(), Json())[1].dump(),
            R"({"entryId":"b","result":2,"finalResult":false,"lives":0})");
  EXPECT_TRUE(standings::shownStandingsRows(g.store, "nowhere", Json(), Json()).empty());
}

TEST(ShownStandingsRows, RowsWithTheirFieldsInAnotherOrder) {
  // Rows written elsewhere (loaded, or by an older version) need not share the calculator's field order.
  TournamentRepos store{"t"};
  store.standings.insert(row("a", 0, 2, {{"goals", 9}}));
  const Json b = row("b", 1, 5, {{"goals", 3}, {"deactivated", true}});
  Json turned = Json::object();
  std::vector<std::string> keys;
  for (auto& [key, value] : b.items()) keys.push_back(key);
  for (auto k = keys.rbegin(); k != keys.rend(); ++k) turned[*k] = b[*k];
  store.standings.insert(turned);
  store.standings.insert(row("c", 2, 7));
  const Json rows = standings::shownStandingsRows(store, "g", Json::array({"goals", "points"}), Json());
  ASSERT_EQ(entries(rows), (Ids{"a", "b", "c"}));
  EXPECT_EQ(rows[1].dump(), R"({"entryId":"b","result":2,"finalResult":false,"lives":0,"goals":3,"points":5})");
  EXPECT_EQ(rows[2].dump(), R"({"entryId":"c","result":3,"finalResult":false,"lives":0,"points":7})");
  EXPECT_EQ(entries(standings::shownStandingsRows(store, "g", Json(), Json{{"hideRemoved", true}})), (Ids{"a", "c"}));
}

TEST(ShownStandingsRows, HiddenRowsLeftOut) {
  struct Case {
    const char* options;
    Ids shown;
  };
  for (const Case& c : std::vector<Case>{{R"({})", {"a", "b", "c", "d", "e"}},
                                         {R"({"hidePaused":true})", {"a", "c", "d", "e"}},
                                         {R"({"hideRemoved":true})", {"a", "b", "c", "d"}},
                                         {R"({"hidePaused":true,"hideRemoved":true})", {"a", "c", "d"}},
                                         {R"({"hidePaused":false,"hideRemoved":"yes"})", {"a", "b", "c", "d", "e"}}}) {
    Group g;
    EXPECT_EQ(entries(standings::shownStandingsRows(g.store, "g", Json(), Json::parse(c.options))), c.shown)
        << c.options;
  }
}

TEST(ShownStandingsRows, RankedAsTheGroupStandingsRank) {
  struct Case {
    const char* flags;
    Ids ranked;
  };
  for (const Case& c : std::vector<Case>{{R"({})", {"b", "c", "d", "a", "e"}},
                                         {R"({"hidePaused":true})", {"c", "d", "a", "e"}},
                                         {R"({"hideRemoved":true})", {"b", "c", "d", "a"}}}) {
    Group g;
    Json options = Json::parse(c.flags);
    options["sortColumns"] = kSortColumns;
    const Json shown = standings::shownStandingsRows(g.store, "g", Json(), options);
    EXPECT_EQ(entries(shown), c.ranked) << c.flags;

    // the same order as the full rows, filtered the same way, sorted by the standings' own sort
    Json full = Json::array();
    for (const Json& r : standings::shownStandingsRows(g.store, "g", Json(), Json::parse(c.flags)))
      full.push_back(*g.store.standings.get("g_" + r["entryId"].get<std::string>()));
    standings::sortStandings(full, Json::parse(c.flags), kSortColumns);
    EXPECT_EQ(entries(full), c.ranked) << c.flags;
  }
}

// The text sent to the web app is the rows as the value gives them, written out: also with a key
// and a value that need escaping, a repeated field, hidden and ranked rows.
TEST(ShownStandingsRows, TextIsTheRowsWrittenOut) {
  struct Case {
    const char* fields;
    const char* options;
  };
  for (const Case& c :
       std::vector<Case>{{"null", "{}"},
                         {R"(["points","goals","points"])", "{}"},
                         {R"(["say \"hi\"","points"])", R"({"hidePaused":true})"},
                         {R"(["points"])", R"({"hideRemoved":true,"sortColumns":[{"_id":"points","sort":true}]})"}}) {
    Group g;
    g.store.standings.merge("g_d", Json{{"say \"hi\"", "\u00e9t\u00e9"}});
    const Json fields = Json::parse(c.fields), options = Json::parse(c.options);
    EXPECT_EQ(standings::shownStandingsRowsText(g.store, "g", fields, options),
              standings::shownStandingsRows(g.store, "g", fields, options).dump())
        << c.fields << " " << c.options;
  }
  EXPECT_EQ(standings::shownStandingsRowsText(Group().store, "nowhere", Json(), Json()), "[]");
}

Json call(const std::string& name, const Json& args) { return Json::parse(bridge::dispatch(name, args.dump())); }

TEST(ShownStandingsRows, CommandOnAStoreAndItsErrors) {
  const int store = call("repos.create", {{"tournamentId", "t9"}})["ok"].get<int>();
  EXPECT_EQ(call("reader.shownStandingsRows", {{"store", store}, {"groupId", "g"}, {"fields", {"points"}}})["ok"],
            Json::array());
  // the command's answer is the rows' text (the rows of a group come from the standings records)
  EXPECT_EQ(bridge::dispatch("reader.shownStandingsRows", Json{{"store", store}, {"groupId", "g"}}.dump()),
            R"({"ok":[],"events":[],"logs":[]})");
  EXPECT_EQ(
      call("reader.shownStandingsRows", {{"store", store}, {"groupId", "g"}, {"fields", {1}}})["error"]["message"],
      "Argument must be a list of texts: fields");
  EXPECT_EQ(call("reader.shownStandingsRows",
                 {{"store", store}, {"groupId", "g"}, {"options", {{"sortColumns", "points"}}}})["error"]["message"],
            "Option must be a list of columns: sortColumns");
  EXPECT_TRUE(call("reader.shownStandingsRows", {{"store", store}})["error"]["message"].get<std::string>().find(
                  "groupId") != std::string::npos);
  call("repos.destroy", {{"store", store}});
}

}  // namespace

}  // namespace shown_rows_test
