// Objects with very many keys are read, merged, copied and written in time
// linear in their size, with the same key order and the same handling of
// repeated keys as the small objects. (The tests finishing at all is the
// point: each would take minutes with a search per key.)
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bridge/registry.hpp"
#include "core/record.hpp"
#include "util/js_json.hpp"
#include "util/json.hpp"

using namespace zel;

namespace {

constexpr int kWide = 100000;

std::string key(int i) { return "k" + std::to_string(i); }

// {"k0":0,"k1":1,...} with `count` keys, as text.
std::string wideText(int count, const std::string& tail = "") {
  std::string text = "{";
  for (int i = 0; i < count; ++i) text += (i ? ",\"" : "\"") + key(i) + "\":" + std::to_string(i);
  return text + tail + "}";
}

Json wideObject(int count) {
  Json object = Json::object();
  auto& members = object.get_ref<Json::object_t&>();
  for (int i = 0; i < count; ++i) members.appendNew(key(i)) = i;
  return object;
}

// The keys of an object in order, checked against k0, k1, ... from `first`.
void expectKeysInOrder(const Json& object, int count, int first = 0) {
  ASSERT_EQ(object.size(), static_cast<std::size_t>(count));
  int i = first;
  for (auto it = object.begin(); it != object.end(); ++it, ++i) {
    ASSERT_EQ(it.key(), key(i));
    ASSERT_EQ(it.value(), i);
  }
}

}  // namespace

// parseJson reads every text as Json::parse does: values, key order, a
// repeated key (first place, last value) in small and in indexed objects, and
// the same errors.
TEST(WideObjects, ParseJsonReadsAsJsonParse) {
  const std::string indexed = wideText(40, R"(,"k3":"again","k39":[1])");
  for (const std::string& text : {
           std::string(
               R"({"b":1,"a":{"y":[1,2.5,-3,1e300],"x":null},"c":"\u00e9\n","d":true,"e":18446744073709551615})"),
           std::string(R"({"a":1,"b":2,"a":3})"),
           indexed,
           std::string(R"([{"k":1,"k":{"z":1}},[],{},"s",-0])"),
           std::string("  17 "),
       }) {
    EXPECT_EQ(parseJson(text).dump(), Json::parse(text).dump()) << text;
  }
  const Json repeated = parseJson(indexed);
  EXPECT_EQ(repeated.size(), 40u);
  EXPECT_EQ(std::next(repeated.begin(), 3).key(), "k3");
  EXPECT_EQ(repeated["k3"], "again");
  EXPECT_EQ(repeated["k39"], Json::array({1}));

  for (const std::string& text : {std::string(R"({"a":1,})"), std::string(R"({"a" 1})"), std::string("[1] 2"),
                                  std::string(""), wideText(40, R"(,"k40":)")}) {
    std::string expected, got;
    try {
      static_cast<void>(Json::parse(text));
    } catch (const Json::exception& e) {
      expected = e.what();
    }
    try {
      static_cast<void>(parseJson(text));
    } catch (const Json::exception& e) {
      got = e.what();
    }
    EXPECT_FALSE(expected.empty()) << text;
    EXPECT_EQ(got, expected) << text;
  }
}

// One object of 100,000 keys through each path that reads or rebuilds a whole
// object.
TEST(WideObjects, EveryPathIsLinear) {
  struct Case {
    const char* path;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"parseJson",
       [] {
         Json parsed = parseJson(wideText(kWide, R"(,"k7":7)"));
         expectKeysInOrder(parsed, kWide);
       }},
      {"bridge call",
       [] {
         // Arguments are read once by the bridge; the command ignores the extra keys.
         std::string args = wideText(kWide, R"(,"members":["b","a"])");
         Json answer = Json::parse(bridge::dispatch("ids.teamId", args));
         EXPECT_EQ(answer["ok"], "a_b") << answer.dump().substr(0, 200);
       }},
      {"store command",
       [] {
         // A patch through the store's bridge: arguments decoded, the change applied and recorded.
         const int store = Json::parse(bridge::dispatch("repos.create", R"({"tournamentId":"t1"})"))["ok"];
         const std::string h = std::to_string(store);
         bridge::dispatch("persistence.create", R"({"store":)" + h + R"(,"options":{"manualMode":true}})");
         bridge::dispatch(
             "writer.addTournament",
             R"({"store":)" + h + R"(,"tournament":{"_id":"t1","sport":"table_soccer","state":"planned"}})");
         Json answer = parseJson(
             bridge::dispatch("writer.updateTournament",
                              R"({"store":)" + h + R"(,"tournamentId":"t1","patch":)" + wideText(kWide) + "}"));
         EXPECT_FALSE(answer.contains("error")) << answer.dump().substr(0, 200);
         Json stored =
             parseJson(bridge::dispatch("reader.tournamentById", R"({"store":)" + h + R"(,"tournamentId":"t1"})"));
         EXPECT_EQ(stored["ok"].size(), static_cast<std::size_t>(kWide) + 3);
         EXPECT_EQ(stored["ok"]["k99999"], 99999);
         bridge::dispatch("repos.destroy", R"({"store":)" + h + "}");
       }},
      {"mergeInto",
       [] {
         // A patch setting every other key, removing k1 and adding keys at the end.
         Json record = wideObject(kWide);
         Json patch = Json::object();
         for (int i = kWide - 1; i >= 0; i -= 2) patch.get_ref<Json::object_t&>().appendNew(key(i)) = i;
         patch["k1"] = absent();
         patch[key(kWide)] = kWide;
         mergeInto(record, patch);
         ASSERT_EQ(record.size(), static_cast<std::size_t>(kWide));
         EXPECT_EQ(record.begin().key(), "k0");
         EXPECT_EQ(std::next(record.begin()).key(), "k2");
         EXPECT_EQ(std::prev(record.end()).key(), key(kWide));
         EXPECT_FALSE(record.contains("k1"));
       }},
      {"withoutAbsent",
       [] {
         Json object = wideObject(kWide);
         object[key(kWide)] = absent();
         expectKeysInOrder(withoutAbsent(object), kWide);
       }},
      {"jsonStringify of index keys",
       [] {
         // Array-index keys given in descending order are written in ascending order.
         Json object = Json::object();
         for (int i = kWide - 1; i >= 0; --i) object.get_ref<Json::object_t&>().appendNew(std::to_string(i)) = i;
         const std::string text = jsonStringify(object);
         EXPECT_EQ(text.substr(0, 16), R"({"0":0,"1":1,"2")");
         EXPECT_EQ(text.substr(text.size() - 14), R"("99999":99999})");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    c.run();
  }
}
