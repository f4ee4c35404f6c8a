// Bridge commands that read a tournament store: the statistics report and the
// qualification seeder. Both run on the store's PersistenceService (its
// reader) through the runner the core's bridge installed for store commands,
// so the records never cross the module boundary.
//
//   tournamentStatistics.update {store, tournamentId?, now?} -> the snapshot;
//       `now` (milliseconds) defaults to the engine clock, the tournament id to
//       the store's.
//   qualificationSeeder.getSeedOnStore {store, sourceStageId, transitionGroup}
//       -> {seed, newEntries}
//   qualificationSeeder.poulesFinishedOnStore {store, sourceStageId, source = {}}
//       -> bool
#include <string>

#include "bridge/manager_commands.hpp"
#include "bridge/registry.hpp"
#include "core/record.hpp"
#include "results/statistics.hpp"
#include "standings/qualification_seeder.hpp"
#include "util/errors.hpp"

namespace zel::results {

namespace {

std::string text(const Json& args, const char* name) {
  const Json* f = field(args, name);
  if (!f || !f->is_string()) throw EngineError(std::string("Missing argument: ") + name);
  return f->get<std::string>();
}

Json onStore(const Json& args, const ManagerStoreCommand& command) { return runOnManagerStore(args, command); }

Json appendAll(Json list, const Json& more) {
  if (more.is_array())
    for (const Json& item : more) list.push_back(item);
  return list;
}

Json statisticsOf(PersistenceService& p, const Json& args) {
  const TournamentReader& reader = p.reader;
  StatisticsInput in;
  in.tournamentId = optStr(args, "tournamentId").value_or(reader.tournamentId());
  in.disciplines = reader.disciplinesByTournament(in.tournamentId);
  in.stages = reader.stagesByTournament(in.tournamentId);
  in.groups = reader.groupsByTournament(in.tournamentId);
  for (const Json& group : in.groups) {
    const std::string groupId = str(group, "_id");
    in.rounds = appendAll(std::move(in.rounds), reader.roundsByGroup(groupId));
    in.matches = appendAll(std::move(in.matches), reader.matchesByGroup(groupId));
    in.activeEntries[groupId] = static_cast<int>(reader.entryIdsByGroup(groupId).size());
  }
  const Json* now = field(args, "now");
  const std::int64_t nowMs = now && now->is_number() ? toInteger(*now) : p.changeHandler.clock().now();
  return computeStatistics(in, nowMs);
}

}  // namespace

ZEL_COMMAND("tournamentStatistics.update", [](const Json& args) -> Json { return onStore(args, statisticsOf); });

ZEL_COMMAND("qualificationSeeder.getSeedOnStore", [](const Json& args) -> Json {
  return onStore(args, [](PersistenceService& p, const Json& a) -> Json {
    const Json* group = field(a, "transitionGroup");
    if (!group || !group->is_object()) throw EngineError("Missing argument: transitionGroup");
    return standings::QualificationSeeder(p.reader, text(a, "sourceStageId")).getSeed(*group);
  });
});

ZEL_COMMAND("qualificationSeeder.poulesFinishedOnStore", [](const Json& args) -> Json {
  return onStore(args, [](PersistenceService& p, const Json& a) -> Json {
    const Json* source = field(a, "source");
    return standings::QualificationSeeder(p.reader, text(a, "sourceStageId"))
        .poulesFinished(source && source->is_object() ? *source : Json::object());
  });
});

}  // namespace zel::results
