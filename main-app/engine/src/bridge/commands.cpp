// The engine's command table, composed in one place: every area adds its
// declared commands here, in this order.
#include "bridge/command.hpp"
#include "bridge/registry.hpp"

namespace zel::bridge {

// Declared here instead of in a header, so each line must match the signature of its definition
// elsewhere, or linking fails.
void addCoreCommands(Registry& registry);
void addStoreCommands(Registry& registry);
void addManagerCommands(Registry& registry);
void addModeCommands(Registry& registry);
void addDrawHelperCommands(Registry& registry);
void addSwissCommands(Registry& registry);
void addSwissDebugCommands(Registry& registry);
void addPartnerCommands(Registry& registry);
void addStandingsCommands(Registry& registry);
void addResultsCommands(Registry& registry);
void addIoCommands(Registry& registry);

void addEngineCommands(Registry& registry) {
  // The lambda asks the shared registry when the command is called, not while the commands are
  // being added, so its answer can include the ones added further down.
  registry.add(command("bridge.commands", "", "EngineCommandInfo[]",
                       [](const Args&) -> Json { return Registry::instance().describe(); }));
  addCoreCommands(registry);
  addStoreCommands(registry);
  addManagerCommands(registry);
  addModeCommands(registry);
  addDrawHelperCommands(registry);
  addSwissCommands(registry);
  addSwissDebugCommands(registry);
  addPartnerCommands(registry);
  addStandingsCommands(registry);
  addResultsCommands(registry);
  addIoCommands(registry);
}

}  // namespace zel::bridge
