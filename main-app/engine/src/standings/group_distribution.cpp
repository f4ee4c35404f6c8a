/*
 * Deals entry ids into groups so that each id goes to the currently smallest group, either in
 * random or in list order. Reshuffling pools all members first and then deals them again at
 * random.
 */
#include "standings/group_distribution.hpp"

#include <memory>

#include "modes/list_helpers.hpp"

namespace zel::standings {

namespace {
// Needs at least one group. The strict comparison keeps the first of equal ones: sizes 2, 1, 1
// give index 1.
std::size_t smallestGroup(const GroupDistribution::Groups& groups) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < groups.size(); ++i)
    if (groups[i].size() < groups[best].size()) best = i;
  return best;
}
}  // namespace

void GroupDistribution::addRandomTeamsToGroups(Items& items, Groups& groups, RandomSource& random, bool inPlace) {
  if (groups.empty()) return;
  Items copy;
  // Without `inPlace` the loop eats a copy, so the caller's list survives.
  Items& pool = inPlace ? items : (copy = items);
  while (!pool.empty()) {
    const std::size_t pick = random.nextBelow(static_cast<std::uint32_t>(pool.size()));
    groups[smallestGroup(groups)].push_back(pool[pick]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
  }
}

void GroupDistribution::addOrderedTeamsToGroups(Items& items, Groups& groups, bool inPlace,
                                                const std::function<bool(const std::string&)>& predicate) {
  // Leaves the items untouched, as smallestGroup cannot work on no groups.
  if (groups.empty()) return;
  Items kept;
  for (const auto& item : items) {
    if (predicate && !predicate(item)) {
      kept.push_back(item);
      continue;
    }
    groups[smallestGroup(groups)].push_back(item);
  }
  // Without a predicate nothing was kept, so this empties the caller's list.
  if (inPlace) items = std::move(kept);
}

void GroupDistribution::shuffleGroups(Groups& groups, RandomSource& random) {
  Items pool;
  for (auto& g : groups) {
    pool.insert(pool.end(), g.begin(), g.end());
    g.clear();
  }
  modes::shuffleInPlace(pool, random);
  addRandomTeamsToGroups(pool, groups, random);
}

}  // namespace zel::standings
