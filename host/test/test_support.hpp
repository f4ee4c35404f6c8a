// Shared helpers of the host tests: a host running in this process on the test
// assets, page scripting, waiting on the main loop, child processes, a tiny HTTP server.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "config/host_config.hpp"
#include "lib/gtk_shell.hpp"
#include "lib/run.hpp"

extern const zel::assets::EmbeddedAssets zel_test_assets;

namespace zel::test {

using Json = nlohmann::json;

// Folder for this test process's scratch files (XDG folders live below it).
const std::string& scratch_dir();
std::string make_temp_dir(const std::string& name);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content, bool executable = false);

// Iterates the main loop until cond holds or the timeout (a failure guard) passes.
bool spin_until(const std::function<bool()>& cond, double timeout_seconds = 30);
void spin_for(double seconds);

config::HostContext test_context();

class TestHost {
 public:
  explicit TestHost(config::HostContext context = test_context(), host::HostOptions options = {});
  ~TestHost();

  shell::GtkShell& shell() { return *shell_; }
  const std::string& app_id() const { return app_id_; }
  WebKitWebView* view(const std::string& label = "main") { return shell_->web_view(label); }
  // Waits until the window's page has loaded its module.
  bool wait_ready(const std::string& label = "main");
  // Runs an async function body in the page; returns its JSON result. A thrown
  // error comes back as {"error": message}.
  Json js(const std::string& body, const std::string& label = "main");

 private:
  config::HostContext context_;
  std::string app_id_;
  std::unique_ptr<shell::GtkShell> shell_;
};

// The built app with its editions' sign-in not forced, as the browser tests serve it: every
// zel-app-config.json is rewritten, recompressed and appended to a copy of the blob.
class UnforcedLoginAssets {
 public:
  explicit UnforcedLoginAssets(const assets::EmbeddedAssets& app);
  const assets::EmbeddedAssets& table() const { return table_; }
  int rewritten() const { return rewritten_; }

 private:
  std::vector<unsigned char> blob_;
  std::vector<assets::AssetEntry> entries_;
  assets::EmbeddedAssets table_{};
  int rewritten_ = 0;
};

struct ChildResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs this test executable with the given arguments and waits for it
// (iterating the main loop meanwhile).
ChildResult run_self(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});
// Runs a program (looked up on PATH when the name has no slash) and waits for it the same way.
ChildResult run_program(const std::vector<std::string>& command, const std::map<std::string, std::string>& env = {});
std::string self_path();

// Serves fixed answers on a loopback address (127.0.0.1 unless told) from a thread.
class HttpServer {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;
  explicit HttpServer(const std::string& address = "127.0.0.1");
  ~HttpServer();
  // The answer to GET path. A Content-Length among `headers` replaces the true one: with
  // a larger value the server closes the connection early, as a broken server does; an
  // empty one sends none (the body then ends with the connection).
  void route(const std::string& path, int status, std::string body, Headers headers = {});
  std::string url(const std::string& path) const;
  int requests(const std::string& path) const;

 private:
  void serve();
  int fd_ = -1;
  int port_ = 0;
  std::string address_;
  struct Answer {
    int status;
    std::string body;
    Headers headers;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Answer> routes_;
  std::map<std::string, int> counts_;
  std::thread thread_;
  bool stop_ = false;
};

// Runs minisign; throws on failure.
void minisign(const std::vector<std::string>& args);
// A fresh key pair in dir: returns {public key path, secret key path}.
std::pair<std::string, std::string> make_key_pair(const std::string& dir, const std::string& name);
std::string base64(const std::string& bytes);

}  // namespace zel::test
