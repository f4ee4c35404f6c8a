// The desktop shell seam: what the host's services need from the window system and
// the web view. The WebKitGTK backend lives in gtk_shell.*; a Windows web-view
// backend implements the same interface.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/host_config.hpp"

namespace zel::shell {

using Json = nlohmann::json;

// Answers one page command exactly once.
class Reply {
 public:
  virtual ~Reply() = default;
  virtual void ok(const Json& value) = 0;
  virtual void error(const std::string& message) = 0;
};
using ReplyPtr = std::shared_ptr<Reply>;

struct Invocation {
  std::string command;       // "service:operation"
  std::string window_label;  // the sending page's window
  Json args;                 // always an object
};

class Shell;
using CommandHandler = std::function<void(Shell&, const Invocation&, ReplyPtr)>;

struct SecondStart {
  std::vector<std::string> args;
  std::string cwd;
};

// One shell service: page scripts run at document start of every page, commands
// the page may send (within the capability), an optional set-up step, and for the
// single-instance guard the second-start callback.
struct Service {
  std::string id;
  std::vector<std::string> page_scripts;
  std::map<std::string, CommandHandler> commands;
  std::function<void(Shell&)> setup;
  std::function<void(Shell&, const SecondStart&)> on_second_instance;
};

struct WindowOptions {
  std::string label;
  std::string url;  // a path of the front-end, e.g. "index.html" or "/display"
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual std::string url() const = 0;
  virtual std::string title() const = 0;
  virtual bool is_minimized() const = 0;
  virtual void unminimize() = 0;
  virtual void set_focus() = 0;
};

// A host-side object the page refers to by a number (update metadata, downloaded bytes).
class Resource {
 public:
  virtual ~Resource() = default;
};

class Resources {
 public:
  uint32_t add(std::shared_ptr<Resource> r) {
    const uint32_t id = next_++;
    items_[id] = std::move(r);
    return id;
  }
  template <class T>
  std::shared_ptr<T> get(uint32_t id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  bool close(uint32_t id) { return items_.erase(id) > 0; }

 private:
  uint32_t next_ = 1;
  std::map<uint32_t, std::shared_ptr<Resource>> items_;
};

// One GET. Redirects are followed (at most kMaxRedirects) only to addresses that
// `url_allowed` accepts; it is asked about the first address as well. A body longer
// than `max_bytes`, or shorter than the answer's Content-Length, is an error; so is a
// Content-Length above `max_bytes` (refused before the body is read).
struct HttpRequest {
  std::string url;
  size_t max_bytes = SIZE_MAX;
  std::function<bool(const std::string&)> url_allowed;
};

inline constexpr int kMaxRedirects = 5;

struct HttpResult {
  int status = 0;  // 0 when no answer arrived
  std::string body;
  std::string error;  // transport error, refused address or incomplete body; empty on an answer
};

// What a backend is made from. The host context outlives the shell.
struct ShellOptions {
  const config::HostContext* context = nullptr;
  std::string app_id;             // the single-instance identity
  std::vector<Service> services;  // in registration order; the single-instance guard first
  std::string data_dir;           // web view storage
  std::string cache_dir;
  std::function<void()> restart_hook;  // replaces the re-start after quit(true) (tests)
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the application until it ends. A first start opens the configured windows; a
  // second start hands its arguments to the running instance and returns. Returns the
  // exit status; `error` is set when the application could not run at all.
  virtual int run(int argc, char** argv, std::string& error) = 0;
  // Whether the run ended by quit(true).
  virtual bool restart_requested() const = 0;
  // Gives up the single-instance identity, so that a program started right after (a
  // restart) becomes the running instance.
  virtual void release_instance() = 0;

  virtual const config::HostContext& context() const = 0;
  virtual Window* window(std::string_view label) = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  // Opens a new host window showing a front-end path; throws std::runtime_error.
  virtual Window& create_window(const WindowOptions& options) = 0;
  virtual Resources& resources() = 0;
  // Native save dialog; `done` gets the chosen path or nothing when cancelled.
  virtual void save_dialog(std::string_view parent_label, const std::string& default_path,
                           std::function<void(std::optional<std::string>)> done) = 0;
  // Hands a URL to the system's default program; empty string on success, else the reason.
  virtual std::string open_with_default_program(const std::string& url) = 0;
  // Asynchronous GET; `done` runs on the main thread, exactly once.
  virtual void http_get(const HttpRequest& request, std::function<void(HttpResult)> done) = 0;
  // Ends the event loop; with restart, the process starts the installed program again.
  virtual void quit(bool restart) = 0;
};

// The platform's backend (WebKitGTK here); throws std::invalid_argument for options it
// cannot run with.
std::unique_ptr<Shell> make_shell(ShellOptions options);

}  // namespace zel::shell
