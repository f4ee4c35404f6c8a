// The engine's command table, composed in one place: every area adds its
// declared commands here.
#include "bridge/command.hpp"
#include "bridge/registry.hpp"

namespace zel::bridge {

void addDrawHelperCommands(Registry& registry);

void addEngineCommands(Registry& registry) {
  registry.add(command("bridge.commands", "", "EngineCommandInfo[]",
                       [](const Args&) -> Json { return Registry::instance().describe(); }));
  addDrawHelperCommands(registry);
}

}  // namespace zel::bridge
