#include "standings/group_distribution.hpp"

#include <memory>

#include "bridge/registry.hpp"
#include "modes/list_helpers.hpp"

namespace zel::standings {

namespace {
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
  Items& pool = inPlace ? items : (copy = items);
  while (!pool.empty()) {
    const std::size_t pick = random.nextBelow(static_cast<std::uint32_t>(pool.size()));
    groups[smallestGroup(groups)].push_back(pool[pick]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
  }
}

void GroupDistribution::addOrderedTeamsToGroups(Items& items, Groups& groups, bool inPlace,
                                                const std::function<bool(const std::string&)>& predicate) {
  if (groups.empty()) return;
  Items kept;
  for (const auto& item : items) {
    if (predicate && !predicate(item)) {
      kept.push_back(item);
      continue;
    }
    groups[smallestGroup(groups)].push_back(item);
  }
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

// ---- bridge: {items, groups} in, {items, groups} out -------------------------

namespace {
GroupDistribution::Items itemsOf(const Json& args) {
  GroupDistribution::Items out;
  if (args.is_object() && args.contains("items") && args["items"].is_array())
    for (const Json& v : args["items"])
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

GroupDistribution::Groups groupsOf(const Json& args) {
  GroupDistribution::Groups out;
  if (!args.is_object() || !args.contains("groups") || !args["groups"].is_array()) return out;
  for (const Json& g : args["groups"]) {
    out.emplace_back();
    if (g.is_array())
      for (const Json& v : g)
        if (v.is_string()) out.back().push_back(v.get<std::string>());
  }
  return out;
}

Json answer(const GroupDistribution::Items& items, const GroupDistribution::Groups& groups) {
  Json out = Json::object();
  out["items"] = items;
  out["groups"] = groups;
  return out;
}

bool inPlaceOf(const Json& args) {
  return !(args.is_object() && args.contains("inPlace") && args["inPlace"].is_boolean() &&
           !args["inPlace"].get<bool>());
}
}  // namespace

ZEL_COMMAND("groupDistribution.addRandomTeamsToGroups", [](const Json& args) -> Json {
  auto items = itemsOf(args);
  auto groups = groupsOf(args);
  auto random = makeUnseededRandom();
  GroupDistribution::addRandomTeamsToGroups(items, groups, *random, inPlaceOf(args));
  return answer(items, groups);
});

ZEL_COMMAND("groupDistribution.addOrderedTeamsToGroups", [](const Json& args) -> Json {
  auto items = itemsOf(args);
  auto groups = groupsOf(args);
  GroupDistribution::addOrderedTeamsToGroups(items, groups, inPlaceOf(args));
  return answer(items, groups);
});

ZEL_COMMAND("groupDistribution.shuffleGroups", [](const Json& args) -> Json {
  auto groups = groupsOf(args);
  auto random = makeUnseededRandom();
  GroupDistribution::shuffleGroups(groups, *random);
  return answer({}, groups);
});

}  // namespace zel::standings
