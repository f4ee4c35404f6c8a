// Start-up of the desktop host.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/host_config.hpp"
#include "lib/shell.hpp"

namespace zel::host {

inline constexpr int kStartupFailure = 101;

// What the start-up needs besides the compiled-in configuration; tests replace parts.
struct HostOptions {
  std::string app_id;        // empty: the configuration's identifier
  std::string install_path;  // the program an update replaces; empty: this executable
  std::string data_dir;      // web view storage; empty: the platform's data folder
  std::string cache_dir;
  std::string log_path;  // empty: the platform's log folder; "-" : standard output only
  std::function<void()> restart_hook;
};

// A start-up failure: the message to print before ending with kStartupFailure.
struct StartupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Whether updates are on: FLATPAK_ID unset.
bool updates_enabled();

// The window "main" is restored and focused on a second start.
void on_second_instance(shell::Shell& shell, const shell::SecondStart& start);

// Everything decided before the shell runs: the shell options with the services
// in their order. Throws StartupError.
shell::ShellOptions make_shell_options(const config::HostContext& context, const HostOptions& options);

// Builds the host context on a thread with an 8 MiB stack. Throws StartupError when
// the thread cannot be made or the build fails.
config::HostContext build_context_on_startup_thread(const std::function<config::HostContext()>& build);

// The whole program for a given context builder; returns the process exit code
// (re-executing the installed program when a restart was requested). A start-up
// failure prints its message to standard error and returns kStartupFailure.
int run_host(int argc, char** argv, const std::function<config::HostContext()>& build, const HostOptions& options);

// The process entry's only call, with the process arguments; returns the exit code.
int run_desktop_app(int argc, char** argv);

}  // namespace zel::host
