// The recalculation reads a group's records straight from the store; it must
// gather exactly what groupStandingsInput (through the reader) gathers: entry
// order with ties, rounds and matches stored out of order, paused and
// deactivated entries, the previous stage's results.
#include <gtest/gtest.h>

#include <string>

#include "core/change_handler.hpp"
#include "core/changes.hpp"
#include "core/reader.hpp"
#include "core/repos.hpp"
#include "core/writer.hpp"
#include "standings/calculator.hpp"
#include "standings/standings_store.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace standings_view_test {

using namespace zel;
using namespace zel::standings;

namespace {

// Builds a two-stage tournament, works out group g1's standings once from input gathered through
// the reader and once by the group recalculation, and requires both to give the same rows. One
// fixture struct holds the store with the handler, writer and reader built on it, and its helpers
// make the records. Most records go in as changes through the handler, while entry relations are
// inserted into the store directly. Order matters: group g0 is recalculated first because its rows
// feed g1, and g1's expected rows are taken before its own recalculation writes anything.
ChangeHandlerOptions manual() {
  ChangeHandlerOptions o;
  o.manualMode = true;
  return o;
}

// The members are initialised in declaration order and each later one is built from the store (the
// writer from the handler too), so the store must stay first and the handler ahead of the writer.
struct Store {
  TournamentRepos store{"t"};
  ChangeHandler handler{store, manual()};
  TournamentWriter writer{store, handler};
  TournamentReader reader{store};

  void apply(const char* type, Json payload) { handler.applyChange(makeChange(type, std::move(payload))); }

  Json stage(const char* id, int order) {
    return {{"_id", id},
            {"tournamentId", "t"},
            {"disciplineIds", {"d"}},
            {"order", order},
            {"state", "running"},
            {"name", id},
            {"tournamentMode", "swiss"},
            {"options",
             {{"pointsForWin", 2},
              {"pointsForDraw", 1},
              {"byeRating", true},
              {"matchConfigurations", Json::parse(R"([{"numPoints":7,"numSets":1}])")}}},
            {"standingsConfig",
             {{"columns", Json::parse(R"([{"_id":"points","sort":true},{"_id":"bh1","sort":true}])")},
              {"hidePaused", true},
              {"hideRemoved", true}}}};
  }
  Json group(const char* id, const char* stageId) {
    return {{"_id", id},  {"tournamentId", "t"},       {"disciplineIds", {"d"}}, {"stageId", stageId},
            {"order", 0}, {"options", Json::object()}, {"state", "running"}};
  }
  // The id joins entry and group, as in "a-g1", so one entry can have a relation in both groups
  // without a clash.
  void relation(const std::string& entry, const char* stageId, const char* groupId, int order, Json extra = {}) {
    Json r = {{"_id", entry + "-" + groupId}, {"entryId", entry},    {"playerIds", {entry}},
              {"tournamentId", "t"},          {"disciplineId", "d"}, {"stageId", stageId},
              {"groupId", groupId},           {"order", order},      {"entryMeta", Json::object()}};
    // The default extra is not an object and adds nothing. Keys given here are written last and so
    // replace the defaults: entry d's {"seed": 1} takes the place of the empty entryMeta.
    if (extra.is_object())
      for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
    store.insert(store.entryRelations, r);
  }
  void round(const char* id, const char* stageId, const char* groupId, int index) {
    apply("ADD_ROUND", Json{{"round",
                             {{"_id", id},
                              {"tournamentId", "t"},
                              {"stageId", stageId},
                              {"groupId", groupId},
                              {"groupOrder", 0},
                              {"order", index},
                              {"index", index}}}});
  }
  // The stage comes from the second character of groupId: "g0" gives s0, anything else s1, so a
  // new group name must keep to this pattern. The score is JSON text whose inner pair follows the
  // order of sides: {"a", "b"} with [[[7,1]]] is a win for a.
  static Json match(const std::string& id, const char* groupId, const char* roundId, int order, Json sides,
                    const char* state, const char* score) {
    return {{"_id", id},
            {"tournamentId", "t"},
            {"stageId", groupId[1] == '0' ? "s0" : "s1"},
            {"groupId", groupId},
            {"roundId", roundId},
            {"order", order},
            {"entries", sides},
            {"entryIds", sides},
            {"state", state},
            {"encounters", Json::parse(score)}};
  }
};

}  // namespace

TEST(StandingsView, StoreRecalculationGathersWhatTheReaderGives) {
  Store s;
  s.apply("ADD_TOURNAMENT", Json{{"tournament", {{"_id", "t"}, {"sport", "table_soccer"}, {"state", "running"}}}});
  s.apply("ADD_DISCIPLINE",
          Json{{"discipline",
                {{"_id", "d"}, {"tournamentId", "t"}, {"order", 0}, {"name", "S"}, {"entryType", "single"}}}});
  s.apply("ADD_STAGE", Json{{"stage", s.stage("s0", 0)}});
  s.apply("ADD_STAGE", Json{{"stage", s.stage("s1", 1)}});
  s.apply("ADD_GROUP", Json{{"group", s.group("g0", "s0")}});
  s.apply("ADD_GROUP", Json{{"group", s.group("g1", "s1")}});
  Json entries = Json::array();
  // Entries a to d play in both groups but e and f only in g1, so the comparison covers rows with
  // and without a previous result.
  for (const char* id : {"a", "b", "c", "d", "e", "f"})
    entries.push_back({{"_id", id}, {"type", "player_name"}, {"name", id}});
  s.apply("ADD_ENTRIES", Json{{"entries", entries}});
  // Previous stage: a beats b, c beats d; its rows give the prelimResults.
  for (int i = 0; i < 4; ++i) s.relation(std::string(1, static_cast<char>('a' + i)), "s0", "g0", i, {{"drawOrder", i}});
  s.round("q0", "s0", "g0", 0);
  s.apply("ADD_MATCHES",
          Json{{"matches", Json::array({Store::match("p1", "g0", "q0", 0, {"a", "b"}, "played", "[[[7,1]]]"),
                                        Store::match("p2", "g0", "q0", 1, {"c", "d"}, "played", "[[[7,3]]]")})}});
  StandingsCalculator::recalculateGroup(s.reader, s.writer, "g0");
  // The group: entry orders with a tie and a gap, draw orders on some, one deactivated relation, one paused entry.
  s.relation("f", "s1", "g1", 3);
  // b and e share order 1, and only b has a draw order. The relations are stored as f, b, e, a, c,
  // d, while their order values give a, then b and e tied, then f, d, c.
  s.relation("b", "s1", "g1", 1, {{"drawOrder", 2}});
  s.relation("e", "s1", "g1", 1);
  s.relation("a", "s1", "g1", 0, {{"drawOrder", 0}});
  s.relation("c", "s1", "g1", 5, {{"deactivated", true}});
  s.relation("d", "s1", "g1", 4, {{"entryMeta", {{"seed", 1}}}});
  // The change names only the entry, not a group, and the check on g1_d below needs the pause to
  // show in this group's row.
  s.apply("PAUSE_ENTRY", Json{{"entryId", "d"}});
  // Rounds stored out of index order; matches stored against their order, with a tie, a bye, an open match
  // and a match naming a round of no group.
  s.round("r2", "s1", "g1", 2);
  s.round("r0", "s1", "g1", 0);
  s.round("r1", "s1", "g1", 1);
  // By round index and match order the sequence is m9, m0, m1, then m3 and m2 tied, then m4, m5.
  // Round rx is never added, yet mx carries a 7:0 result, so counting it on one side only would
  // make the rows differ.
  s.apply("ADD_MATCHES",
          Json{{"matches", Json::array({Store::match("m5", "g1", "r2", 1, {"a", "d"}, "played", "[[[7,7]]]"),
                                        Store::match("m4", "g1", "r2", 0, {"b", "f"}, "played", "[[[2,7]]]"),
                                        Store::match("m3", "g1", "r1", 0, {"e", "a"}, "played", "[[[7,6]]]"),
                                        Store::match("m2", "g1", "r1", 0, {"f", "d"}, "played", "[[[7,0]]]"),
                                        Store::match("m1", "g1", "r0", 2, {"b", nullptr}, "bye", "[]"),
                                        Store::match("m0", "g1", "r0", 1, {"a", "b"}, "played", "[[[7,5]]]"),
                                        Store::match("m9", "g1", "r0", 0, {"e", "f"}, "open", "[]"),
                                        Store::match("mx", "g1", "rx", 0, {"e", "f"}, "played", "[[[7,0]]]")})}});
  s.handler.createTransaction();

  const std::vector<Json> expected = calculateGroupStandings(groupStandingsInput(s.reader, "g1"));
  StandingsCalculator::recalculateGroup(s.reader, s.writer, "g1");
  // Six rows means one for each relation, the paused d and the deactivated c included, although
  // the stage sets hidePaused and hideRemoved. It also keeps the loop below from passing on an
  // empty list.
  ASSERT_EQ(expected.size(), 6u);
  // The loop only looks up expected rows, so this count is what catches a surplus stored row.
  EXPECT_EQ(s.store.standings.where("groupId", "g1").size(), expected.size());
  for (const Json& row : expected) {
    const Json* stored = s.store.standings.get(row["_id"].get<std::string>());
    ASSERT_NE(stored, nullptr) << row["_id"];
    // Compares the whole JSON row, so a difference in any field fails, not just one in rank or
    // points.
    EXPECT_EQ(*stored, row) << row["_id"];
  }
  // The previous stage's result reached the rows, and the fixture is not trivial.
  EXPECT_EQ(s.store.standings.get("g1_a")->at("prelimResult"), 1);
  // Equal rows would not reveal a flag missing from both sides, so the flags are checked by value
  // as well.
  EXPECT_TRUE(s.store.standings.get("g1_d")->at("paused").get<bool>());
  EXPECT_TRUE(s.store.standings.get("g1_c")->at("deactivated").get<bool>());
}

}  // namespace standings_view_test
