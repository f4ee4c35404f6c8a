/*
 * Works out even-numbered team splits for a list of players, and supplies order-keeping set
 * operations and id extraction for sides and entry records. Team building runs in two stages: a
 * greedy fill is repeated under shrinking caps until the split fits, then players are dealt into
 * teams of those sizes. The rest are independent functions that keep no state between calls and
 * build new results instead of changing their inputs.
 */
#include "modes/list_helpers.hpp"

#include <limits>

#include "core/ids.hpp"

namespace zel::modes {

namespace {

// Greedy fill: each size takes as many teams as fit into what is left, at most
// its cap.
std::vector<TeamSizeCount> greedyFill(int count, const std::vector<int>& sizes, const std::vector<int>& caps,
                                      int& left) {
  std::vector<TeamSizeCount> out;
  left = count;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    int fit = left / sizes[i];
    if (fit > caps[i]) fit = caps[i];
    TeamSizeCount c;
    c.size = sizes[i];
    c.count = fit;
    // Sizes with a count of 0 are kept too, so that index i means the same size in the result, in
    // sizes and in caps.
    out.push_back(c);
    left -= fit * sizes[i];
  }
  return out;
}

int totalTeams(const std::vector<TeamSizeCount>& d) {
  int total = 0;
  for (const auto& c : d) total += c.count;
  return total;
}

}  // namespace

std::vector<TeamSizeCount> teamSizeDistribution(int count, int maxSize, int minSize, TeamSizeStrategy strategy) {
  // Sizes are divisors in greedyFill, so zero must be stopped here.
  if (minSize <= 0) throw EngineError("minTeamSize must be greater than 0");
  // Equal bounds are rejected as well, so at least two sizes are always tried.
  if (maxSize <= minSize) throw EngineError("maxTeamSize must be greater than minTeamSize");
  std::vector<int> sizes;
  if (strategy == TeamSizeStrategy::maximize) {
    for (int s = maxSize; s >= minSize; --s) sizes.push_back(s);
  } else {
    for (int s = minSize; s <= maxSize; ++s) sizes.push_back(s);
  }
  std::vector<int> caps(sizes.size(), std::numeric_limits<int>::max());
  int left = 0;
  std::vector<TeamSizeCount> dist = greedyFill(count, sizes, caps, left);
  std::size_t turn = 0;
  std::size_t idleTurns = 0;
  // With 4 players and sizes 3 and 2, the first fill gives one team of 3 and leaves 1 over.
  // Capping size 3 at 0 then gives two teams of 2, which ends the loop. If no team remains, every
  // count returned is 0.
  while ((totalTeams(dist) % 2 != 0 || left > 0) && totalTeams(dist) > 0) {
    std::size_t s = turn % sizes.size();
    ++turn;
    if (dist[s].count == 0) {
      // Nothing to withhold at this size; a whole idle cycle ends the search.
      if (++idleTurns >= sizes.size()) break;
      continue;
    }
    idleTurns = 0;
    // A count never exceeds its cap, so this strictly lowers the cap. Caps are never raised again,
    // which makes the search finite.
    caps[s] = dist[s].count - 1;
    dist = greedyFill(count, sizes, caps, left);
  }
  return dist;
}

std::vector<std::vector<std::string>> splitIntoTeams(const std::vector<std::string>& players, int maxSize, int minSize,
                                                     TeamSizeStrategy strategy) {
  std::vector<TeamSizeCount> dist = teamSizeDistribution(static_cast<int>(players.size()), maxSize, minSize, strategy);
  std::vector<int> capacity;
  for (const auto& c : dist)
    for (int i = 0; i < c.count; ++i) capacity.push_back(c.size);
  std::vector<std::vector<std::string>> teams(capacity.size());
  // Without teams no player is placed, and the indexing and modulo below would be invalid.
  if (teams.empty()) return teams;
  std::size_t next = 0;
  for (const auto& player : players) {
    std::size_t tried = 0;
    // For capacities 2 and 3, players 1 to 4 alternate; player 5 finds the first team full and
    // joins the second.
    while (teams[next].size() >= static_cast<std::size_t>(capacity[next]) && tried < teams.size()) {
      next = (next + 1) % teams.size();
      ++tried;
    }
    if (tried == teams.size()) break;  // every team is full: the rest is not placed
    teams[next].push_back(player);
    next = (next + 1) % teams.size();
  }
  return teams;
}

// An empty required list gives true, and repeated ids in it need only one occurrence.
bool containsAll(const std::vector<std::string>& list, const std::vector<std::string>& required) {
  std::set<std::string> have(list.begin(), list.end());
  for (const auto& r : required)
    if (!have.count(r)) return false;
  return true;
}

// Repeats in list survive unless their id is removed.
std::vector<std::string> difference(const std::vector<std::string>& list, const std::vector<std::string>& remove) {
  std::set<std::string> drop(remove.begin(), remove.end());
  std::vector<std::string> out;
  for (const auto& e : list)
    if (!drop.count(e)) out.push_back(e);
  return out;
}

std::vector<std::string> unionOf(const std::vector<std::vector<std::string>>& lists) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (const auto& l : lists)
    for (const auto& e : l)
      if (seen.insert(e).second) out.push_back(e);
  return out;
}

std::vector<std::string> duplicates(const std::vector<std::vector<std::string>>& lists) {
  std::set<std::string> seen;
  std::set<std::string> reported;
  std::vector<std::string> out;
  for (const auto& l : lists)
    for (const auto& e : l) {
      // The second set reports an id once even if it occurs three times. Repeats within a single
      // list count too, and the order is that of second occurrences.
      if (!seen.insert(e).second && reported.insert(e).second) out.push_back(e);
    }
  return out;
}

bool intersects(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::set<std::string> have(a.begin(), a.end());
  for (const auto& e : b)
    if (have.count(e)) return true;
  return false;
}

Json uniqueById(const Json& records) {
  Json out = Json::array();
  std::set<std::string> seen;
  for (const auto& record : records) {
    // The key is the serialized value, so the number 1 and the string "1" differ. Records without
    // an id share the empty key, so only the first of them is kept.
    std::string id = record.contains("_id") ? record.at("_id").dump() : std::string();
    if (seen.insert(id).second) out.push_back(record);
  }
  return out;
}

std::string sideTeamId(const Side& side) {
  if (side.isEntry()) return side.entryId();
  if (side.isPlayers()) return teamId(side.playerSlots());
  return std::string();
}

std::vector<std::string> flattenSides(const MatchSides& match) {
  std::vector<std::string> out;
  for (const auto& side : match)
    for (const auto& id : side.ids()) out.push_back(id);
  return out;
}

std::string firstEntryId(const Side& side) {
  std::vector<std::string> ids = side.ids();
  return ids.empty() ? std::string() : ids.front();
}

std::vector<std::string> entryIdsOf(const Json& entry) {
  std::vector<std::string> out;
  if (entry.contains("_id") && entry.at("_id").is_string()) out.push_back(entry.at("_id").get<std::string>());
  // Players of an entry that is not a team are ignored.
  if (entry.value("type", std::string()) == "team" && entry.contains("players") && entry.at("players").is_array()) {
    for (const auto& p : entry.at("players"))
      if (p.is_string()) out.push_back(p.get<std::string>());
  }
  return out;
}

}  // namespace zel::modes
