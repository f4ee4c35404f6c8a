#include <gtest/gtest.h>

#include <string>

#include "util/json.hpp"

using namespace zel;

// Objects grow by moving their values: keys keep their insertion order, the
// values before a growth keep their content, and a repeated key keeps its
// first place and value.
TEST(JsonObjectMap, GrowingKeepsOrderAndValues) {
  Json object = Json::object();
  for (int i = 0; i < 40; ++i) {
    const std::string key = "k" + std::to_string(39 - i);
    object[key] = Json::array({i, Json::object({{"nested", key}})});
  }
  ASSERT_EQ(object.size(), 40u);
  int i = 0;
  for (auto it = object.begin(); it != object.end(); ++it, ++i) {
    const std::string key = "k" + std::to_string(39 - i);
    EXPECT_EQ(it.key(), key);
    EXPECT_EQ(it.value(), Json::array({i, Json::object({{"nested", key}})}));
  }

  const auto [place, inserted] = object.emplace("k39", 7);
  EXPECT_FALSE(inserted);
  EXPECT_EQ(place.key(), "k39");
  EXPECT_EQ(object["k39"][0], 0);
  EXPECT_EQ(object.size(), 40u);
}

TEST(JsonObjectMap, ParseAndDumpKeepTheTextsOrder) {
  const std::string text = R"({"z":[1,2,{"b":1,"a":2}],"y":"s","x":{"q":null,"p":true},"w":1.5})";
  const Json parsed = Json::parse(text);
  EXPECT_EQ(parsed.dump(), text);
  const Json copy = parsed;
  EXPECT_EQ(copy, parsed);
  Json erased = parsed;
  erased.erase("y");
  EXPECT_EQ(erased.dump(), R"({"z":[1,2,{"b":1,"a":2}],"x":{"q":null,"p":true},"w":1.5})");
}
