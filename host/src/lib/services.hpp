// The host's shell services, built on the Shell seam.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shell.hpp"

namespace zel::services {

// Paths the save dialog has returned and the file system may write, each once.
struct SaveGrants {
  std::set<std::string> paths;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;           // base64 of the minisign public-key file
  std::string current_version;  // the running version
  std::string target;           // platform key in the release description, e.g. "linux-x86_64"
  std::string install_path;     // the installed program that an update replaces
};

shell::Service single_instance_service(std::function<void(shell::Shell&, const shell::SecondStart&)> callback);
shell::Service log_service(std::string log_path);
shell::Service dialog_service(std::shared_ptr<SaveGrants> grants);
shell::Service fs_service(std::shared_ptr<SaveGrants> grants);
shell::Service opener_service();
shell::Service process_service();
shell::Service updater_service(UpdaterSettings settings);

// Commands of the shell itself: windows, web views and resources.
shell::Service core_commands();

// "linux-x86_64" and the like for this build.
std::string current_target();

// Text of the opener's click script, added to every page.
extern const char* const kOpenerClickScript;

// Reads the updater's settings from the plugin section; throws std::runtime_error.
UpdaterSettings updater_settings_from(const nlohmann::json& plugin, const std::string& version,
                                      const std::string& install_path);

// Whether a release description or package may be fetched from this address (the
// configured one and every redirect target): https anywhere, plain http only from the
// loopback interface.
bool update_url_allowed(const std::string& url);

// The most the updater reads of a release description and of a package.
inline constexpr size_t kMaxReleaseDescriptionBytes = 1024 * 1024;
inline constexpr size_t kMaxPackageBytes = 256 * 1024 * 1024;

// What a package's trusted comment says it is: "version:<version> platform:<platform key>"
// (tokens separated by spaces or tabs; tokens with other keys are ignored).
struct ReleaseClaim {
  std::string version;
  std::string platform;
};
// Empty unless the comment names exactly one version and one platform.
std::optional<ReleaseClaim> release_claim(std::string_view trusted_comment);

}  // namespace zel::services
