/*
 * Gives the manager tests a small tournament whose runs can be repeated exactly. FlowTest owns the
 * store, and the persistence service p works on it; tests write through p.writer, read through
 * p.reader and build managers from `services`, so all of them see the same records. The time
 * stands still and both random sources have fixed seeds. A derived test has to call makeTournament
 * before it adds disciplines, and a stage needs its entries before it is started.
 */
#pragma once
// A store with its persistence service in manual flush mode, a fixed clock, a
// seeded random source and the manager services over them, with builders for
// tournaments, disciplines, stages and results.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/persistence.hpp"
#include "core/record.hpp"
#include "manager/court_manager.hpp"
#include "manager/discipline_manager.hpp"
#include "manager/group_manager.hpp"
#include "manager/stage_manager.hpp"
#include "standings/standings_store.hpp"
#include "util/json.hpp"
#include "util/random.hpp"

namespace zel::test {

// A linear congruential generator whose unsigned arithmetic wraps at 2^32 by design. The state
// sits behind a shared pointer, so copies of the returned function continue one sequence instead
// of each repeating it.
inline ByteSource flowBytes(std::uint32_t seed) {
  auto state = std::make_shared<std::uint32_t>(seed);
  return [state](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      *state = *state * 1664525u + 1013904223u;
      // Takes the top byte, because the low bits of such a generator repeat after short periods.
      out[i] = static_cast<std::uint8_t>(*state >> 24);
    }
  };
}

// Keeps the pointer to the clock, so the clock must outlive the service that gets these options.
inline ChangeHandlerOptions flowHandler(const Clock* clock) {
  ChangeHandlerOptions o;
  o.manualMode = true;
  o.timestampGenerator = clock;
  o.randomBytes = flowBytes(7);
  return o;
}

// The id alone decides who the player is: using it again in another discipline means the same
// person.
inline Json flowPlayer(const std::string& id) {
  return Json{{"_id", id}, {"type", "player"}, {"firstName", id}, {"lastName", "L"}};
}

// The id does not depend on the order of the members, while the player list keeps it: {"b", "a"}
// gives the id "a_b" and the players b, a.
inline Json flowTeam(const std::vector<std::string>& members) {
  std::vector<std::string> sorted = members;
  std::sort(sorted.begin(), sorted.end());
  std::string id;
  for (const auto& m : sorted) id += (id.empty() ? "" : "_") + m;
  Json players = Json::array();
  for (const auto& m : members) players.push_back(m);
  return Json{{"_id", id}, {"type", "team"}, {"players", players}};
}

// One set to 7 per match; `draw` allows drawn encounters.
inline Json flowOptions(bool draw = false, Json extra = Json::object()) {
  Json o = Json{{"pointsForWin", 2},
                {"pointsForDraw", 1},
                {"matchConfigurations",
                 Json::array({Json{{"name", "Default"}, {"draw", draw}, {"numPoints", 7}, {"numSets", 1}}})},
                {"eliminationThirdPlace", true},
                {"randomizeEntries", true}};
  // Merged last, so that a test can add options such as preDrawMatches to these defaults.
  mergeInto(o, extra);
  return o;
}

// Three levels: the list of encounters, the sets of one encounter and the two scores of a set.
// oneSet(7, 2) is [[[7, 2]]].
inline Json oneSet(int a, int b) { return Json::array({Json::array({Json::array({a, b})})}); }

class FlowTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared. p needs the store and the clock, and
  // services needs p and random, so this order must be kept.
  ManualClock clock{1700000000000};
  TournamentRepos store{"t1"};
  PersistenceService p{store, flowHandler(&clock), standings::calculatorHooks()};
  SeededRandomSource random{42};
  ManagerServices services{store, p.reader, p.writer, clock, random, {}, {}, {}};
  std::string t = "t1";

  void makeTournament(const std::string& announcement = "manual") {
    p.writer.addTournament(Json{{"_id", t},
                                {"sport", "table_soccer"},
                                {"name", "Cup"},
                                {"state", "running"},
                                {"options", Json{{"matchAnnouncement", announcement}}}});
  }

  // A discipline with one planned stage of `mode`; gives the stage id.
  std::string makeStage(const std::string& mode, int entries, const Json& options = flowOptions(),
                        const std::string& prefix = "p", std::string* disciplineOut = nullptr) {
    // Each call creates a discipline of its own. To put a second stage into an existing
    // discipline, add it through p.writer.
    Json d =
        p.writer.addDiscipline(t, Json{{"name", "Singles " + prefix}, {"shortName", "S"}, {"entryType", "single"}});
    Json st =
        p.writer.addStage(t, {str(d, "_id")}, Json{{"name", "Q"}, {"tournamentMode", mode}, {"options", options}});
    Json list = Json::array();
    // Ids count from 1: the prefix "a" with 4 entries gives a1 to a4. Two stages with the same
    // prefix share their players.
    for (int i = 1; i <= entries; ++i) list.push_back(flowPlayer(prefix + std::to_string(i)));
    // With 0 entries the stage stays empty, and a test can add players of its own before starting
    // it.
    if (entries > 0) p.writer.addEntriesToDiscipline(list, t, str(d, "_id"), str(st, "_id"));
    if (disciplineOut) *disciplineOut = str(d, "_id");
    return str(st, "_id");
  }

  // Takes the first group without checking that there is one, so the stage must already have its
  // group.
  std::string onlyGroup(const std::string& stageId) { return str(p.reader.groupsByStage(stageId)[0], "_id"); }

  Json matchesOf(const std::string& groupId) { return p.reader.matchesByGroup(groupId); }

  std::vector<Json> matchesIn(const std::string& groupId, const std::string& state) {
    std::vector<Json> out;
    for (const auto& m : p.reader.matchesByGroup(groupId))
      if (str(m, "state") == state) out.push_back(m);
    return out;
  }

  // Uses only the ids of the given match and reads the rest again, so an older copy can be passed.
  void save(const Json& match, int a, int b, bool live = false) {
    StageManager(services, str(match, "stageId"))
        .saveMatchResult(p.reader.matchById(str(match, "_id")), oneSet(a, b), live, true, Json());
  }

  // Match values held by a test are copies that do not follow later changes; this reads the
  // current record.
  Json reload(const Json& match) { return p.reader.matchById(str(match, "_id")); }
};

// Expects `body` to throw an engine error of exactly `text`.
#define EXPECT_ENGINE_ERROR(body, text)                    \
  do {                                                     \
    try {                                                  \
      body;                                                \
      ADD_FAILURE() << "no error, expected: " << (text);   \
    } catch (const ::zel::EngineError& e) {                \
      EXPECT_EQ(std::string(e.what()), std::string(text)); \
    }                                                      \
  } while (0)

}  // namespace zel::test
