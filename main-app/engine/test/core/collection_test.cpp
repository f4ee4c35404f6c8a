/*
 * Checks how records are merged, stripped of absent fields, indexed and undone, first on free
 * functions and single collections, then through a store that owns several. Expected results come
 * from written JSON text, from a second collection built with the final records, or from a twin
 * store changed by the other route. Index checks go through where, so both membership and order
 * count. Most tests run a table of cases and build fresh data for each one, so no case sees the
 * changes of another.
 */
#include "core/collection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/repos.hpp"
#include "util/errors.hpp"

using namespace zel;

namespace {

// Turns the records found into their ids in the order where gave them, so that comparing two
// results also compares order. The record pointers are read at once and not kept, so later changes
// to the collection cannot affect the list.
std::vector<std::string> idsWhere(const Collection& c, const char* field, const char* value) {
  std::vector<std::string> out;
  for (const Json* r : c.where(field, value)) out.push_back(str(*r, "_id"));
  return out;
}

using Ids = std::vector<std::string>;

}  // namespace

// A merge sets the fields its patch names where they are, adds the new ones at the end in the
// patch's order and removes the absent ones; texts replace texts of either length.
TEST(Collection, MergeIntoSetsAddsAndRemovesFields) {
  // The name has 26 characters, more than common string implementations store inline, while the
  // state is short, so replacing either one covers both ways of storing text.
  const Json record = Json::parse(R"({"_id":"m1","state":"open","encounters":[],"name":"a name past the short size"})");
  struct Case {
    const char* name;
    Json patch;
    const char* expected;
  };
  // The case that does all three at once shows the order rule: points comes first in the patch but
  // is new, so it goes to the end; name disappears; state changes in second place. The result
  // reads _id, state, encounters, points.
  const Case cases[] = {
      {"short text over short text", Json{{"state", "played"}},
       R"({"_id":"m1","state":"played","encounters":[],"name":"a name past the short size"})"},
      {"long text over long text", Json{{"name", "another name, a good deal longer than the first"}},
       R"({"_id":"m1","state":"open","encounters":[],"name":"another name, a good deal longer than the first"})"},
      {"short text over long text", Json{{"name", "b"}}, R"({"_id":"m1","state":"open","encounters":[],"name":"b"})"},
      {"number over text", Json{{"state", 7}},
       R"({"_id":"m1","state":7,"encounters":[],"name":"a name past the short size"})"},
      {"text over list", Json{{"encounters", "none"}},
       R"({"_id":"m1","state":"open","encounters":"none","name":"a name past the short size"})"},
      {"list over list", Json::parse(R"({"encounters":[[[7,5]]]})"),
       R"({"_id":"m1","state":"open","encounters":[[[7,5]]],"name":"a name past the short size"})"},
      {"null over text", Json{{"state", nullptr}},
       R"({"_id":"m1","state":null,"encounters":[],"name":"a name past the short size"})"},
      {"removed", Json{{"state", absent()}}, R"({"_id":"m1","encounters":[],"name":"a name past the short size"})"},
      {"absent and not held", Json{{"winner", absent()}},
       R"({"_id":"m1","state":"open","encounters":[],"name":"a name past the short size"})"},
      {"added in the patch's order", Json::parse(R"({"winner":0,"points":[1,0]})"),
       R"({"_id":"m1","state":"open","encounters":[],"name":"a name past the short size","winner":0,"points":[1,0]})"},
      {"set, removed and added at once", Json{{"points", Json::array({1, 0})}, {"name", absent()}, {"state", "played"}},
       R"({"_id":"m1","state":"played","encounters":[],"points":[1,0]})"},
      {"empty patch", Json::object(),
       R"({"_id":"m1","state":"open","encounters":[],"name":"a name past the short size"})"},
  };
  for (const Case& c : cases) {
    // Each case merges into its own copy, so the shared record stays as the starting point for the
    // next one.
    Json merged = record;
    mergeInto(merged, c.patch);
    EXPECT_EQ(merged.dump(), c.expected) << c.name;
  }
  // A target that is no object is replaced: 5 merged with one field becomes an object holding just
  // that field.
  Json notAnObject = 5;
  mergeInto(notAnObject, Json{{"a", "x"}});
  EXPECT_EQ(notAnObject.dump(), R"({"a":"x"})");
  // A list is refused as a patch, and the target must come out of the failed merge unchanged.
  // ADD_FAILURE does not leave the test, so the comparison after the catch runs even when nothing
  // was thrown.
  Json held = record;
  try {
    mergeInto(held, Json::array());
    ADD_FAILURE() << "a list taken as a patch";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "A patch must be an object");
  }
  EXPECT_EQ(held, record);
}

// A stored record's copy leaves out its absent fields at every depth and gives absent list items
// as null; everything else is copied as it is, in its order.
TEST(Collection, WithoutAbsentLeavesOutAbsentFieldsAtEveryDepth) {
  // Absent fields sit at three depths: b at the top, d inside c, and f in an object within the
  // list e. The absent item of e becomes null, not a gap, so the object after it stays at index 2.
  // The keys are not in alphabetical order, so a copy that sorted them would fail.
  const Json nested =
      Json{{"z", 1},
           {"b", absent()},
           {"c", Json{{"d", absent()}, {"e", Json::array({1, absent(), Json{{"f", absent()}, {"g", "x"}}})}}},
           {"a", "a text past the short size"}};
  struct Case {
    const char* name;
    Json value;
    const char* expected;
  };
  const Case cases[] = {
      {"nested", nested, R"({"z":1,"c":{"e":[1,null,{"g":"x"}]},"a":"a text past the short size"})"},
      {"nothing absent", Json::parse(R"({"y":[[],{}],"x":{"w":null,"v":1.5}})"),
       R"({"y":[[],{}],"x":{"w":null,"v":1.5}})"},
      {"only absent fields", Json{{"a", absent()}, {"b", absent()}}, "{}"},
      {"a list", Json::array({absent(), "x", absent()}), R"([null,"x",null])"},
      {"absent itself", absent(), "null"},
      {"a text", "x", R"("x")"},
      {"a number", -3, "-3"},
  };
  // An absent value that is no field of an object has nothing to be left out of, so on its own it
  // comes back as null.
  for (const Case& c : cases) EXPECT_EQ(withoutAbsent(c.value).dump(), c.expected) << c.name;
}

// Replacing and modifying in place touch only the indexes whose field changed; every index
// must still answer as if it were rebuilt.
TEST(Collection, IndexesFollowReplaceAndModify) {
  struct Case {
    const char* name;
    const char* after;  // the record m1 becomes
  };
  // With overlapping lists, m1 goes from a,b to b,c: it must vanish under a, stay under b and
  // appear under c. There it belongs before m2, although m2 was indexed under c first. For values
  // that are not strings, the test asks just for agreement with a fresh build, not for a
  // particular answer.
  const Case cases[] = {
      {"unchanged", R"({"_id":"m1","groupId":"g1","entryIds":["a","b"],"state":"open"})"},
      {"other fields only", R"({"_id":"m1","groupId":"g1","entryIds":["a","b"],"state":"played","winner":0})"},
      {"string index changed", R"({"_id":"m1","groupId":"g2","entryIds":["a","b"]})"},
      {"list overlaps", R"({"_id":"m1","groupId":"g1","entryIds":["b","c"]})"},
      {"field removed", R"({"_id":"m1","entryIds":["a","b"]})"},
      {"field added back", R"({"_id":"m1","groupId":"g1","entryIds":["a","b"],"roundId":"r1"})"},
      {"not a string", R"({"_id":"m1","groupId":7,"entryIds":"a"})"},
  };
  for (bool inPlace : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inPlace ? " (modify)" : " (replace)"));
      // Record m1 sits between two others that share some of its values, so a wrong removal or a
      // wrong position shows up in their results too.
      Collection col("matches", "_id", {"groupId", "entryIds", "roundId"});
      col.insert(Json::parse(R"({"_id":"m0","groupId":"g1","entryIds":["b"]})"));
      col.insert(Json::parse(R"({"_id":"m1","groupId":"g1","entryIds":["a","b"],"state":"open"})"));
      col.insert(Json::parse(R"({"_id":"m2","groupId":"g2","entryIds":["c"]})"));
      const Json after = Json::parse(c.after);
      // Both ways of changing m1 end in the same record: modify hands the stored record to the
      // callback to overwrite, replace takes the new one whole.
      if (inPlace)
        col.modify("m1", [&](Json& r) { r = after; });
      else
        col.replace("m1", after);
      // The same answers as a collection built with m1 in its new form.
      Collection expected("matches", "_id", {"groupId", "entryIds", "roundId"});
      expected.insert(Json::parse(R"({"_id":"m0","groupId":"g1","entryIds":["b"]})"));
      expected.insert(after);
      expected.insert(Json::parse(R"({"_id":"m2","groupId":"g2","entryIds":["c"]})"));
      // Crosses three fields with seven values, most of which match nothing, so an entry left
      // behind under an old value is caught as well as a missing one.
      for (const char* field : {"groupId", "entryIds", "roundId"})
        for (const char* value : {"g1", "g2", "a", "b", "c", "r1", "7"})
          EXPECT_EQ(idsWhere(col, field, value), idsWhere(expected, field, value)) << field << "=" << value;
      EXPECT_EQ(*col.get("m1"), after);
      EXPECT_EQ(str(*col.all()[1], "_id"), "m1");  // the record keeps its place
    }
}

// The records of one value come back in insertion order however they lie among the records
// of other values: in one run, alternating, or with records removed and added between them.
TEST(Collection, WhereGivesTheRecordsOfAValueInInsertionOrder) {
  Collection col("matches", "_id", {"groupId"});
  auto add = [&](const std::string& id, const char* group) { col.insert(Json{{"_id", id}, {"groupId", group}}); };
  for (int i = 0; i < 3; ++i) add("a" + std::to_string(i), "g1");  // a run
  for (int i = 0; i < 3; ++i) {
    add("b" + std::to_string(i), "g2");  // alternating
    add("c" + std::to_string(i), "g1");
  }
  add("d0", "g2");
  add("d1", "g2");
  EXPECT_EQ(idsWhere(col, "groupId", "g1"), (Ids{"a0", "a1", "a2", "c0", "c1", "c2"}));
  EXPECT_EQ(idsWhere(col, "groupId", "g2"), (Ids{"b0", "b1", "b2", "d0", "d1"}));
  // One record is taken from inside the first run of g1 and one from the alternating part of g2,
  // so the order must survive gaps in both.
  col.remove("a1");
  col.remove("b2");
  add("e0", "g1");
  col.replace("d0", Json{{"_id", "d0"}, {"groupId", "g1"}});  // keeps its place
  // d0 joined g1 after e0 was added, yet it comes before e0, because order follows the place in
  // the collection and not the time a record took on the value.
  EXPECT_EQ(idsWhere(col, "groupId", "g1"), (Ids{"a0", "a2", "c0", "c1", "c2", "d0", "e0"}));
  EXPECT_EQ(idsWhere(col, "groupId", "g2"), (Ids{"b0", "b1", "d1"}));
  // A value that no record holds gives an empty result, not an error.
  EXPECT_EQ(idsWhere(col, "groupId", "g3"), Ids{});
}

// A merge in place looks only at the indexes of the fields its patch names; every index must
// still answer as if it were rebuilt, and an undo gives the record and its entries back.
TEST(Collection, IndexesFollowMergeInPlace) {
  // This patch names 22 fields: it changes groupId, removes state and adds f0 to f19. Undo must
  // therefore drop twenty new fields and bring back two old ones.
  Json manyFields = Json{{"groupId", "g2"}, {"state", absent()}};
  for (int i = 0; i < 20; ++i) manyFields["f" + std::to_string(i)] = i;
  struct Case {
    const char* name;
    Json patch;
  };
  // Two cases remove groupId and state in opposite orders, since undo has to restore both
  // whichever was removed first. Others name fields m1 does not have or leave the index value as
  // it was, where the index answers must stay the same.
  const Case cases[] = {
      {"other fields only", Json::parse(R"({"state":"played","winner":0})")},
      {"same index value", Json::parse(R"({"groupId":"g1","state":"played"})")},
      {"string index changed", Json::parse(R"({"groupId":"g2"})")},
      {"list overlaps", Json::parse(R"({"entryIds":["b","c"],"winner":1})")},
      {"field removed", Json{{"groupId", absent()}, {"state", absent()}}},
      {"field added", Json::parse(R"({"roundId":"r1"})")},
      {"removed, set and added at once", Json{{"entryIds", absent()}, {"state", "played"}, {"roundId", "r1"}}},
      {"removed last field first", Json{{"state", absent()}, {"groupId", absent()}}},
      {"many fields (the record kept whole)", manyFields},
      {"absent field removed", Json{{"winner", absent()}}},
      {"not a string", Json::parse(R"({"groupId":7,"entryIds":"a"})")},
      {"empty patch", Json::object()},
  };
  const char* const records[] = {R"({"_id":"m0","groupId":"g1","entryIds":["b"]})",
                                 R"({"_id":"m1","groupId":"g1","entryIds":["a","b"],"state":"open"})",
                                 R"({"_id":"m2","groupId":"g2","entryIds":["c"]})"};
  // Null builds the three starting records; otherwise the given record takes the middle place of
  // m1, so insertion order is the same in both builds.
  auto build = [&](const Json* m1) {
    Collection col("matches", "_id", {"groupId", "entryIds", "roundId"});
    for (const char* r : records) col.insert(m1 && str(Json::parse(r), "_id") == "m1" ? *m1 : Json::parse(r));
    return col;
  };
  auto sameAnswers = [](const Collection& col, const Collection& expected) {
    for (const char* field : {"groupId", "entryIds", "roundId"})
      for (const char* value : {"g1", "g2", "a", "b", "c", "r1", "7"})
        EXPECT_EQ(idsWhere(col, field, value), idsWhere(expected, field, value)) << field << "=" << value;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Collection col = build(nullptr);
    // Recording starts and the mark is taken after the inserts but before the merge, so undoing to
    // the mark takes back the merge alone.
    col.setRecording(true);
    const std::size_t mark = col.undoMark();
    // The expected record comes from mergeInto on a copy, which must be made first because merge
    // changes the stored record in place.
    Json after = *col.get("m1");
    mergeInto(after, c.patch);
    const Json& stored = col.merge("m1", c.patch);
    // merge returns a reference to the stored record itself, hence the comparison of addresses.
    EXPECT_EQ(&stored, col.get("m1"));
    EXPECT_EQ(stored, after);
    EXPECT_EQ(str(*col.all()[1], "_id"), "m1");  // the record keeps its place
    sameAnswers(col, build(&after));
    // Undo comes after all checks of the merged state, since stored refers to the live record.
    // When groupId changed to g2, that value gives m1 and m2 before this call and m2 alone after
    // it.
    col.undoTo(mark);
    EXPECT_EQ(*col.get("m1"), Json::parse(records[1]));
    sameAnswers(col, build(nullptr));
  }
}

TEST(Collection, MergeOfAMissingKeyOrWithoutAnObjectFails) {
  Collection col("rounds", "_id", {"groupId"});
  col.insert(Json::parse(R"({"_id":"r1","groupId":"g1"})"));
  struct Case {
    const char* key;
    Json patch;
    const char* error;
  };
  // A missing key fails even with an empty patch, and naming the key field with a new value is
  // refused here, unlike in the store's merge.
  const Case cases[] = {{"r9", Json::object(), "Record not found: r9 in rounds"},
                        {"r1", Json::array(), "A patch must be an object"},
                        {"r1", Json::parse(R"({"_id":"r2"})"), "A merge cannot change _id in rounds"}};
  for (const Case& c : cases) {
    try {
      col.merge(c.key, c.patch);
      ADD_FAILURE() << c.key;
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  // None of the refused merges may leave a trace in the record.
  EXPECT_EQ(*col.get("r1"), Json::parse(R"({"_id":"r1","groupId":"g1"})"));
}

TEST(Collection, ModifyOfAMissingKeyFails) {
  Collection col("rounds", "_id", {"groupId"});
  try {
    // The callback does nothing, so the error can come only from looking up the key.
    col.modify("r9", [](Json&) {});
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Record not found: r9 in rounds");
  }
}

// A merge that names the record's key still moves it (through put); other merges work in place.
TEST(TournamentRepos, MergeThatRenamesTheRecordMovesIt) {
  TournamentRepos store("t1", false);
  store.insert(store.rounds, Json::parse(R"({"_id":"r1","groupId":"g1","index":0})"));
  store.insert(store.rounds, Json::parse(R"({"_id":"r2","groupId":"g1","index":1})"));
  // The collection's own merge refuses a new _id, but the store's accepts it: r1 is gone, and r3
  // stands in its place ahead of r2.
  EXPECT_TRUE(store.merge(store.rounds, "r1", Json::parse(R"({"_id":"r3","groupId":"g2"})")));
  EXPECT_EQ(store.rounds.get("r1"), nullptr);
  ASSERT_NE(store.rounds.get("r3"), nullptr);
  EXPECT_EQ(store.rounds.where("groupId", "g2").size(), 1u);
  EXPECT_EQ(str(*store.rounds.all()[0], "_id"), "r3");
  EXPECT_TRUE(store.merge(store.rounds, "r2", Json::parse(R"({"groupId":"g2","index":5})")));
  EXPECT_EQ(store.rounds.where("groupId", "g1").size(), 0u);
  EXPECT_EQ(store.rounds.where("groupId", "g2").size(), 2u);
  // For a missing key the store's merge returns false, where the collection's throws.
  EXPECT_FALSE(store.merge(store.rounds, "r9", Json::object()));
  try {
    store.merge(store.rounds, "r2", Json::array());
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "A patch must be an object");
  }
  // The index is still 5 from the earlier merge, so the refused list changed nothing.
  EXPECT_EQ(integer(*store.rounds.get("r2"), "index"), 5);
}

// An upsert of a record the caller gives up stores what an upsert of a copy stores: new, with
// absent fields, over a record of the same fields, and over one of other fields.
TEST(TournamentRepos, UpsertOfAGivenUpRecordStoresTheSame) {
  struct Case {
    const char* name;
    const char* stored;  // nullptr: none
    Json record;
  };
  const Case cases[] = {
      {"new", nullptr, Json::parse(R"({"_id":"s1","groupId":"g1","rank":1})")},
      {"new with absent fields", nullptr, Json{{"_id", "s1"}, {"groupId", "g1"}, {"rank", absent()}}},
      {"same fields", R"({"_id":"s1","groupId":"g1","rank":1})",
       Json::parse(R"({"_id":"s1","groupId":"g2","rank":2})")},
      {"other fields", R"({"_id":"s1","groupId":"g1","rank":1})",
       Json{{"_id", "s1"}, {"hash", "h"}, {"rank", absent()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two stores start from the same content and differ only in how the record is handed over, so
    // the test compares the routes without fixing what either one stores.
    TournamentRepos copied("t1", false), moved("t1", false);
    if (c.stored) {
      copied.insert(copied.standings, Json::parse(c.stored));
      moved.insert(moved.standings, Json::parse(c.stored));
    }
    copied.upsert(copied.standings, c.record);
    // Wrapping the record makes a temporary, which selects the upsert for a record given up and
    // leaves the case's own record intact.
    moved.upsert(moved.standings, Json(c.record));
    ASSERT_NE(moved.standings.get("s1"), nullptr);
    EXPECT_EQ(*moved.standings.get("s1"), *copied.standings.get("s1"));
    // Only the case with the same fields moves s1 from g1 to g2, so the count checks that the
    // index followed in both stores.
    EXPECT_EQ(moved.standings.where("groupId", "g2").size(), copied.standings.where("groupId", "g2").size());
  }
}
