// Bridge commands of the tournament exports and imports.
//
//   publicExport.createExport {store, tournamentId?} or {snapshot, tournamentId?}
//       -> PublicTournamentExport; computed on a copy of the store (made from
//       its snapshot), so the tournament is never touched. The tournament id
//       defaults to the store's.
//   publicExport.playedMatchRows {export} -> {matchId: played-match row}
//   legacyExportConverter.convert {legacyExport, override = {}} -> export shape
//   tournamentImporter.import {export, streamsEnabled = false}
//       -> {tournamentId, store, transactions}: `store` is the handle of a new
//       tournament store (repos.*) holding the imported tournament; the facade
//       opens its PersistenceService at the returned transaction.
#include "bridge/command.hpp"
#include "bridge/registry.hpp"
#include "core/record.hpp"
#include "core/snapshot.hpp"
#include "io/legacy_converter.hpp"
#include "io/public_export.hpp"
#include "io/tournament_importer.hpp"
#include "util/errors.hpp"

namespace zel::bridge {

namespace {

Json exportOf(const Args& a) {
  Json snapshot;
  if (a.has("store")) {
    Json dumpArgs = Json::object();
    dumpArgs["store"] = a.integer("store");
    dumpArgs["appVersion"] = "";
    dumpArgs["sport"] = "";
    snapshot = Registry::instance().call("repos.dump", dumpArgs);
  } else {
    snapshot = a.value("snapshot");
  }
  if (!snapshot.is_object()) throw EngineError("The snapshot must be an object");
  std::unique_ptr<TournamentRepos> copy = createFromDump(snapshot, false);
  std::string tournamentId = a.optText("tournamentId").value_or(copy->getTournamentId().value_or(""));
  return PublicTournamentExport(*copy).createExport(tournamentId);
}

const std::vector<CommandSpec>& ioCommands() {
  static const std::vector<CommandSpec> table = {
      command("publicExport.createExport", "store?: int, snapshot?: record, tournamentId?: text",
              "PublicTournamentExportData", [](const Args& a) -> Json { return exportOf(a); }),
      command("publicExport.playedMatchRows", "export: record", "Record<string, PlayedMatchRow>",
              [](const Args& a) -> Json { return playedMatchRows(a.value("export")); }),
      command("legacyExportConverter.convert", "legacyExport: record, override?: record", "PublicTournamentExportData",
              [](const Args& a) -> Json {
                return LegacyExportConverter::convert(a.value("legacyExport"), a.value("override"));
              }),
      command("tournamentImporter.import", "export: record, streamsEnabled?: bool", "ImportedStore",
              [](const Args& a) -> Json {
                ImportOptions options;
                options.streamsEnabled = a.flag("streamsEnabled");
                ImportResult result = TournamentImporter::import(a.value("export"), options);
                Json createArgs = Json::object();
                createArgs["snapshot"] = dumpStore(*result.store, "", "", 0, 0, "");
                createArgs["streamsEnabled"] = options.streamsEnabled;
                Json handle = Registry::instance().call("repos.createFromDump", createArgs);
                Json out = Json::object();
                out["tournamentId"] = result.tournamentId;
                out["store"] = handle;
                out["transactions"] = std::move(result.transactions);
                return out;
              }),
  };
  return table;
}

}  // namespace

void addIoCommands(Registry& registry) {
  for (const auto& spec : ioCommands()) registry.add(spec);
}

}  // namespace zel::bridge
