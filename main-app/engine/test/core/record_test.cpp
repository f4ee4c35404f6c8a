#include "core/record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace record_test {

using namespace zel;

// One placed field read over records of changing layouts: each answer is the record's own
// field, wherever the field was in the record before.
TEST(PlacedField, FindsTheFieldWhereverItMoved) {
  struct Case {
    const char* record;
    const char* expected;  // the value as JSON text, or nullptr when missing
  };
  const Case cases[] = {
      {R"({"_id":"m1","order":1,"state":"played"})", "1"},
      {R"({"_id":"m2","order":2,"state":"open"})", "2"},       // the same place
      {R"({"order":3,"_id":"m3"})", "3"},                      // an earlier place
      {R"({"_id":"m4","state":"bye","x":0,"order":4})", "4"},  // a later place
      {R"({"_id":"m5","orders":5,"state":"bye","order2":6})", nullptr},
      {R"({"_id":"m6"})", nullptr},  // shorter than the place
      {R"({})", nullptr},
      {R"(["order",7])", nullptr},  // no object
      {R"("order")", nullptr},
      {R"({"_id":"m7","state":"open","x":1,"order":null})", "null"},
  };
  PlacedField order("order");
  for (const Case& c : cases) {
    const Json record = Json::parse(c.record);
    const Json* found = order.in(record);
    if (!c.expected) {
      EXPECT_EQ(found, nullptr) << c.record;
      EXPECT_TRUE(order.value(record).is_null()) << c.record;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.record;
    EXPECT_EQ(found, &record["order"]) << c.record;  // the record's own value, not a copy
    EXPECT_EQ(found->dump(), c.expected) << c.record;
  }
}

TEST(FieldMostlyLast, FindsTheFieldInAnyPlace) {
  struct Case {
    const char* record;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"_id":"g_a","points":2,"hash":"h1"})", R"("h1")"},
      {R"({"hash":"h2","_id":"g_a","points":2})", R"("h2")"},
      {R"({"_id":"g_a","hash":"h3","points":2})", R"("h3")"},
      {R"({"_id":"g_a","hashes":"x","hasH":1})", nullptr},
      {R"({"hash":null})", "null"},
      {R"({})", nullptr},
      {R"(["hash"])", nullptr},
      {R"(null)", nullptr},
  };
  for (const Case& c : cases) {
    const Json record = Json::parse(c.record);
    const Json* found = fieldMostlyLast(record, "hash");
    if (!c.expected) {
      EXPECT_EQ(found, nullptr) << c.record;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.record;
    EXPECT_EQ(found, field(record, "hash")) << c.record;
    EXPECT_EQ(found->dump(), c.expected) << c.record;
  }
}

}  // namespace record_test
