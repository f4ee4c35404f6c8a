/*
 * Checks how a command's arguments are declared, checked and read, and what several registered
 * commands answer. A declaration text is parsed into specs, an Args object checks a JSON object
 * against them as it is constructed, and its readers then give typed values or fallbacks. The
 * tests that go through dispatch send a command name with JSON text and look into the "ok" or
 * "error" member of the answer. Bad arguments show as EngineError, while a wrong declaration or an
 * undeclared read shows as std::logic_error.
 */
#include "bridge/command.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "bridge/registry.hpp"
#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace command_test {

using zel::EngineError;
using zel::Json;
using namespace zel::bridge;

namespace {

// The message of the EngineError that checking `args` against `specs` raises ("" when none).
std::string refusal(const char* specs, const char* args) {
  // Parsing stays outside the try, so an error from the declaration or from broken JSON text is
  // not taken for a refusal.
  const auto declared = parseArgSpecs(specs);
  const Json values = Json::parse(args);
  try {
    // Construction alone runs the check, so nothing needs to be read from the object.
    Args checked(values, declared);
    return "";
  } catch (const EngineError& e) {
    return e.what();
  }
}

Json dispatched(const std::string& name, const std::string& args) { return Json::parse(dispatch(name, args)); }

}  // namespace

// A null counts as missing for a required argument. The "?" only allows leaving an argument out: a
// value that is given must still fit its type, as force with "yes" shows. A list of ids is refused
// as a whole for one element that is no text, such as the 2 in ["a",2].
TEST(CommandArgs, AreCheckedAgainstTheDeclarationWithTheArgumentsName) {
  struct Case {
    const char* specs;
    const char* args;
    std::string message;
  };
  for (const auto& c : {
           Case{"stageId: text", R"({})", "Missing argument: stageId"},
           Case{"stageId: text", R"({"stageId":null})", "Missing argument: stageId"},
           Case{"stageId: text", R"({"stageId":7})", "Argument must be a text: stageId"},
           Case{"entryIds: ids", R"({"entryIds":["a",2]})", "Argument must be a list of ids: entryIds"},
           Case{"entryIds: ids", R"({"entryIds":"a"})", "Argument must be a list of ids: entryIds"},
           Case{"n: int", R"({"n":1.5})", "Argument must be a whole number: n"},
           Case{"n: int", R"({"n":"1"})", "Argument must be a whole number: n"},
           Case{"x: number", R"({"x":true})", "Argument must be a number: x"},
           Case{"force?: bool", R"({"force":"yes"})", "Argument must be a boolean: force"},
           Case{"options?: record", R"({"options":[]})", "Argument must be an object: options"},
           Case{"rounds?: list", R"({"rounds":{}})", "Argument must be a list: rounds"},
           Case{"options?: record, force?: bool, n: int", R"({"n":3})", ""},
           Case{"value: json", R"({"value":[1,{"a":null}]})", ""},
       })
    EXPECT_EQ(refusal(c.specs, c.args), c.message) << c.specs << " " << c.args;
}

TEST(CommandArgs, ReadDefaultsOnlyForArgumentsLeftOut) {
  const auto specs = parseArgSpecs("name?: text, n?: int, flag?: bool, ids?: ids, options?: record, value?: json");
  const Json none = Json::object();
  Args empty(none, specs);
  EXPECT_FALSE(empty.has("name"));
  EXPECT_EQ(empty.text("name", "x"), "x");
  EXPECT_EQ(empty.integer("n", 4), 4);
  EXPECT_TRUE(empty.flag("flag", true));
  EXPECT_TRUE(empty.ids("ids").empty());
  // Without a fallback in the call, an omitted record reads as an empty object, but an omitted
  // json value reads as null.
  EXPECT_EQ(empty.value("options"), Json::object());
  EXPECT_TRUE(empty.value("value").is_null());
  // Being optional in the declaration is not enough here: text() without a fallback still throws
  // when the argument is absent.
  EXPECT_THROW(empty.text("name"), EngineError);
  const Json given = Json::parse(R"({"name":"a","n":2.0,"flag":false,"ids":["p"],"options":{"k":1}})");
  Args full(given, specs);
  EXPECT_EQ(full.text("name", "x"), "a");
  // 2.0 passes as a whole number because the value counts, not its spelling; 1.5 is refused in the
  // test above.
  EXPECT_EQ(full.integer("n", 4), 2);
  // The given false differs from the fallback true, so a reader that confused "false" with "left
  // out" would fail here.
  EXPECT_FALSE(full.flag("flag", true));
  EXPECT_EQ(full.ids("ids"), std::vector<std::string>{"p"});
  EXPECT_EQ(full.value("options"), Json::parse(R"({"k":1})"));
  // Reading an argument the declaration does not name is a programming error.
  EXPECT_THROW(full.text("other"), std::logic_error);
  // The name is declared and present, but as a text: the reader must match the declared type.
  EXPECT_THROW(full.integer("name"), std::logic_error);
}

TEST(CommandArgs, MalformedDeclarationsAreProgrammingErrors) {
  // The three refused forms are a name without a type, an unknown type word and a name declared
  // twice.
  EXPECT_THROW(parseArgSpecs("stageId"), std::logic_error);
  EXPECT_THROW(parseArgSpecs("stageId: string"), std::logic_error);
  EXPECT_THROW(parseArgSpecs("a: text, a: int"), std::logic_error);
  EXPECT_EQ(parseArgSpecs(" a: text , b?: ids ").size(), 2u);
}

TEST(CommandRegistry, ListsEveryCommandWithItsDeclaration) {
  const Json commands = dispatched("bridge.commands", "{}")["ok"];
  ASSERT_TRUE(commands.is_array());
  // Points into commands, which stays alive and unchanged until the end of the test.
  const Json* deal = nullptr;
  for (const auto& c : commands)
    if (c["name"] == "listHelpers.dealIntoGroups") deal = &c;
  ASSERT_NE(deal, nullptr);
  EXPECT_EQ((*deal)["args"], Json::parse(R"([{"name":"list","type":"list","optional":false},
                                              {"name":"n","type":"int","optional":false}])"));
  EXPECT_EQ((*deal)["result"], "T[][]");
}

TEST(DrawHelperCommands, RefuseBadArgumentsWithTheirTexts) {
  struct Case {
    const char* name;
    const char* args;
    std::string message;
  };
  // Builds a JSON list of 513 texts, "e0" to "e512", one more than the 512 the command accepts.
  // The condition puts a comma before each element but the first.
  std::string many = "[";
  for (int i = 0; i < 513; ++i) many += (i ? ",\"e" : "\"e") + std::to_string(i) + "\"";
  many += "]";
  // Needs a named string that outlives the table below, because Case keeps only the pointer from
  // c_str().
  const std::string tooManyEntries = R"({"entries":)" + many + R"(,"startRound":0})";
  for (const auto& c : {
           Case{"listHelpers.dealIntoGroups", R"({"list":["a"],"n":0})", "n must be from 1 to 100000"},
           Case{"listHelpers.buildMatchesByStyle", R"({"list":["a"],"style":"zigzag","size":2})",
                "Unreachable case: \"zigzag\""},
           Case{"listHelpers.interleave", R"({"lists":["a"]})", "Argument must be a list of lists: lists"},
           Case{"eliminationBracket.createEmptyWinners", R"({"size":1000000000})", "size must be from 1 to 131072"},
           Case{"eliminationBracket.getWinner", R"({"match":["a","b"],"winner":0.5})",
                "Argument must be a whole number: winner"},
           Case{"roundRobinDraw.calculateFull", tooManyEntries.c_str(), "entries holds more than 512 entries"},
           Case{"snakeDrawService.calculateRound", R"({"entries":["a","b"],"weights":[1,1.5],"roundIndex":0})",
                "Argument must be a list of whole numbers: weights"},
           Case{"separationSeeder.createSeparationOrder", R"({"groups":["a"]})",
                "Argument must be a list of lists: groups"},
       }) {
    const Json answer = dispatched(c.name, c.args);
    EXPECT_EQ(answer["error"]["message"], c.message) << c.name;
  }
}

TEST(DrawHelperCommands, AnswerWithTheDrawsOfTheEngine) {
  // Elements are dealt in turn: a to group 0, b to group 1, c to group 0 again, so the groups may
  // differ in size.
  EXPECT_EQ(dispatched("listHelpers.dealIntoGroups", R"({"list":["a","b","c"],"n":2})")["ok"],
            Json::parse(R"([["a","c"],["b"]])"));
  // A match with a single entry has that entry as winner although no winner argument is given.
  EXPECT_EQ(dispatched("eliminationBracket.getWinner", R"({"match":["a"]})")["ok"], "a");
  EXPECT_TRUE(dispatched("eliminationBracket.getLoser", R"({"match":["a","b"],"winner":-1})")["ok"].is_null());
  EXPECT_EQ(dispatched("roundRobinScheduler.roundRobinRound", R"({"entries":["A","B","C","D"],"roundIndex":0})")["ok"],
            Json::parse(R"([["A","D"],["B","C"]])"));
  // The draw mode lives in the engine under this handle between calls, so the test has to destroy
  // it at the end.
  const int handle = dispatched("drawMode.create", R"({"modeId":"elimination"})")["ok"].get<int>();
  const std::string args = R"({"handle":)" + std::to_string(handle) + R"(,"roundIndex":0,"numRounds":3})";
  // Round index 0 of three rounds is named FINALS, so the final has index 0 here.
  EXPECT_EQ(dispatched("drawMode.generateRoundName", args)["ok"],
            Json::parse(R"({"name":"FINALS","nameParams":{"denominator":2}})"));
  dispatched("drawMode.destroy", R"({"handle":)" + std::to_string(handle) + "}");
}

// take() moves a value out of arguments the caller gave up and copies from any others; a value
// left out gives the declared fallback either way.
TEST(CommandArgs, TakeMovesOnlyOutOfArgumentsGivenUp) {
  const auto specs = parseArgSpecs("transactions: list, rest?: list");
  Json given = Json::parse(R"({"transactions":[{"number":0},{"number":1}]})");
  // A separate copy to compare with, since given itself is emptied further down.
  const Json kept = given;

  // Without the third argument take() may only copy, so given must be equal to kept afterwards.
  Args borrowed(given, specs);
  EXPECT_EQ(borrowed.take("transactions"), kept["transactions"]);
  EXPECT_EQ(given, kept);

  // The third argument points to the same object as the first and is what permits moving out of
  // it.
  Args owned(given, specs, &given);
  EXPECT_EQ(owned.take("rest"), Json::array());
  EXPECT_EQ(owned.take("transactions"), kept["transactions"]);
  // A moved-from JSON value is null, which is how the test sees that the list was moved and not
  // copied.
  EXPECT_TRUE(given["transactions"].is_null());
}
}  // namespace command_test
