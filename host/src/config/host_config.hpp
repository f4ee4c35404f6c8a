// The host configuration: fixed at build time, built once at start-up.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/capability.hpp"
#include "lib/assets.hpp"

namespace zel::config {

extern const char* const kHostConfigFileName;  // "host.conf.json"
extern const char* const kHostConfigText;      // its text, compiled in

struct WindowConfig {
  std::string label;
  std::string url;  // path inside the front-end, e.g. "index.html"
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct HostConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  PackageInfo package;
  bool dev_frontend = false;  // load from the loopback development server
  std::string dev_url;
  std::string frontend_dist;  // folder the release build embedded
  std::vector<WindowConfig> windows;
  std::vector<std::string> bundle_icons;
  nlohmann::json plugins;  // service id -> settings
};

struct HostContext {
  HostConfig config;
  PackageInfo package;
  const assets::EmbeddedAssets* assets = nullptr;
  Capability capability;
};

// Parses a host configuration file; throws std::runtime_error with the reason.
HostConfig parse_host_config(const std::string& text);

// Builds the host context from the compiled-in configuration.
HostContext build_host_context(const assets::EmbeddedAssets& assets);

}  // namespace zel::config
