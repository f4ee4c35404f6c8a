#pragma once
// List helpers shared by the draws, the qualification seeding and the group page.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modes/mode.hpp"
#include "util/core_error.hpp"
#include "util/random.hpp"

namespace zel::modes {

// Fisher-Yates from the last position down.
template <typename T>
void shuffleInPlace(std::vector<T>& list, RandomSource& random) {
  for (std::size_t i = list.size(); i > 1; --i) {
    std::size_t j = random.nextBelow(static_cast<std::uint32_t>(i));
    std::swap(list[i - 1], list[j]);
  }
}

template <typename T>
std::vector<T> shuffle(std::vector<T> list, RandomSource& random) {
  shuffleInPlace(list, random);
  return list;
}

// Cuts an ordered list into groups of `size`. Styles: "firstWithSecond",
// "firstWithMiddle", "firstWithLast", "random", "lhm", "firstHalfWithRandom".
// With keepRest the elements beyond the last whole group form one further,
// shorter group; without it they are dropped. An unknown style throws
// UnreachableCaseError.
template <typename T>
std::vector<std::vector<T>> buildMatchesByStyle(const std::vector<T>& list, const std::string& style, int size,
                                                bool keepRest, RandomSource& random) {
  if (size < 1) throw EngineError("buildMatchesByStyle: size must be at least 1");
  const std::size_t s = static_cast<std::size_t>(size);
  const std::size_t n = list.size() / s;  // whole groups
  const std::size_t used = n * s;
  std::vector<std::vector<T>> groups;
  if (style == "firstWithSecond") {
    for (std::size_t k = 0; k < n; ++k) groups.emplace_back(list.begin() + k * s, list.begin() + (k + 1) * s);
  } else if (style == "firstWithMiddle") {
    for (std::size_t k = 0; k < n; ++k) {
      std::vector<T> group;
      for (std::size_t j = 0; j < s; ++j) group.push_back(list[k + j * n]);
      groups.push_back(std::move(group));
    }
  } else if (style == "firstWithLast") {
    std::vector<std::vector<T>> blocks;
    for (std::size_t b = 0; b < s; ++b) {
      std::vector<T> block(list.begin() + b * n, list.begin() + (b + 1) * n);
      if (b > 0) std::reverse(block.begin(), block.end());
      blocks.push_back(std::move(block));
    }
    for (std::size_t k = 0; k < n; ++k) {
      std::vector<T> group;
      for (std::size_t b = 0; b < s; ++b) group.push_back(blocks[b][k]);
      groups.push_back(std::move(group));
    }
  } else if (style == "random") {
    std::vector<T> head(list.begin(), list.begin() + used);
    shuffleInPlace(head, random);
    for (std::size_t k = 0; k < n; ++k) groups.emplace_back(head.begin() + k * s, head.begin() + (k + 1) * s);
  } else if (style == "lhm" || style == "firstHalfWithRandom") {
    std::vector<T> rest(list.begin() + n, list.begin() + used);
    shuffleInPlace(rest, random);
    for (std::size_t k = 0; k < n; ++k) {
      std::vector<T> group{list[k]};
      for (std::size_t j = 0; j + 1 < s; ++j) group.push_back(rest[k * (s - 1) + j]);
      groups.push_back(std::move(group));
    }
  } else {
    throw UnreachableCaseError(Json(style));
  }
  if (keepRest && used < list.size()) groups.emplace_back(list.begin() + used, list.end());
  return groups;
}

// Element i goes to group i mod n.
template <typename T>
std::vector<std::vector<T>> dealIntoGroups(const std::vector<T>& list, int n) {
  if (n < 1) throw EngineError("dealIntoGroups: the number of groups must be at least 1");
  std::vector<std::vector<T>> groups(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < list.size(); ++i) groups[i % groups.size()].push_back(list[i]);
  return groups;
}

// First elements of every list in list order, then the second elements, ...
template <typename T>
std::vector<T> interleave(const std::vector<std::vector<T>>& lists) {
  std::vector<T> out;
  std::size_t longest = 0;
  for (const auto& l : lists) longest = std::max(longest, l.size());
  for (std::size_t i = 0; i < longest; ++i)
    for (const auto& l : lists)
      if (i < l.size()) out.push_back(l[i]);
  return out;
}

enum class TeamSizeStrategy { maximize, minimize };

struct TeamSizeCount {
  int size = 0;
  int count = 0;
};

// Numbers of teams per size, sizes from maxSize down to minSize (maximize) or
// up (minimize). When the team count is odd or players are left over, one team
// more is withheld from the sizes in turn and the rest recomputed, until the
// count is even and every player is placed, or no team is left.
std::vector<TeamSizeCount> teamSizeDistribution(int count, int maxSize, int minSize,
                                                TeamSizeStrategy strategy = TeamSizeStrategy::maximize);

// Deals the players in order round-robin into the teams of
// teamSizeDistribution (a full team is skipped).
std::vector<std::vector<std::string>> splitIntoTeams(const std::vector<std::string>& players, int maxSize, int minSize,
                                                     TeamSizeStrategy strategy = TeamSizeStrategy::maximize);

// Set helpers on id lists (first-seen order wherever a list comes back).
bool containsAll(const std::vector<std::string>& list, const std::vector<std::string>& required);
std::vector<std::string> difference(const std::vector<std::string>& list, const std::vector<std::string>& remove);
std::vector<std::string> unionOf(const std::vector<std::vector<std::string>>& lists);
std::vector<std::string> duplicates(const std::vector<std::vector<std::string>>& lists);
bool intersects(const std::vector<std::string>& a, const std::vector<std::string>& b);
// Records (JSON objects with `_id`), the first of each id kept.
Json uniqueById(const Json& records);

// Side helpers.
// An entry id as it is; a player list as its ids sorted and joined with "_"
// (empty slots last, written "<null>"); an empty side gives "".
std::string sideTeamId(const Side& side);
// All defined ids of a match.
std::vector<std::string> flattenSides(const MatchSides& match);
// The first defined id of a side, or "" when none.
std::string firstEntryId(const Side& side);
// An entry record's id, for a team followed by its player ids (absent dropped).
std::vector<std::string> entryIdsOf(const Json& entry);

}  // namespace zel::modes
