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
#include "bridge/registry.hpp"
#include "core/record.hpp"
#include "core/snapshot.hpp"
#include "io/legacy_converter.hpp"
#include "io/public_export.hpp"
#include "io/tournament_importer.hpp"
#include "util/errors.hpp"

namespace zel {

namespace {

Json argument(const Json& args, const char* name) {
  const Json* f = field(args, name);
  if (!f) throw EngineError(std::string("Missing argument: ") + name);
  return *f;
}

Json exportOf(const Json& args) {
  Json snapshot;
  if (const Json* store = field(args, "store"); store && !store->is_null()) {
    Json dumpArgs = Json::object();
    dumpArgs["store"] = *store;
    dumpArgs["appVersion"] = "";
    dumpArgs["sport"] = "";
    snapshot = bridge::Registry::instance().call("repos.dump", dumpArgs);
  } else {
    snapshot = argument(args, "snapshot");
  }
  if (!snapshot.is_object()) throw EngineError("The snapshot must be an object");
  std::unique_ptr<TournamentRepos> copy = createFromDump(snapshot, false);
  std::string tournamentId = optStr(args, "tournamentId").value_or(copy->getTournamentId().value_or(""));
  return PublicTournamentExport(*copy).createExport(tournamentId);
}

}  // namespace

ZEL_COMMAND("publicExport.createExport", [](const Json& args) -> Json { return exportOf(args); });

ZEL_COMMAND("publicExport.playedMatchRows",
            [](const Json& args) -> Json { return playedMatchRows(argument(args, "export")); });

ZEL_COMMAND("legacyExportConverter.convert", [](const Json& args) -> Json {
  const Json* override = field(args, "override");
  return LegacyExportConverter::convert(argument(args, "legacyExport"),
                                        override && !override->is_null() ? *override : Json::object());
});

ZEL_COMMAND("tournamentImporter.import", [](const Json& args) -> Json {
  ImportOptions options;
  if (const Json* s = field(args, "streamsEnabled"); s && s->is_boolean()) options.streamsEnabled = s->get<bool>();
  ImportResult result = TournamentImporter::import(argument(args, "export"), options);
  Json snapshot = dumpStore(*result.store, "", "", 0, 0, "");
  Json createArgs = Json::object();
  createArgs["snapshot"] = std::move(snapshot);
  createArgs["streamsEnabled"] = options.streamsEnabled;
  Json handle = bridge::Registry::instance().call("repos.createFromDump", createArgs);
  Json out = Json::object();
  out["tournamentId"] = result.tournamentId;
  out["store"] = handle;
  out["transactions"] = std::move(result.transactions);
  return out;
});

}  // namespace zel
