// The desktop bridge: the settings under plugins.zel-desktop and the page script
// that defines window.__ZEL_DESKTOP__ before any of the page's own scripts.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace zel::bridge {

inline constexpr const char* kServiceId = "zel-desktop";

struct DesktopConfig {
  std::string sport;
};

struct DesktopConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Accepts {"sport": "<id>", ...} (other keys ignored) or ["<id>"]; throws
// DesktopConfigError for every other shape.
DesktopConfig deserialize_desktop_config(const nlohmann::json& value);

// window.__ZEL_DESKTOP__ = Object.freeze({"sport":...,"updates":...});
std::string bridge_script(const DesktopConfig& config, bool updates);

}  // namespace zel::bridge
