#pragma once
// Bridge commands of the tournament manager: "tournamentManager.<operation>"
// with {"store": <handle>, "tournamentId": ..., <the operation's arguments by
// name>}, plus "tournamentManager.buildDefaultStageOptions" {input} and
// "tournamentManager.notSetBucket" {name}.
//
// The commands run on the engine instance (PersistenceService) of the store
// handle that the core's store commands use. The core's bridge owns the
// handle table, so it installs the runner: it looks the handle up, applies
// "now", decodes absent markers and sends the batch-timer events, exactly as
// for its own store commands.
#include <functional>

#include "core/persistence.hpp"
#include "util/json.hpp"

namespace zel {

using ManagerStoreCommand = std::function<Json(PersistenceService& persistence, const Json& args)>;
using ManagerStoreRunner = std::function<Json(const Json& args, const ManagerStoreCommand& command)>;

// Installs the runner and gives back the one installed before.
ManagerStoreRunner setManagerStoreRunner(ManagerStoreRunner runner);

// Runs `command` on the PersistenceService of the store named by args.store
// through the installed runner; fails with "The engine's stores are not
// available" when none is installed.
Json runOnManagerStore(const Json& args, const ManagerStoreCommand& command);

}  // namespace zel
