#pragma once
// GroupDistribution: the list operations with which the group-editing page
// deals entries into groups. Items are entry ids; a group is a list of ids.
#include <functional>
#include <string>
#include <vector>

#include "util/random.hpp"

namespace zel::standings {

struct GroupDistribution {
  using Items = std::vector<std::string>;
  using Groups = std::vector<std::vector<std::string>>;

  // Until no item is left, the group with the fewest members (the first of
  // equal ones) receives an item taken from a uniformly random position of the
  // list. The list itself is consumed unless `inPlace` is false.
  static void addRandomTeamsToGroups(Items& items, Groups& groups, RandomSource& random, bool inPlace = true);

  // Walks the items from the front: items failing the predicate stay in the
  // list, every other item is taken out and added to the group with the fewest
  // members (the first of equal ones). What stays in the list was not
  // distributed. With `inPlace` false the list is left as it was.
  static void addOrderedTeamsToGroups(Items& items, Groups& groups, bool inPlace = true,
                                      const std::function<bool(const std::string&)>& predicate = nullptr);

  // Pools the members of all groups (group after group), shuffles the pool,
  // empties every group and deals the pool with addRandomTeamsToGroups.
  static void shuffleGroups(Groups& groups, RandomSource& random);
};

}  // namespace zel::standings
