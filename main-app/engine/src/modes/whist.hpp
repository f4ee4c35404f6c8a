#pragma once
// Whist schedules: a partner mode for single players in which every player
// partners every other player exactly once and meets every other player
// exactly twice as an opponent, over n - 1 rounds for an even player count n
// and n rounds for an odd one (one player rests in each round). The whole
// schedule comes from a fixed table per player count.
//
// Schedules exist for 49 counts: every n from 4 to 97 with n mod 4 = 0 or 1,
// and 101. All but n = 9 are cyclical:
//  - `cyclical`: `table` lists rotation positions (n values for even n, n - 1
//    for odd n, where the left-out position rests). Round k + 1 reads rotation
//    k of the player list in pairs: positions table[0], table[1] form team 1,
//    table[2], table[3] team 2, and so on; teams 1 and 2 form match 1, 3 and 4
//    match 2, ... A rotation step, for even n, moves the player at index 1 to
//    the end (index 0 stays); for odd n it moves the first player to the end.
//  - `direct` (n = 9): `table` lists player indexes for the whole schedule,
//    read in pairs into teams and in pairs of teams into matches.
// The matches of all rotations, in order, are cut into rounds of
// floor(matches / rounds) matches.
//
// Standalone: the whist mode's newRound answers calculateWhist (each team a
// player-list side), its isCheckInValid answers isCheckInValid(entry count).
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "util/json.hpp"

namespace zel::modes {

struct WhistSchedule {
  enum class Type { Cyclical, Direct };
  Type type = Type::Cyclical;
  std::vector<int> table;

  // {"type": "cyclical" | "direct", "table": [...]}
  Json toJson() const;
};

// A team of two players and a match of two teams, by player index (the
// player's place in the list given to the schedule) or by player id.
using WhistIndexTeam = std::array<int, 2>;
using WhistIndexMatch = std::array<WhistIndexTeam, 2>;
using WhistIndexRound = std::vector<WhistIndexMatch>;
using WhistTeam = std::array<std::string, 2>;
using WhistMatch = std::array<WhistTeam, 2>;
using WhistRound = std::vector<WhistMatch>;

class WhistService {
 public:
  // Player count -> schedule, for the 49 counts that have one.
  static const std::map<int, WhistSchedule>& schedules();
  // The schedule of a count, or nullptr.
  static const WhistSchedule* schedule(std::size_t playerCount);
  static bool hasSchedule(std::size_t playerCount) { return schedule(playerCount) != nullptr; }

  // Every round of the schedule for `playerCount` players by index; a count
  // without a schedule throws EngineError "no Whist schedule found".
  static std::vector<WhistIndexRound> roundsByIndex(std::size_t playerCount);
  // Every round of the schedule for these players (in rank order), each a
  // list of matches [team A, team B] of player ids. Same error.
  static std::vector<WhistRound> calculateWhist(const std::vector<std::string>& players);
  // The same with players given as JSON values, answered as JSON:
  // [[[[a, b], [c, d]], ...], ...].
  static Json calculateWhistJson(const Json& players);

  // Check-in admits exactly the counts that have a schedule (so 0, 1 and 100,
  // which pass the mod-4 rule, are refused before a stage start could fail
  // halfway).
  static bool isCheckInValid(std::size_t entryCount) { return hasSchedule(entryCount); }

  static constexpr const char* kNoScheduleMessage = "no Whist schedule found";
  static constexpr const char* kNoSeedMessage = "Initialize from seed not supported for whist";
};

}  // namespace zel::modes
