// Bridge commands of the match results, the tournament statistics of a store
// and the qualification seeder over a store's finished stage.
#include <string>
#include <vector>

#include "bridge/command.hpp"
#include "bridge/registry.hpp"
#include "bridge/store.hpp"
#include "core/record.hpp"
#include "results/match_result.hpp"
#include "results/statistics.hpp"
#include "standings/qualification_seeder.hpp"
#include "util/errors.hpp"

namespace zel::bridge {

namespace {

Json appendAll(Json list, const Json& more) {
  if (more.is_array())
    for (const Json& item : more) list.push_back(item);
  return list;
}

// The statistics of the tournament (the store's own when none is named) at the store's clock.
Json statisticsOf(PersistenceService& p, const std::optional<std::string>& tournamentId) {
  const TournamentReader& reader = p.reader;
  results::StatisticsInput in;
  in.tournamentId = tournamentId.value_or(reader.tournamentId());
  in.disciplines = reader.disciplinesByTournament(in.tournamentId);
  in.stages = reader.stagesByTournament(in.tournamentId);
  in.groups = reader.groupsByTournament(in.tournamentId);
  for (const Json& group : in.groups) {
    const std::string groupId = str(group, "_id");
    in.rounds = appendAll(std::move(in.rounds), reader.roundsByGroup(groupId));
    in.matches = appendAll(std::move(in.matches), reader.matchesByGroup(groupId));
    in.activeEntries[groupId] = static_cast<int>(reader.entryIdsByGroup(groupId).size());
  }
  return results::computeStatistics(in, p.changeHandler.clock().now());
}

const std::vector<CommandSpec>& resultsCommands() {
  static const std::vector<CommandSpec> table = {
      command("results.isEncounterComplete", "sets?: list, noDraw?: bool, configuration?: record", "boolean",
              [](const Args& a) -> Json {
                return results::isEncounterComplete(a.value("sets"), a.flag("noDraw"), a.value("configuration"));
              }),
      command("results.isMatchResultComplete", "encounters?: list, noDraw?: bool, options?: record", "boolean",
              [](const Args& a) -> Json {
                return results::isMatchResultComplete(a.value("encounters"), a.flag("noDraw"), a.value("options"));
              }),
      command("results.summarizeMatchResult", "encounters?: list", "MatchSummary",
              [](const Args& a) -> Json { return results::summarizeMatchResult(a.value("encounters")); }),
      command("results.setCountChange", "sets?: list, configuration?: record", "SetCountChange",
              [](const Args& a) -> Json { return results::setCountChange(a.value("sets"), a.value("configuration")); }),
      command("results.padEncounters", "encounters?: list, options?: record", "MatchEncounters",
              [](const Args& a) -> Json { return results::padEncounters(a.value("encounters"), a.value("options")); }),
      command("results.encountersEqual", "a?: list, b?: list", "boolean",
              [](const Args& a) -> Json { return results::encountersEqual(a.value("a"), a.value("b")); }),
      command("results.isEncounterConfirmed", "match: record, encounterIndex: int", "boolean",
              [](const Args& a) -> Json {
                return results::isEncounterConfirmed(a.value("match"), a.int32("encounterIndex"));
              }),
      command("tournamentStatistics.update", "tournamentId?: text", "TournamentStatisticsSnapshot",
              [](const Args& a) -> Json {
                return onStore(a.all(),
                               [&](PersistenceService& p) { return statisticsOf(p, a.optText("tournamentId")); });
              }),
      command("qualificationSeeder.getSeedOnStore", "sourceStageId: text, transitionGroup: record", "QualificationSeed",
              [](const Args& a) -> Json {
                return onStore(a.all(), [&](PersistenceService& p) -> Json {
                  return standings::QualificationSeeder(p.reader, a.text("sourceStageId"))
                      .getSeed(a.value("transitionGroup"));
                });
              }),
      command("qualificationSeeder.poulesFinishedOnStore", "sourceStageId: text, source?: record", "boolean",
              [](const Args& a) -> Json {
                return onStore(a.all(), [&](PersistenceService& p) -> Json {
                  return standings::QualificationSeeder(p.reader, a.text("sourceStageId"))
                      .poulesFinished(a.value("source"));
                });
              }),
  };
  return table;
}

}  // namespace

void addResultsCommands(Registry& registry) {
  for (const auto& spec : resultsCommands()) registry.add(spec);
}

}  // namespace zel::bridge
