#pragma once
// QualificationSeeder: the first round of a new group from the standings of a
// finished stage. A StageTransitionGroup (JSON) names the new group's `mode`
// and `options`, whether teams are built from the qualified players
// (`createTeams`, `teamSeedingMode`), how the first round is seeded
// (`entrySeedingMode`), which rows count (`source` {disciplineId?, groupId?})
// and the place range (`fromPlace`, `toPlace`, 1-based, inclusive).
//
// The answer is {seed, newEntries}: `seed` the first round as a list of
// matches (each a list of one or two sides: an entry id, a team entry id or a
// list of entry ids; a one-sided match is a bye), `newEntries` the team
// entries {_id, type: "team", players} to add before the stage is created.
// The seeder only reads; every failure is thrown before anything is written.
#include <memory>
#include <string>
#include <vector>

#include "core/reader.hpp"
#include "util/json.hpp"
#include "util/random.hpp"

namespace zel::standings {

// The standings rows of the source stage per group, groups in group order,
// rows in standings order (rows of deactivated entries left out).
using GroupedRows = std::vector<std::vector<Json>>;

// The seed from rows already gathered (`sourceStage` gives the sort columns).
Json seedFromStandings(const Json& sourceStage, const GroupedRows& rows, const Json& transitionGroup,
                       RandomSource& random);

// Every group has rows, and every row a final poule place (`finalResult` true
// and `result` 1 to 4).
bool poulesFinishedIn(const GroupedRows& rows);

class QualificationSeeder {
 public:
  QualificationSeeder(const TournamentReader& reader, std::string sourceStageId,
                      std::shared_ptr<RandomSource> random = nullptr);

  Json getSeed(const Json& transitionGroup) const;
  // Only the named group when `source` names a `groupId`.
  bool poulesFinished(const Json& source = Json::object()) const;

 private:
  const TournamentReader& reader_;
  std::string sourceStageId_;
  std::shared_ptr<RandomSource> random_;
};

}  // namespace zel::standings
