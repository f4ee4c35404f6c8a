// The bridge answers every command with one envelope, also when the command
// runs out of memory: a fixed answer, given without allocating, after which
// the engine goes on.
#include "bridge/registry.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "util/json.hpp"

using zel::Json;
namespace bridge = zel::bridge;

namespace {

// Failures on demand: an allocation failure thrown at once (both builds) and,
// in WebAssembly, the module's memory actually used up to its limit; a thrown
// value that is no exception at all. Added to the engine's registry once.
void addFailingCommands() {
  static const bool added = [] {
    auto& registry = bridge::Registry::instance();
    registry.add("test.failAllocation", [](const Json&) -> Json {
      bridge::log("info", "Test", "about to fail");
      bridge::emit(Json{{"type", "test"}});
      throw std::bad_alloc();
    });
    registry.add("test.throwNumber", [](const Json&) -> Json { throw 42; });
#ifdef __EMSCRIPTEN__
    registry.add("test.exhaustMemory", [](const Json&) -> Json {
      std::vector<std::unique_ptr<char[]>> blocks;
      for (;;) blocks.emplace_back(new char[64 << 20]);
    });
#endif
    return true;
  }();
  (void)added;
}

}  // namespace

// Every failure is answered with a name and a text; an allocation failure
// with the fixed OutOfMemoryError text, dropping what the command queued. The
// next command runs as usual.
TEST(BridgeFailures, AnsweredWithANameAndATextAndTheEngineGoesOn) {
  addFailingCommands();
  struct Case {
    const char* command;
    const char* name;
    const char* message;
  };
  std::vector<Case> cases = {
      {"test.failAllocation", "OutOfMemoryError", "The engine ran out of memory"},
      {"test.throwNumber", "Error", "Unknown engine failure in test.throwNumber"},
  };
#ifdef __EMSCRIPTEN__
  cases.push_back({"test.exhaustMemory", "OutOfMemoryError", "The engine ran out of memory"});
#endif
  for (const Case& c : cases) {
    const char* answer = bridge::answer(c.command, "{}");
    Json parsed = Json::parse(answer);
    EXPECT_EQ(parsed["error"]["name"], c.name) << c.command;
    EXPECT_EQ(parsed["error"]["message"], c.message) << c.command;
    if (std::string(c.name) == "OutOfMemoryError") {
      EXPECT_EQ(answer, bridge::kOutOfMemoryAnswer) << c.command;
      EXPECT_EQ(parsed["events"], Json::array());
      EXPECT_EQ(parsed["logs"], Json::array());
    }
    Json next = Json::parse(bridge::dispatch("ids.teamId", R"({"members":["b","a"]})"));
    EXPECT_EQ(next["ok"], "a_b") << c.command;
    EXPECT_EQ(next["logs"], Json::array()) << c.command;
  }
}

// A command that writes its answer itself: the envelope carries the text as written, a native
// caller gets the value read back, and the declared arguments are checked as for any command.
TEST(BridgeTextCommands, EnvelopeCarriesTheWrittenTextAndNativeCallersTheValue) {
  static const bool added = [] {
    bridge::Registry::instance().add(
        bridge::textCommand("test.writtenText", "count: int", "number[]", [](const bridge::Args& a) -> std::string {
          const int count = a.int32("count");
          bridge::emit(Json{{"type", "test"}});
          std::string out = "[";
          for (int i = 0; i < count; ++i) out += (i ? ", " : "") + std::to_string(i);
          return out + "]";
        }));
    return true;
  }();
  (void)added;
  EXPECT_EQ(bridge::dispatch("test.writtenText", R"({"count":3})"),
            R"({"ok":[0, 1, 2],"events":[{"type":"test"}],"logs":[]})");
  EXPECT_EQ(bridge::Registry::instance().call("test.writtenText", Json{{"count", 2}}), Json::parse("[0,1]"));
  // a native caller drains what the command queued itself
  EXPECT_EQ(bridge::takeEvents(), Json::parse(R"([{"type":"test"}])"));
  EXPECT_EQ(bridge::dispatch("test.writtenText", "{}"),
            R"({"error":{"name":"Error","message":"Missing argument: count","details":{}},"events":[],"logs":[]})");
  // a command answered by value is written as before
  EXPECT_EQ(bridge::dispatch("ids.teamId", R"({"members":["b","a"]})"), R"({"ok":"a_b","events":[],"logs":[]})");
}
