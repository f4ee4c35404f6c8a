/*
 * Exercises the tournament store through its public calls: writes, unique keys, index lookups,
 * change notifications and nested checkpoints. A test builds its own store, usually fills it with
 * seed from the core fixture, writes to it and then compares records, counts or dumped JSON, where
 * field order is part of the result. Notifications are read through a recorder that sees only what
 * is sent after it is attached, and only while the store's streams are on. The ISO time helpers
 * are checked here as well.
 */
#include "core/repos.hpp"

#include <gtest/gtest.h>

#include "core/record.hpp"
#include "core_fixture.hpp"
#include "util/errors.hpp"

using namespace zel;
using namespace zel::test;

namespace {
// The listener captures this, so the recorder must stay at its address for as long as the store
// may still send a notification.
struct Recorder {
  std::vector<RepoChange> seen;
  void attach(TournamentRepos& store) {
    store.setListener([this](const RepoChange& c) { seen.push_back(c); });
  }
};
}  // namespace

TEST(TournamentRepos, NamedAfterTheTournament) {
  TournamentRepos store("t9", true);
  EXPECT_EQ(store.name(), "t9.db");
  EXPECT_FALSE(store.getTournamentId().has_value());
}

TEST(TournamentRepos, TournamentLookupWithAnotherIdFails) {
  TournamentRepos store("t1");
  seed(store);
  EXPECT_EQ(str(store.findTournamentById("t1"), "name"), "Cup");
  try {
    store.findTournamentById("t2");
    FAIL();
  } catch (const EngineError& e) {
    // The message carries the id the store was built with, t1, and not the id that was asked for,
    // t2.
    EXPECT_STREQ(e.what(), "Tournament not found (t1)");
  }
  EXPECT_THROW(store.updateTournament("t2", J(R"({"name":"x"})")), EngineError);
}

TEST(TournamentRepos, DuplicateUniqueKeyFails) {
  TournamentRepos store("t1");
  store.insert(store.courts, J(R"({"_id":"c1","number":1,"name":"1"})"));
  try {
    store.insert(store.courts, J(R"({"_id":"c1","number":2,"name":"2"})"));
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Duplicate key c1 in courts");
  }
  // The refused insert must not have touched the first record: its number is still 1, not 2.
  EXPECT_EQ(integer(*store.courts.get("c1"), "number"), 1);
}

TEST(TournamentRepos, MergeKeepsFieldOrderAndRemovesAbsentFields) {
  TournamentRepos store("t1");
  store.insert(store.matches, J(R"({"_id":"m1","state":"open","winner":0,"x":null})"));
  Json patch = Json::object();
  // absent() asks for the field to be removed, which is different from null: winner disappears,
  // while x, stored as null and not named in the patch, stays null. The changed state keeps its
  // second place and the new extra goes to the end.
  patch["winner"] = absent();
  patch["state"] = "played";
  patch["extra"] = 1;
  store.merge(store.matches, "m1", patch);
  EXPECT_EQ(store.matches.get("m1")->dump(), R"({"_id":"m1","state":"played","x":null,"extra":1})");
}

TEST(TournamentRepos, IndexesFollowUpdatesAndListFields) {
  TournamentRepos store("t1");
  // A list field is indexed under each of its elements, so s1 counts for d1 and d2, and d2 starts
  // with two stages. When the merge swaps the list for d3, s1 has to leave the answer for d2,
  // which drops to 1, and appear under d3.
  store.insert(store.stages, J(R"({"_id":"s1","disciplineIds":["d1","d2"]})"));
  store.insert(store.stages, J(R"({"_id":"s2","disciplineIds":["d2"]})"));
  EXPECT_EQ(store.stageCount("d2"), 2u);
  store.merge(store.stages, "s1", J(R"({"disciplineIds":["d3"]})"));
  EXPECT_EQ(store.stageCount("d2"), 1u);
  EXPECT_EQ(store.stageCount("d3"), 1u);
  ASSERT_EQ(store.stages.all().size(), 2u);
  EXPECT_EQ(str(*store.stages.all()[0], "_id"), "s1");  // an update keeps the record's place
}

TEST(TournamentRepos, NotificationPayloadsPerRepository) {
  TournamentRepos store("t1", true);
  Recorder rec;
  rec.attach(store);
  // With streams on, the seed writes fill places 0 to 4 of the list, so the three inserts below
  // are found at 5, 6 and 7.
  seed(store);
  store.insert(store.activeMatches, J(R"({"courtId":"c1","matchId":"m1","announced":false})"));
  store.insert(store.courtAssignments, J(R"({"_id":"c1_t1","courtId":"c1","tournamentId":"t1"})"));
  store.insert(store.standings, J(R"({"_id":"g1_e1","groupId":"g1","entryId":"e1"})"));
  // The last argument silences this removal: five seed notifications and three inserts make up the
  // eight, and the last one is still of kind insert.
  store.remove(store.standings, "g1_e1", true);
  ASSERT_EQ(rec.seen.size(), 8u);
  EXPECT_EQ(rec.seen[0].repo, "tournaments");
  EXPECT_EQ(rec.seen[0].payload, "t1");
  EXPECT_EQ(rec.seen[1].repo, "disciplines");
  EXPECT_EQ(rec.seen[1].payload, "d1");
  EXPECT_EQ(rec.seen[5].repo, "activeMatches");
  EXPECT_EQ(rec.seen[5].payload["matchId"], "m1");
  // A court assignment is reported under courts with the court's id as payload, not under its own
  // key c1_t1.
  EXPECT_EQ(rec.seen[6].repo, "courts");
  EXPECT_EQ(rec.seen[6].payload, "c1");
  EXPECT_EQ(rec.seen[7].repo, "standings");
  // Standings are reported by group, not by row, so the payload names g1 and leaves out g1_e1.
  EXPECT_EQ(rec.seen[7].payload, J(R"({"groupId":"g1"})"));
  EXPECT_EQ(rec.seen[7].kind, "insert");
}

TEST(TournamentRepos, DisabledStreamsEmitNothingAlsoOnClear) {
  TournamentRepos store("t1", false);
  Recorder rec;
  rec.attach(store);
  seed(store);
  store.clear();
  EXPECT_TRUE(rec.seen.empty());
  EXPECT_EQ(store.tournament(), nullptr);
  EXPECT_EQ(store.stages.size(), 0u);
  // Switching the streams on does not replay earlier writes. The second clear runs on a store that
  // is already empty and is announced all the same.
  store.setStreamsEnabled(true);
  store.clear();
  EXPECT_EQ(rec.seen.size(), 14u);
  EXPECT_EQ(rec.seen[0].kind, "clear");
}

TEST(TournamentRepos, NotifyAllChangedSendsOnePerRecordAndOnePerStandingsGroup) {
  TournamentRepos store("t1", false);
  seed(store);
  // Both rows belong to g1 and must share one notification; counted by row, the total at the end
  // would be 7 and not 6.
  store.insert(store.standings, J(R"({"_id":"g1_a","groupId":"g1"})"));
  store.insert(store.standings, J(R"({"_id":"g1_b","groupId":"g1"})"));
  Recorder rec;
  rec.attach(store);
  // With streams off, even this explicit request sends nothing.
  store.notifyAllChanged();
  EXPECT_TRUE(rec.seen.empty());
  store.setStreamsEnabled(true);
  store.notifyAllChanged();
  // tournament, discipline, stage, group, round, one standings group
  EXPECT_EQ(rec.seen.size(), 6u);
}

TEST(TournamentRepos, OrderCountersCountPerParent) {
  TournamentRepos store("t1");
  seed(store);
  // These counts serve as the order of the next child, so each must look at its own parent only.
  // The seed adds no matches, hence 0 for r1.
  EXPECT_EQ(store.disciplineCount("t1"), 1u);
  EXPECT_EQ(store.stageCount("d1"), 1u);
  EXPECT_EQ(store.groupCount("s1"), 1u);
  EXPECT_EQ(store.roundCount("g1"), 1u);
  EXPECT_EQ(store.matchCount("r1"), 0u);
}

TEST(IsoTime, WritesAsToIsoString) {
  EXPECT_EQ(isoTime(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(isoTime(1700000000123LL), "2023-11-14T22:13:20.123Z");
  // Times before 1970 must be rounded down, not towards zero: -1 is the last millisecond of 1969.
  EXPECT_EQ(isoTime(-1), "1969-12-31T23:59:59.999Z");
  // 2000 is a leap year because it is divisible by 400, although it ends a century.
  EXPECT_EQ(isoTime(951782400000LL), "2000-02-29T00:00:00.000Z");
  EXPECT_EQ(parseIsoTime("2023-11-14T22:13:20.123Z").value(), 1700000000123LL);
  // 23:13:20 at +01:00 is 22:13:20 in UTC, and a missing fraction counts as zero milliseconds.
  EXPECT_EQ(parseIsoTime("2023-11-14T23:13:20+01:00").value(), 1700000000000LL);
  EXPECT_FALSE(parseIsoTime("yesterday").has_value());
}

// Every kind of write inside a checkpoint is taken back by a rollback: the
// records, their order, the index answers and the tournament record are as at
// the mark, and the listener never hears of the writes. A commit keeps them
// and sends the held notifications in order; checkpoints nest.
TEST(TournamentRepos, RollbackTakesEveryWriteBackAndCommitSendsTheHeldNotifications) {
  // Flattens the state a rollback has to restore into one string. Each collection is walked in its
  // own order, so a record that comes back in another place also changes the string.
  auto content = [](TournamentRepos& store) {
    std::string out = store.tournament() ? store.tournament()->dump() : "-";
    for (Collection* c : store.collections())
      for (const Json* r : c->all()) out += c->name() + r->dump();
    // The index is asked separately, since a stale index entry would not show in a comparison of
    // the records alone.
    for (const char* g : {"g1", "g2"})
      for (const Json* r : store.matches.where("groupId", g)) out += std::string(g) + str(*r, "_id");
    for (const Json* r : store.matches.where("entryIds", "a")) out += "a" + str(*r, "_id");
    return out;
  };
  struct Case {
    const char* name;
    std::function<void(TournamentRepos&)> writes;
  };
  // Each case has to change what content() sees, otherwise the ASSERT_NE below stops the test.
  const std::vector<Case> cases = {
      {"insert",
       [](TournamentRepos& s) {
         s.insert(s.matches, match("m9", {"a", "b"}, 2));
       }},
      {"put with a new key",
       [](TournamentRepos& s) { s.put(s.matches, "m1", J(R"({"_id":"m7","groupId":"g2","entryIds":["c"]})")); }},
      {"merge in place",
       [](TournamentRepos& s) { s.merge(s.matches, "m2", J(R"({"groupId":"g2","state":"played"})")); }},
      {"remove", [](TournamentRepos& s) { s.remove(s.matches, "m1"); }},
      {"tournament", [](TournamentRepos& s) { s.updateTournament("t1", J(R"({"name":"Other"})")); }},
      {"clear, then new records",
       [](TournamentRepos& s) {
         s.clear();
         s.setTournament(J(R"({"_id":"t1","name":"New"})"));
         s.insert(s.matches, match("m1", {"x", "y"}));
       }},
      {"one record written many ways",
       [](TournamentRepos& s) {
         // Repeated writes to one record have to be undone right back to the mark: m1 is removed,
         // added again behind m2 and moved to g2, and the record under m2 is replaced by one with
         // the key m1x.
         s.remove(s.matches, "m1");
         s.insert(s.matches, match("m1", {"b", "a"}, 5));
         s.merge(s.matches, "m1", J(R"({"groupId":"g2"})"));
         s.put(s.matches, "m2", J(R"({"_id":"m1x","groupId":"g1","entryIds":["a"]})"));
         s.upsert(s.courts, J(R"({"_id":"c1","number":1})"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TournamentRepos store("t1", true);
    seed(store);
    store.insert(store.matches, match("m1", {"a", "b"}));
    store.insert(store.matches, match("m2", {"c", "d"}, 1));
    Recorder rec;
    rec.attach(store);
    const std::string before = content(store);
    {
      StoreCheckpoint outer(store);
      {
        StoreCheckpoint inner(store);
        c.writes(store);
      }  // an inner checkpoint left without commit rolls back alone
      EXPECT_EQ(content(store), before);
      // The same writes run again, now dropped by the outer checkpoint; this also shows that the
      // inner rollback left the store fit for writing.
      c.writes(store);
      ASSERT_NE(content(store), before);
    }
    EXPECT_EQ(content(store), before);
    EXPECT_TRUE(rec.seen.empty());
    // The same writes committed: kept, and heard of once the outer checkpoint ends.
    TournamentRepos direct("t1", false);
    // This store takes the writes without a checkpoint and serves as the expected result for the
    // committed ones.
    seed(direct);
    direct.insert(direct.matches, match("m1", {"a", "b"}));
    direct.insert(direct.matches, match("m2", {"c", "d"}, 1));
    c.writes(direct);
    StoreCheckpoint outer(store);
    StoreCheckpoint inner(store);
    c.writes(store);
    // An inner commit only hands its notifications on to the outer checkpoint, so the listener
    // still hears nothing.
    inner.commit();
    EXPECT_TRUE(rec.seen.empty());
    outer.commit();
    EXPECT_EQ(content(store), content(direct));
    EXPECT_FALSE(rec.seen.empty());
    // New records after a rollback take their places after the kept ones.
    store.insert(store.matches, match("m0", {"e", "f"}, 3));
    EXPECT_EQ(str(*store.matches.all().back(), "_id"), "m0");
  }
}
