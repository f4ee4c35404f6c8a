#pragma once
// The engine instances of the facade's stores, for the store commands of every
// area (manager, standings, results, swiss debug): a command names its store
// with "store": <handle> and may give "now" (milliseconds), which the store's
// clock gives for the duration of the command.
#include <functional>

#include "core/persistence.hpp"
#include "util/json.hpp"

namespace zel::bridge {

// Runs `run` on the PersistenceService of the store named by args.store, with
// "now" applied, and sends the batch-timer events afterwards (also on failure).
Json onStore(const Json& args, const std::function<Json(PersistenceService&)>& run);

// An engine instance built elsewhere (a native test's fixture), reachable by
// the store commands under a new handle. The caller keeps both alive; the
// handle's repos.destroy frees nothing of them. The store sends no events.
int attachEngine(TournamentRepos& store, PersistenceService& persistence);

}  // namespace zel::bridge
