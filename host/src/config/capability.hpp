// Which host commands a page may send, by window label, and the opener's URL scope.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zel::config {

struct CommandGrant {
  std::set<std::string> windows;  // window labels
};

struct CommandInfo {
  const char* key;     // "service:operation"
  bool page_can_read;  // would let the page read files: never granted
};

struct Capability {
  std::map<std::string, CommandGrant> grants;  // command key -> grant
  std::vector<std::string> opener_allow;       // URL patterns, '*' matches any text

  bool allows(std::string_view command, std::string_view window_label) const;
  bool opener_allows(std::string_view url) const;
};

// Every command the shell's services publish that the host's capability names.
const std::vector<CommandInfo>& granted_command_table();

// The capability the host is built with: the table above minus the commands that
// would let a page read files, for the windows "main" and "display".
Capability resolve_capability();

// Glob match where '*' stands for any run of characters (also none).
bool pattern_matches(std::string_view pattern, std::string_view text);

}  // namespace zel::config
