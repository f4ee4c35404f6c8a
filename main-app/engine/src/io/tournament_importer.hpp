#pragma once
// TournamentImporter: rebuilds a tournament from the nested export shape (the
// public export, or what LegacyExportConverter makes of an older file) in a
// fresh engine instance, and gives its whole content as one transaction named
// IMPORT_TOURNAMENT (number 0, no predecessor). The records keep the ids of
// the export. Standings are recomputed afterwards (transient, not logged).
//
// Any error ends the import with an EngineError and nothing is handed out;
// the half-built instance is discarded with the result. Besides the writer's
// own checks: "Team entry <id> has no players; export version too old for
// import", "Unknown entry type: <type>", and "Invalid tournament export: "
// followed by what is wrong with the shape.
#include <memory>
#include <string>

#include "core/persistence.hpp"
#include "core/repos.hpp"
#include "util/json.hpp"

namespace zel {

inline constexpr const char* kImportTransactionName = "IMPORT_TOURNAMENT";

struct ImportOptions {
  bool streamsEnabled = false;
};

struct ImportResult {
  std::string tournamentId;
  std::unique_ptr<TournamentRepos> store;
  std::unique_ptr<PersistenceService> persistence;  // over *store
  Json transactions = Json::array();                // the one new transaction
};

class TournamentImporter {
 public:
  static ImportResult import(const Json& exportShape, ImportOptions options = {});
};

}  // namespace zel
