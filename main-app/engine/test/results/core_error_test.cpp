/*
 * Checks what callers can read from the core errors and how these errors leave the engine. A table
 * of throwing lambdas covers class name, key, details and text form, and separate tests cover the
 * fallback for absent names, translation through a callback, and the state assertion. The bridge
 * test registers a throwing command and reads the JSON that dispatch makes of the exception, so
 * name, message and details must survive the trip as plain data.
 */
#include "util/core_error.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bridge/registry.hpp"

using namespace zel;

namespace {
// One expected error. The lambda throws instead of the test body, so one loop with a single catch
// of the CoreError base can check all the concrete classes.
struct ErrorCase {
  std::function<void()> raise;
  std::string name;
  std::string key;
  Json details;
  std::string text;
};
}  // namespace

TEST(CoreError, KeysDetailsNamesAndTextForm) {
  const std::vector<ErrorCase> cases = {
      {[] { throw InvalidTournamentStateError("running"); }, "InvalidTournamentStateError",
       "ZEL_CORE-ERROR-INVALID_TOURNAMENT_STATE", Json{{"state", "running"}},
       R"(ZEL_CORE-ERROR-INVALID_TOURNAMENT_STATE ({"state":"running"}))"},
      {[] { throw LateCheckInNotPossibleError(); }, "LateCheckInNotPossibleError",
       "ZEL_CORE-ERROR-LATE_CHECK_IN_NOT_POSSIBLE", Json{{"message", "Check-in is not possible anymore"}},
       R"(ZEL_CORE-ERROR-LATE_CHECK_IN_NOT_POSSIBLE ({"message":"Check-in is not possible anymore"}))"},
      {[] {
         throw NotEnoughEntriesError(Json{{"_id", "d1"}, {"name", "Open Singles"}, {"shortName", "OS"}});
       },
       "NotEnoughEntriesError", "ZEL_CORE-ERROR-NOT_ENOUGH_ENTRIES",
       Json{{"disciplineName", "Open Singles"}, {"disciplineShortName", "OS"}},
       R"(ZEL_CORE-ERROR-NOT_ENOUGH_ENTRIES ({"disciplineName":"Open Singles","disciplineShortName":"OS"}))"},
      {[] { throw NoNewRoundPossibleError(); }, "NoNewRoundPossibleError", "ZEL_CORE-ERROR-NO_NEW_ROUND_POSSIBLE",
       Json::object(), "ZEL_CORE-ERROR-NO_NEW_ROUND_POSSIBLE ({})"},
      {[] { throw InvalidPouleSizeError("B", 2); }, "InvalidPouleSizeError", "ZEL_CORE-ERROR-INVALID_POULE_SIZE",
       Json{{"pouleName", "B"}, {"count", 2}}, R"(ZEL_CORE-ERROR-INVALID_POULE_SIZE ({"pouleName":"B","count":2}))"},
      {[] { throw InvalidPoulesEntryCountError(5); }, "InvalidPoulesEntryCountError",
       "ZEL_CORE-ERROR-INVALID_POULES_ENTRY_COUNT", Json{{"count", 5}},
       R"(ZEL_CORE-ERROR-INVALID_POULES_ENTRY_COUNT ({"count":5}))"},
  };
  for (const auto& c : cases) {
    try {
      c.raise();
      ADD_FAILURE() << "no throw for " << c.name;
    } catch (const CoreError& e) {
      EXPECT_EQ(e.name(), c.name);
      // what() carries the bare key, while toString() adds the details in brackets; text that
      // needs the details cannot be built from what() alone.
      EXPECT_EQ(std::string(e.what()), c.key);
      EXPECT_EQ(e.key(), c.key);
      EXPECT_EQ(e.details(), c.details) << c.name;
      // Comparing the dumped texts also fixes the order of the fields, which clients see in the
      // serialized form.
      EXPECT_EQ(e.details().dump(), c.details.dump()) << "field order of " << c.name;
      EXPECT_EQ(e.toString(), c.text);
    }
  }
}

TEST(CoreError, MissingDisciplineNamesBecomeEmptyTexts) {
  NotEnoughEntriesError e(Json{{"_id", "d1"}});
  // The extra parentheses keep the commas inside the braces from being read as further macro
  // arguments.
  EXPECT_EQ(e.details(), (Json{{"disciplineName", ""}, {"disciplineShortName", ""}}));
}

TEST(CoreError, TranslatedMessagePassesKeyAndDetails) {
  InvalidPouleSizeError e("A", 1);
  std::string seenKey;
  Json seenParams;
  // The callback stands in for a translator: it receives the key and the details as parameters,
  // and its return value becomes the message. Both are copied out so they can be checked after the
  // call.
  std::string text = e.translatedMessage([&](const std::string& key, const Json& params) {
    seenKey = key;
    seenParams = params;
    return "Poule " + params["pouleName"].get<std::string>() + " has only 1 entry";
  });
  EXPECT_EQ(text, "Poule A has only 1 entry");
  EXPECT_EQ(seenKey, "ZEL_CORE-ERROR-INVALID_POULE_SIZE");
  EXPECT_EQ(seenParams["count"], 1);
}

TEST(CoreError, CrossesTheBridgeWithClassNameKeyAndDetails) {
  // Both paths end in a throw, so the return type is written out; left to deduction it would be
  // void instead of Json.
  bridge::Registry::instance().add("coreErrorTest.raise", [](const Json& args) -> Json {
    if (args.value("kind", "") == "state") throw InvalidTournamentStateError("finished");
    // The second request sends no kind, so the test above fails and its value ends up here.
    throw UnreachableCaseError(args.value("value", Json()));
  });
  Json state = Json::parse(bridge::dispatch("coreErrorTest.raise", R"({"kind":"state"})"));
  EXPECT_EQ(state["error"]["name"], "InvalidTournamentStateError");
  EXPECT_EQ(state["error"]["message"], "ZEL_CORE-ERROR-INVALID_TOURNAMENT_STATE");
  EXPECT_EQ(state["error"]["details"], (Json{{"state", "finished"}}));
  Json unreachable = Json::parse(bridge::dispatch("coreErrorTest.raise", R"({"value":"swisss"})"));
  EXPECT_EQ(unreachable["error"]["name"], "UnreachableCaseError");
  // This error puts the value into the message itself, as JSON, so a text appears in quotes while
  // the number 3 stays bare.
  EXPECT_EQ(unreachable["error"]["message"], "Unreachable case: \"swisss\"");
}

TEST(UnreachableCaseError, WritesTheValueAsJson) {
  EXPECT_STREQ(UnreachableCaseError(Json(3)).what(), "Unreachable case: 3");
  EXPECT_STREQ(UnreachableCaseError(Json{{"a", 1}}).what(), "Unreachable case: {\"a\":1}");
}

TEST(AssertTournamentState, PassesAllowedStatesAndThrowsTheActualOne) {
  EXPECT_NO_THROW(assertTournamentState("running", {"check-in", "running"}));
  try {
    assertTournamentState("planned", {"check-in", "running"});
    ADD_FAILURE() << "no throw";
  } catch (const InvalidTournamentStateError& e) {
    // The details name the state that was found, not the states that were allowed.
    EXPECT_EQ(e.details(), (Json{{"state", "planned"}}));
  }
}
