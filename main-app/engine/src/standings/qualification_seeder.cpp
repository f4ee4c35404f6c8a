/*
 * Turns the final standings of one stage into the opening matches of the next. The reader's rows
 * are grouped, cut to the wanted range of places, converted into sides (single entries or newly
 * built teams) and handed to the seeding the transition asks for. The resulting matches are then
 * written as JSON together with any team entries that have to be created. A separate check tells
 * whether all poules have final places, which the poule seedings require.
 */
#include "standings/qualification_seeder.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/ids.hpp"
#include "core/record.hpp"
#include "modes/elimination.hpp"
#include "modes/list_helpers.hpp"
#include "modes/mode.hpp"
#include "modes/poules.hpp"
#include "standings/columns.hpp"
#include "standings/compare.hpp"
#include "util/core_error.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"

namespace zel::standings {

namespace {

using modes::Side;

// The source stage's selected columns (the sort uses those with `sort`).
Json selectedColumnsOf(const Json& stage) {
  return getSelectedColumns(str(stage, "tournamentMode"), fieldValue(stage, "options"),
                            fieldValue(fieldValue(stage, "standingsConfig"), "columns"));
}

// Step 3: the place range, ranked across groups place by place.
GroupedRows applyPlaceRange(const GroupedRows& groups, const Json& t, const Json& columns) {
  const Json& from = fieldValue(t, "fromPlace");
  const Json& to = fieldValue(t, "toPlace");
  if (!from.is_number() && !to.is_number()) return groups;
  const long long first = from.is_number() ? static_cast<long long>(from.get<double>()) : 1;
  const long long skip = first - 1;
  // An open end becomes the largest long long. Below, the position is reduced by `skip` before it
  // is compared with `count`, because adding `skip` to this maximum would overflow.
  const long long count =
      to.is_number() ? static_cast<long long>(to.get<double>()) - first + 1 : std::numeric_limits<long long>::max();

  std::size_t largest = 0;
  for (const auto& g : groups) largest = std::max(largest, g.size());
  std::vector<std::vector<bool>> keep(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) keep[i].assign(groups[i].size(), false);
  long long position = 0;  // 0-based ranking position
  for (std::size_t place = 0; place < largest; ++place) {
    // `owner` runs parallel to `rows` and remembers each row's group, since shorter groups drop
    // out at deeper places and the index alone no longer identifies it.
    std::vector<const Json*> rows;
    std::vector<std::size_t> owner;
    for (std::size_t g = 0; g < groups.size(); ++g)
      if (place < groups[g].size()) {
        rows.push_back(&groups[g][place]);
        owner.push_back(g);
      }
    // Here rows without matches and deactivated rows rank last within their place, while paused
    // rows get no special treatment. This is independent of the stage's `hideRemoved` and
    // `hidePaused` settings.
    for (std::size_t i : standingsOrder(rows, columns, true, true, false)) {
      if (position >= skip && position - skip < count) keep[owner[i]][place] = true;
      ++position;
    }
  }
  GroupedRows out;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::vector<Json> kept;
    for (std::size_t r = 0; r < groups[g].size(); ++r)
      if (keep[g][r]) kept.push_back(groups[g][r]);
    // Groups that lose all their rows disappear. This matters later, because a single remaining
    // group is seeded as a table instead of as several groups.
    if (!kept.empty()) out.push_back(std::move(kept));
  }
  return out;
}

std::vector<Side> sidesOfRows(const std::vector<Json>& rows) {
  std::vector<Side> out;
  out.reserve(rows.size());
  for (const Json& row : rows) out.emplace_back(str(row, "entryId"));
  return out;
}

// A row's final poule place (1-4), or nothing.
std::optional<int> poulePlace(const Json& row) {
  const Json& result = fieldValue(row, "result");
  // Without `finalResult` the number in `result` does not count as a place yet.
  if (!flag(row, "finalResult") || !result.is_number()) return std::nullopt;
  const double r = result.get<double>();
  // The range test comes before the cast, so only small values are converted; the last test
  // rejects fractions such as 2.5.
  if (r < 1 || r > 4 || r != static_cast<int>(r)) return std::nullopt;
  return static_cast<int>(r);
}

modes::Seed poulesSeed(const GroupedRows& groups, const std::string& tree) {
  std::vector<std::vector<Side>> placesPerPoule;
  for (const auto& rows : groups) {
    // Indexed by place minus one, so third place goes to index 2; slots of places nobody holds
    // stay empty.
    std::vector<std::optional<Side>> places(4);
    for (const Json& row : rows) {
      auto place = poulePlace(row);
      if (!place) throw EngineError("Poule is not finished: entry " + str(row, "entryId") + " has no final place");
      places[*place - 1] = Side(str(row, "entryId"));
    }
    std::vector<Side> listed;
    for (const auto& p : places)
      if (p) listed.push_back(*p);
    placesPerPoule.push_back(std::move(listed));
  }
  // A ready-made finals order is preferred. When none is returned, the finishers are seeded group
  // by group below.
  if (auto order = modes::PouleDraw::createFinalsOrder(placesPerPoule, tree))
    return modes::EliminationSeeder::createFromTable(*order);
  // Places 1 and 2 ("principale") or 3 and 4 ("complementaire") of each poule.
  std::vector<std::vector<Side>> finishers;
  // An index: 0 selects the slots of places 1 and 2, 2 those of places 3 and 4.
  const std::size_t firstPlace = tree == "principale" ? 0 : 2;
  for (const auto& rows : groups) {
    std::vector<std::optional<Side>> places(4);
    // Dereferencing without a test relies on the first loop, which has already thrown for any row
    // without a final place.
    for (const Json& row : rows) places[*poulePlace(row) - 1] = Side(str(row, "entryId"));
    std::vector<Side> list;
    for (std::size_t p = firstPlace; p < firstPlace + 2; ++p)
      if (places[p]) list.push_back(*places[p]);
    finishers.push_back(std::move(list));
  }
  return modes::EliminationSeeder::createFromGroups(finishers);
}

Json sideJson(const Side& side, bool teamIds) {
  // A single entry is written as its id and a player side as one team id or as the list of its
  // player ids; a side that is neither becomes null.
  if (side.isEntry()) return side.entryId();
  if (side.isPlayers()) {
    const auto ids = side.ids();
    if (teamIds) return teamId(std::vector<std::optional<std::string>>(ids.begin(), ids.end()));
    return ids;
  }
  return nullptr;
}

}  // namespace

Json seedFromStandings(const Json& sourceStage, const GroupedRows& rowsByGroup, const Json& t, RandomSource& random) {
  const Json& options = fieldValue(t, "options");
  const bool transient = modes::lookupModeConfig(str(t, "mode")).transientTeams;
  const Json columns = selectedColumnsOf(sourceStage);
  const GroupedRows groups = applyPlaceRange(rowsByGroup, t, columns);

  const bool createTeams = flag(t, "createTeams");
  std::vector<std::vector<Side>> sides;
  // `sides` keeps one list per remaining group, in group order, because the seedings below treat
  // one list and several lists differently.
  for (const auto& rows : groups) {
    if (!createTeams) {
      sides.push_back(sidesOfRows(rows));
      continue;
    }
    std::vector<std::string> ids;
    for (const Json& row : rows) ids.push_back(str(row, "entryId"));
    const Json& size = fieldValue(options, "numPlayersPerTeam");
    // The upper limit is checked before the number is cast to int. A missing size or one below 1
    // skips the check and gives teams of 2.
    if (size.is_number() && size.get<double>() >= 1)
      limits::checkNumberRange("numPlayersPerTeam", size, 1, limits::kMaxTeamSize);
    const int teamSize = size.is_number() && size.get<double>() >= 1 ? static_cast<int>(size.get<double>()) : 2;
    std::vector<Side> teams;
    // Teams are formed only among entries of the same group. The random source is passed on group
    // by group and again when pairing, so reordering these steps can change the outcome for a
    // given source.
    for (const auto& team : modes::buildMatchesByStyle(ids, str(t, "teamSeedingMode"), teamSize, false, random))
      teams.push_back(Side::players(team));
    sides.push_back(std::move(teams));
  }

  const std::string seeding = str(t, "entrySeedingMode");
  modes::Seed seed;
  if (seeding == "normal") {
    // Several groups are merged into one list before pairing; a single group is used as it stands.
    const std::vector<Side> list = sides.size() == 1 ? sides[0] : modes::interleave(sides);
    for (const auto& pair : modes::buildMatchesByStyle(list, "firstWithSecond", 2, true, random))
      seed.push_back(modes::MatchSides(pair.begin(), pair.end()));
  } else if (seeding == "crossGroupElimination") {
    // This seeding sorts standings rows, and freshly built teams have none.
    if (createTeams) throw EngineError("Cross group elimination not supported in combination with team seeding");
    std::size_t largest = 0;
    for (const auto& g : groups) largest = std::max(largest, g.size());
    Json copy = Json::array();
    std::vector<Side> table;
    // Builds one table place by place: all firsts, sorted among themselves, then all seconds, and
    // so on. With groups of 3 and 2 rows, the last bucket holds only the third of the larger
    // group.
    for (std::size_t place = 0; place < largest; ++place) {
      Json bucket = Json::array();
      for (const auto& g : groups)
        if (place < g.size()) bucket.push_back(g[place]);
      // Unlike the place range, this follows the source stage's own settings for removed and
      // paused rows and does not push rows without matches back.
      sortStandings(bucket, fieldValue(sourceStage, "standingsConfig"), columns);
      for (const Json& row : bucket) table.emplace_back(str(row, "entryId"));
    }
    seed = modes::EliminationSeeder::createFromTable(table);
  } else if (seeding == "elimination") {
    seed = sides.size() == 1 ? modes::EliminationSeeder::createFromTable(sides[0])
                             : modes::EliminationSeeder::createFromGroups(sides);
  } else if (seeding == "directPlayoffs") {
    seed = sides.size() == 1 ? modes::DirectPlayoffsSeeder::createMatchesFromTable(sides[0])
                             : modes::DirectPlayoffsSeeder::createSeedFromGroups(sides);
  } else if (seeding == "poules-principale" || seeding == "poules-complementaire") {
    // Tests the groups left after the place range, so a range that selects nobody also ends here.
    if (groups.empty()) throw EngineError("Poule is not finished: no standings available");
    if (createTeams) throw EngineError("Poules finals seeding not supported in combination with team seeding");
    seed = poulesSeed(groups, seeding == "poules-principale" ? "principale" : "complementaire");
  } else {
    throw UnreachableCaseError(fieldValue(t, "entrySeedingMode"));
  }

  // Teams become entries of their own only when the target mode does not use transient teams;
  // otherwise the seed carries plain lists of player ids.
  const bool teamEntries = createTeams && !transient;
  Json newEntries = Json::array();
  Json seedJson = Json::array();
  for (const auto& match : seed) {
    Json m = Json::array();
    for (const auto& side : match) {
      // Only sides of two or more players get an entry record. Its `_id` is built from the same
      // ids in the same order as in sideJson, so the seed refers to exactly this entry.
      if (teamEntries && side.isPlayers() && side.ids().size() > 1) {
        const auto ids = side.ids();
        Json entry = Json::object();
        entry["_id"] = teamId(std::vector<std::optional<std::string>>(ids.begin(), ids.end()));
        entry["type"] = "team";
        entry["players"] = ids;
        newEntries.push_back(std::move(entry));
      }
      m.push_back(sideJson(side, teamEntries));
    }
    seedJson.push_back(std::move(m));
  }
  Json out = Json::object();
  out["seed"] = std::move(seedJson);
  out["newEntries"] = std::move(newEntries);
  return out;
}

bool poulesFinishedIn(const GroupedRows& rows) {
  for (const auto& group : rows) {
    // A group without rows counts as unfinished, whereas a list without any groups gives true.
    if (group.empty()) return false;
    for (const Json& row : group)
      if (!poulePlace(row)) return false;
  }
  return true;
}

QualificationSeeder::QualificationSeeder(const TournamentReader& reader, std::string sourceStageId,
                                         std::shared_ptr<RandomSource> random)
    : reader_(reader), sourceStageId_(std::move(sourceStageId)), random_(random ? random : makeUnseededRandom()) {}

Json QualificationSeeder::getSeed(const Json& transitionGroup) const {
  const Json stage = reader_.stageById(sourceStageId_);
  Json filter = Json::object();
  const Json& source = fieldValue(transitionGroup, "source");
  // The filter gets a key only when the source names one; an empty filter asks for the standings
  // of the whole stage.
  if (fieldValue(source, "disciplineId").is_string()) filter["disciplineId"] = source["disciplineId"];
  if (fieldValue(source, "groupId").is_string()) filter["groupId"] = source["groupId"];
  GroupedRows rows;
  const Json grouped = reader_.standingsByStageGrouped(sourceStageId_, filter);
  for (auto it = grouped.begin(); it != grouped.end(); ++it) {
    rows.emplace_back();
    for (const Json& row : it.value()) rows.back().push_back(row);
  }
  return seedFromStandings(stage, rows, transitionGroup, *random_);
}

bool QualificationSeeder::poulesFinished(const Json& source) const {
  const Json& groupId = fieldValue(source, "groupId");
  const Json& disciplineId = fieldValue(source, "disciplineId");
  GroupedRows rows;
  for (const Json& group : reader_.groupsByStage(sourceStageId_)) {
    if (groupId.is_string() && fieldValue(group, "_id") != groupId) continue;
    // Added before its rows are filtered, so a group with no row of the wanted discipline stays as
    // an empty list and makes the result false.
    rows.emplace_back();
    for (const Json& row : reader_.standingsByGroup(str(group, "_id")))
      if (!disciplineId.is_string() || fieldValue(row, "disciplineId") == disciplineId) rows.back().push_back(row);
  }
  return poulesFinishedIn(rows);
}

}  // namespace zel::standings
