/*
 * Turns a fixed table per player count into the complete list of rounds. The schedules are
 * gathered into one map on first use, and roundsByIndex expands a table into teams, matches and
 * rounds of player indexes. The string and JSON variants both call roundsByIndex and merely
 * replace indexes by the given players, so they pair identically for the same count.
 */
#include "modes/whist.hpp"

#include "modes/whist_tables_data.hpp"
#include "util/errors.hpp"

namespace zel::modes {

namespace {

using Type = WhistSchedule::Type;

// The eight tables written out here are fixed: other valid tables order the
// teams differently and would change the schedule. The other 41 counts come
// from whist_tables_data.cpp.
std::map<int, WhistSchedule> buildSchedules() {
  std::map<int, WhistSchedule> s;
  s[4] = {Type::Cyclical, {0, 1, 2, 3}};
  s[5] = {Type::Cyclical, {2, 3, 4, 1}};
  s[8] = {Type::Cyclical, {2, 3, 4, 6, 5, 1, 7, 0}};
  s[9] = {Type::Direct,
          {1, 2, 3, 6, 4, 8, 5, 7, 2, 0, 4, 7, 5, 6, 3, 8, 0, 1, 5, 8, 3, 7, 4, 6, 4, 5, 6, 0, 7, 2, 8, 1, 5, 3, 7, 1,
           8, 0, 6, 2, 3, 4, 8, 2, 6, 1, 7, 0, 7, 8, 0, 3, 1, 5, 2, 4, 8, 6, 1, 4, 2, 3, 0, 5, 6, 7, 2, 5, 0, 4, 1, 3}};
  s[12] = {Type::Cyclical, {2, 3, 1, 6, 8, 10, 4, 7, 5, 9, 11, 0}};
  s[13] = {Type::Cyclical, {3, 4, 2, 8, 5, 7, 10, 1, 9, 12, 6, 11}};
  s[16] = {Type::Cyclical, {12, 13, 3, 9, 4, 6, 14, 2, 7, 11, 5, 10, 1, 8, 15, 0}};
  s[17] = {Type::Cyclical, {14, 15, 2, 4, 5, 8, 7, 13, 12, 16, 1, 9, 6, 11, 3, 10}};
  for (const auto& generated : whist_data::generatedTables()) {
    if (s.count(generated.playerCount)) continue;  // the written-out tables win
    s[generated.playerCount] = {Type::Cyclical, std::vector<int>(generated.table, generated.table + generated.length)};
  }
  return s;
}

// One rotation step in place. Even: [0, 1, 2, 3] becomes [0, 2, 3, 1]. Odd: [0, 1, 2, 3, 4]
// becomes [1, 2, 3, 4, 0].
void rotate(std::vector<int>& players) {
  if (players.size() < 2) return;
  if (players.size() % 2 == 0) {
    // index 0 stays; the player at index 1 moves to the end
    int moved = players[1];
    players.erase(players.begin() + 1);
    players.push_back(moved);
  } else {
    int moved = players[0];
    players.erase(players.begin());
    players.push_back(moved);
  }
}

}  // namespace

Json WhistSchedule::toJson() const {
  return Json{{"type", type == Type::Cyclical ? "cyclical" : "direct"}, {"table", table}};
}

const std::map<int, WhistSchedule>& WhistService::schedules() {
  // Built on the first call and constant afterwards, so the pointers handed out by schedule() stay
  // valid.
  static const std::map<int, WhistSchedule> s = buildSchedules();
  return s;
}

const WhistSchedule* WhistService::schedule(std::size_t playerCount) {
  const auto& s = schedules();
  // Refuses large counts before the cast, which keeps the value within int.
  if (playerCount > 1000) return nullptr;
  auto it = s.find(static_cast<int>(playerCount));
  return it == s.end() ? nullptr : &it->second;
}

std::vector<WhistIndexRound> WhistService::roundsByIndex(std::size_t playerCount) {
  const WhistSchedule* found = schedule(playerCount);
  if (!found) throw EngineError(kNoScheduleMessage);
  const int n = static_cast<int>(playerCount);
  const std::vector<int>& table = found->table;

  // Teams in order, then matches of consecutive teams.
  std::vector<WhistIndexTeam> teams;
  // 8 players give 7 rounds, 9 players give 9.
  const int numRounds = n % 2 == 0 ? n - 1 : n;
  if (found->type == Type::Cyclical) {
    std::vector<int> rotation(n);
    for (int i = 0; i < n; ++i) rotation[i] = i;
    for (int k = 0; k < numRounds; ++k) {
      // With 5 players the table {2, 3, 4, 1} first reads teams [2, 3] and [4, 1], and player 0
      // rests. After one rotation the same positions read [3, 4] and [0, 2], and player 1 rests.
      for (std::size_t i = 0; i + 1 < table.size(); i += 2)
        teams.push_back({rotation[table[i]], rotation[table[i + 1]]});
      rotate(rotation);
    }
  } else {
    for (std::size_t i = 0; i + 1 < table.size(); i += 2) teams.push_back({table[i], table[i + 1]});
  }
  std::vector<WhistIndexMatch> matches;
  for (std::size_t i = 0; i + 1 < teams.size(); i += 2) matches.push_back({teams[i], teams[i + 1]});

  // With 8 players, 7 rotations of 4 teams make 28 teams and 14 matches, so 2 per round. The
  // direct table for 9 has 72 values: 36 teams, 18 matches, again 2 per round.
  const std::size_t perRound = matches.size() / static_cast<std::size_t>(numRounds);
  std::vector<WhistIndexRound> rounds(numRounds);
  for (int r = 0; r < numRounds; ++r)
    rounds[r].assign(matches.begin() + static_cast<std::ptrdiff_t>(r * perRound),
                     matches.begin() + static_cast<std::ptrdiff_t>((r + 1) * perRound));
  return rounds;
}

std::vector<WhistRound> WhistService::calculateWhist(const std::vector<std::string>& players) {
  std::vector<WhistRound> rounds;
  for (const auto& indexRound : roundsByIndex(players.size())) {
    WhistRound round;
    for (const auto& m : indexRound)
      round.push_back({WhistTeam{players[m[0][0]], players[m[0][1]]}, WhistTeam{players[m[1][0]], players[m[1][1]]}});
    rounds.push_back(std::move(round));
  }
  return rounds;
}

Json WhistService::calculateWhistJson(const Json& players) {
  if (!players.is_array()) throw EngineError("players must be a list");
  Json rounds = Json::array();
  // The player count alone selects the schedule; the values are placed in the teams as given,
  // without a check of their type.
  for (const auto& indexRound : roundsByIndex(players.size())) {
    Json round = Json::array();
    for (const auto& m : indexRound)
      round.push_back(Json::array(
          {Json::array({players[m[0][0]], players[m[0][1]]}), Json::array({players[m[1][0]], players[m[1][1]]})}));
    rounds.push_back(std::move(round));
  }
  return rounds;
}

}  // namespace zel::modes
