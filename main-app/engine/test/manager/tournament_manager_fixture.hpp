#pragma once
// A tournament manager over a store in manual flush mode, with a fixed clock
// and seeded random sources, and builders for the usual tournament states.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/registry.hpp"
#include "core/persistence.hpp"
#include "core/record.hpp"
#include "manager/tournament_manager.hpp"
#include "standings/standings_store.hpp"
#include "util/json.hpp"
#include "util/random.hpp"

namespace zel::test {

inline ByteSource lcgBytes(std::uint32_t seed) {
  auto state = std::make_shared<std::uint32_t>(seed);
  return [state](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      *state = *state * 1664525u + 1013904223u;
      out[i] = static_cast<std::uint8_t>(*state >> 24);
    }
  };
}

inline ChangeHandlerOptions manualHandler(const Clock* clock) {
  ChangeHandlerOptions o;
  o.manualMode = true;
  o.timestampGenerator = clock;
  o.randomBytes = lcgBytes(11);
  return o;
}

inline Json playerEntry(const std::string& id, const std::string& first = "F", const std::string& last = "L") {
  return Json{{"_id", id}, {"type", "player"}, {"firstName", first}, {"lastName", last}};
}

inline Json teamEntry(const std::vector<std::string>& members) {
  std::vector<std::string> sorted = members;
  std::sort(sorted.begin(), sorted.end());
  std::string id;
  for (const auto& m : sorted) id += (id.empty() ? "" : "_") + m;
  Json players = Json::array();
  for (const auto& m : members) players.push_back(m);
  return Json{{"_id", id}, {"type", "team"}, {"players", players}};
}

inline Json playerList(int count, const std::string& prefix = "p") {
  Json out = Json::array();
  for (int i = 1; i <= count; ++i) out.push_back(playerEntry(prefix + std::to_string(i)));
  return out;
}

class ManagerTest : public ::testing::Test {
 protected:
  ManualClock clock{1700000000000};
  TournamentRepos store{"t1"};
  PersistenceService p{store, manualHandler(&clock), standings::calculatorHooks()};
  TournamentManager m{"t1", p, &clock, std::make_shared<SeededRandomSource>(5)};
  std::string d;  // first discipline
  std::string s;  // its first stage

  void SetUp() override { drain(); }

  static void drain() {
    bridge::takeLogs();
    bridge::takeEvents();
  }

  // Closes the pending batch (if any) so that later checks see only what follows.
  void flush() { p.changeHandler.createTransaction(); }

  // A tournament in "check-in" with a singles discipline (mode `mode`) holding
  // `entries` players p1..pN.
  void checkIn(int entries, const std::string& mode = "swiss", const std::string& entryType = "single") {
    m.createTournament("table_soccer", Json{{"name", "Cup"}});
    Json discipline = m.addDisciplineWithStage("Singles", "S", "Qualification", entryType, mode,
                                               buildDefaultStageOptions(), Json::object());
    d = str(discipline, "_id");
    s = str(p.reader.stagesByDiscipline(d)[0], "_id");
    m.prepareForCheckIn(0);
    if (entries > 0) m.addEntriesToDiscipline(playerList(entries), d);
    flush();
    drain();
  }

  // checkIn, `courts` courts, the stage started (courts filled automatically).
  void running(int entries, int courts, const std::string& mode = "swiss") {
    checkIn(entries, mode);
    m.ensureCourts(courts);
    m.startStages({s});
    flush();
    drain();
  }

  std::string groupId() const { return str(p.reader.groupsByStage(s)[0], "_id"); }

  // Takes every match off its court (test set-up, written directly).
  void freeAllCourts() {
    std::vector<std::string> courts, matches;
    for (const auto& am : p.reader.activeMatchesByTournament("t1")) {
      courts.push_back(str(am, "courtId"));
      matches.push_back(str(am, "matchId"));
    }
    p.writer.removeActiveMatches(courts);
    p.writer.unplanMatches(matches);
    flush();
    drain();
  }

  std::size_t activeMatches() const { return store.activeMatches.size(); }

  // The info lines of the manager since the last drain.
  static std::vector<std::string> infoLines() {
    std::vector<std::string> out;
    for (const auto& line : bridge::takeLogs())
      if (line["level"] == "info" && line["name"] == "TournamentManager") out.push_back(line["message"]);
    return out;
  }

  std::string matchId(int k = 0) const {
    std::vector<const Json*> list = store.matches.all();
    std::vector<Json> ms;
    for (const auto& mm : p.reader.matchesByGroup(groupId())) ms.push_back(mm);
    return str(ms.at(static_cast<std::size_t>(k)), "_id");
  }
};

}  // namespace zel::test
