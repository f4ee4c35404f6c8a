#pragma once
// The engine's log: engine code writes lines here while a command runs; the
// bridge hands them, in order, to the facade's logger with the command's
// answer. level: "silly" "trace" "debug" "info" "warn" "error" "fatal".
#include <string>
#include <string_view>

#include "util/json.hpp"

namespace zel {

void log(std::string_view level, std::string_view loggerName, std::string message);

// Every line written since the last call: [{level, name, message}].
Json takeLogLines();
// Forgets the lines written since the last take (allocates nothing).
void dropLogLines() noexcept;

}  // namespace zel
