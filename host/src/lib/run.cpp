/*
 * Takes the desktop host from process start to exit code. The host context is built first, on a
 * short-lived thread, then turned into shell options whose services are appended in a fixed order,
 * and the shell runs on the calling thread. Start-up problems travel as StartupError up to
 * run_host, which prints them. When a restart was requested and no hook is set, the installed
 * program replaces this process.
 */
#include "lib/run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>

#include "lib/bridge.hpp"
#include "lib/log.hpp"
#include "lib/services.hpp"

namespace zel::host {

namespace {

constexpr size_t kStartupStack = 8 * 1024 * 1024;

// readlink writes no terminating zero, so the string is built from the returned length. Failure
// gives an empty string, which updater:install later reports as a program that could not be
// located.
std::string self_executable() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, static_cast<size_t>(n));
}

// An unset and an empty variable are treated alike. With XDG_CACHE_HOME unset, HOME=/home/u and
// identifier app, the result is /home/u/.cache/app; without HOME it is /tmp/.cache/app.
std::string xdg_dir(const char* env, const char* fallback, const std::string& identifier) {
  const char* v = std::getenv(env);
  std::string base =
      v && *v ? std::string(v) : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + fallback;
  return base + "/" + identifier;
}

}  // namespace

bool updates_enabled() { return std::getenv("FLATPAK_ID") == nullptr; }

void on_second_instance(shell::Shell& shell, const shell::SecondStart&) {
  shell::Window* main = shell.window("main");
  if (!main) return;
  main->unminimize();
  main->set_focus();
}

shell::ShellOptions make_shell_options(const config::HostContext& context, const HostOptions& options) {
  const config::HostConfig& cfg = context.config;
  const auto plugin = cfg.plugins.find(bridge::kServiceId);
  bridge::DesktopConfig desktop;
  try {
    // Thrown inside the try so that a missing entry and a malformed one end in the same
    // StartupError.
    if (plugin == cfg.plugins.end()) throw bridge::DesktopConfigError("missing");
    desktop = bridge::deserialize_desktop_config(*plugin);
  } catch (const bridge::DesktopConfigError&) {
    throw StartupError(std::string(config::kHostConfigFileName) + " needs plugins.zel-desktop.sport");
  }
  const bool updates = updates_enabled();

  shell::ShellOptions o;
  // Only the address is stored, so the context must outlive the shell; run_host keeps it in a
  // local for the whole run.
  o.context = &context;
  o.app_id = options.app_id.empty() ? cfg.identifier : options.app_id;
  o.data_dir = options.data_dir.empty() ? xdg_dir("XDG_DATA_HOME", "/.local/share", cfg.identifier) : options.data_dir;
  o.cache_dir = options.cache_dir.empty() ? xdg_dir("XDG_CACHE_HOME", "/.cache", cfg.identifier) : options.cache_dir;
  o.restart_hook = options.restart_hook;
  std::string log_path = options.log_path;
  // The default must be filled in before "-" is cleared; in the other order "-" would turn into
  // the default path.
  if (log_path.empty()) log_path = log::default_log_path(cfg.identifier, cfg.product_name);
  if (log_path == "-") log_path.clear();

  // One grants object is shared by two services: the dialog service adds chosen paths and the fs
  // service checks them.
  auto grants = std::make_shared<services::SaveGrants>();
  o.services.push_back(services::single_instance_service(on_second_instance));
  o.services.push_back(services::log_service(log_path));
  o.services.push_back(services::dialog_service(grants));
  o.services.push_back(services::fs_service(grants));
  o.services.push_back(services::opener_service());
  o.services.push_back(services::process_service());
  shell::Service bridge_service;
  bridge_service.id = bridge::kServiceId;
  bridge_service.page_scripts.push_back(bridge::bridge_script(desktop, updates));
  o.services.push_back(std::move(bridge_service));
  if (updates) {
    const std::string install = options.install_path.empty() ? self_executable() : options.install_path;
    const auto updater = cfg.plugins.find("updater");
    o.services.push_back(services::updater_service(services::updater_settings_from(
        updater == cfg.plugins.end() ? nlohmann::json::object() : *updater, cfg.version, install)));
  }
  return o;
}

config::HostContext build_context_on_startup_thread(const std::function<config::HostContext()>& build) {
  // Lives on the caller's stack and is used by the new thread, which is sound only because
  // pthread_join waits before it is read or destroyed.
  struct Job {
    const std::function<config::HostContext()>* build;
    config::HostContext result;
    std::optional<std::string> error;
  } job{&build, {}, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_t thread;
  if (pthread_attr_setstacksize(&attr, kStartupStack) != 0 ||
      pthread_create(
          &thread, &attr,
          +[](void* data) -> void* {
            auto* j = static_cast<Job*>(data);
            // An exception leaving a thread function would end the process, so its text is carried
            // back and rethrown after the join.
            try {
              j->result = (*j->build)();
            } catch (const std::exception& e) {
              j->error = std::string("failed to build the host context: ") + e.what();
            }
            return nullptr;
          },
          &job) != 0) {
    pthread_attr_destroy(&attr);
    throw StartupError("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (job.error) throw StartupError(*job.error);
  return std::move(job.result);
}

namespace {

int run_shell(int argc, char** argv, const config::HostContext& context, const HostOptions& options) {
  std::vector<std::string> args(argv, argv + argc);
  // Resolved before the shell runs: once an update renames a new file over the program,
  // /proc/self/exe names the replaced file with " (deleted)" appended.
  const std::string install_path = options.install_path.empty() ? self_executable() : options.install_path;
  std::unique_ptr<shell::Shell> app;
  try {
    app = shell::make_shell(make_shell_options(context, options));
  } catch (const StartupError&) {
    throw;
  } catch (const std::exception& e) {
    throw StartupError(e.what());
  }
  std::string error;
  const int status = app->run(argc, argv, error);
  if (!error.empty()) throw StartupError("error while running the zel desktop app: " + error);
  if (app->restart_requested() && !options.restart_hook) {
    // A successful execv runs no destructors, so the instance is released and the shell destroyed
    // first. The throw below is reached only when execv fails.
    app->release_instance();
    app.reset();
    std::vector<char*> exec_args;
    for (auto& a : args) exec_args.push_back(a.data());
    exec_args.push_back(nullptr);
    execv(install_path.c_str(), exec_args.data());
    throw StartupError("error while running the zel desktop app: could not restart " + install_path);
  }
  return status;
}

}  // namespace

int run_host(int argc, char** argv, const std::function<config::HostContext()>& build, const HostOptions& options) {
  try {
    const config::HostContext context = build_context_on_startup_thread(build);
    return run_shell(argc, argv, context, options);
  } catch (const StartupError& e) {
    std::cerr << e.what() << std::endl;
    return kStartupFailure;
  }
}

}  // namespace zel::host
