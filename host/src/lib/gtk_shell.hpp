// WebKitGTK backend of the shell seam: GtkApplication (single instance through the
// session bus), one web view per window, the front-end served under the host's own
// scheme, page commands over a script message handler.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/shell.hpp"

namespace zel::shell {

inline constexpr const char* kScheme = "zel";
inline constexpr const char* kOrigin = "zel://localhost";

class GtkHostWindow;

class GtkShell : public Shell {
 public:
  explicit GtkShell(ShellOptions options);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Registers the application and opens the configured windows without entering the
  // event loop: the caller iterates the main context (tests).
  bool start(std::string& error);

  bool quit_requested() const { return quit_requested_; }
  WebKitWebView* web_view(std::string_view label);
  GtkWindow* gtk_window(std::string_view label);

  // Shell
  int run(int argc, char** argv, std::string& error) override;
  bool restart_requested() const override { return restart_requested_; }
  // Gives up the single-instance name on the session bus.
  void release_instance() override;
  const config::HostContext& context() const override { return *options_.context; }
  Window* window(std::string_view label) override;
  std::vector<std::string> window_labels() const override;
  Window& create_window(const WindowOptions& options) override;
  Resources& resources() override { return resources_; }
  void save_dialog(std::string_view parent_label, const std::string& default_path,
                   std::function<void(std::optional<std::string>)> done) override;
  std::string open_with_default_program(const std::string& url) override;
  void http_get(const HttpRequest& request, std::function<void(HttpResult)> done) override;
  void quit(bool restart) override;

  // Used by the backend's callbacks.
  bool is_own_page(const std::string& uri) const;
  void dispatch(const std::string& label, const std::string& page_uri, const std::string& message, ReplyPtr reply);
  void serve(WebKitURISchemeRequest* request);
  // A download the page started: written only to the path chosen in the save dialog.
  void save_download(WebKitDownload* download, const std::string& suggested_name);
  void window_destroyed(const std::string& label);
  void handle_second_start(const SecondStart& start);
  void on_startup();
  void open_configured_windows();

 private:
  ShellOptions options_;
  GtkApplication* app_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  SoupSession* http_ = nullptr;
  GCancellable* cancel_ = nullptr;  // cancels requests still running when the shell goes
  guint quit_source_ = 0;
  std::map<std::string, std::unique_ptr<GtkHostWindow>, std::less<>> windows_;
  std::map<std::string, const Service*> command_owner_;
  std::vector<Service> core_;
  Resources resources_;
  bool started_ = false;
  bool restart_requested_ = false;
  bool quit_requested_ = false;
};

// The script that gives every host page window.__zelInvoke(command, args), and its
// counterpart in the host's own script world, the only world with the message handler.
extern const char* const kInvokeScript;
extern const char* const kHostWorldScript;
inline constexpr const char* kHostWorld = "zel-host";

}  // namespace zel::shell
