/*
 * Runs the application on GTK and WebKitGTK: its windows, the page's commands, asset requests,
 * downloads and HTTP fetches. Registering the application triggers on_startup, which creates the
 * web context that create_window needs. A page's message travels from its script world over a port
 * to the host's world, then through on_script_message to dispatch, which checks page and window
 * before calling the owning service; the answer returns through a ScriptReply. Asset requests
 * reach serve through the custom scheme. The shell owns the windows, and quit tears them down from
 * an idle callback. Everything is driven by callbacks on the main loop.
 */
#include "lib/gtk_shell.hpp"

#include <libsoup/soup.h>

#include <stdexcept>

#include "lib/log.hpp"
#include "lib/services.hpp"

namespace zel::shell {

// The page's window.__zelInvoke (main frame only). Its messages reach the host through
// a message port that the host's own script world hands over at document start; the
// message handler lives in that world alone, so other frames' scripts cannot reach it.
const char* const kInvokeScript = R"js((function () {
  if (window.top !== window) return;
  var stringify = JSON.stringify, parse = JSON.parse, hasOwn = Object.prototype.hasOwnProperty;
  var port = null, queue = [], pending = new Map(), next = 1;
  window.addEventListener('message', function (event) {
    if (port || event.source !== window || event.data !== 'zel-host-port' || !event.ports ||
        event.ports.length !== 1) return;
    event.stopImmediatePropagation();
    port = event.ports[0];
    port.onmessage = function (answer) {
      var data = answer.data;
      var resolve = data && pending.get(data.id);
      if (!resolve) return;
      pending.delete(data.id);
      resolve(data.text);
    };
    queue.splice(0).forEach(function (request) { port.postMessage(request); });
  }, true);
  function invoke(command, args) {
    var message = stringify({ cmd: String(command), args: args === undefined ? {} : args });
    return new Promise(function (resolve) {
      var request = { id: next++, message: message };
      pending.set(request.id, resolve);
      if (port) port.postMessage(request); else queue.push(request);
    }).then(function (text) {
      var answer = parse(text);
      if (answer && hasOwn.call(answer, 'error')) throw new Error(answer.error);
      return answer.ok;
    });
  }
  Object.defineProperty(window, '__zelInvoke', { value: Object.freeze(invoke) });
})();)js";

// Runs in the host's script world of the main frame: forwards what arrives on its port to
// the message handler and sends each answer back.
const char* const kHostWorldScript = R"js((function () {
  if (window.top !== window || location.origin === 'null') return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.zel;
  if (!handler) return;
  var channel = new MessageChannel();
  // Held by this world's global object, so that the port lives as long as the page.
  Object.defineProperty(window, '__zelHostChannel', { value: channel });
  channel.port1.onmessage = function (event) {
    var request = event.data;
    if (!request || typeof request.id !== 'number' || typeof request.message !== 'string') return;
    handler.postMessage(request.message).then(function (text) {
      channel.port1.postMessage({ id: request.id, text: String(text) });
    }, function (error) {
      channel.port1.postMessage({ id: request.id, text: JSON.stringify({ error: String(error && error.message || error) }) });
    });
  };
  window.postMessage('zel-host-port', location.origin, [channel.port2]);
})();)js";

namespace {

// Answers a page's message once, as a JSON text {"ok": value} or {"error": text}.
class ScriptReply : public Reply {
 public:
  // The answer is made in the context of the page's message. A context of its own per
  // answer (a whole JavaScript machine, torn down right after) crashed the host now and
  // then in one of its later timers.
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~ScriptReply() override {
    // If every holder drops the reply without answering, the page still gets an error, so its
    // promise does not stay pending. This has to run before the context is released, since send
    // creates its value there.
    if (reply_) send(Json{{"error", "the host gave no answer"}});
    g_object_unref(context_);
  }
  void ok(const Json& value) override { send(Json{{"ok", value}}); }
  void error(const std::string& message) override { send(Json{{"error", message}}); }

 private:
  void send(const Json& answer) {
    // The first answer wins; reply_ is cleared after sending, so later calls do nothing.
    if (!reply_) return;
    // Invalid UTF-8 is replaced instead of making dump throw, which matters all the more because
    // the destructor also sends.
    const std::string text = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply_);
    reply_ = nullptr;
  }
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

}  // namespace

// One window with its web view. GTK and WebKit callbacks receive a raw pointer to this object, so
// its lifetime is tied to the signal handlers. After the user closes the window, window_ and view_
// are null, and the methods then return empty text or do nothing.
class GtkHostWindow : public Window {
 public:
  GtkHostWindow(GtkShell& shell, std::string label) : shell_(shell), label_(std::move(label)) {}
  ~GtkHostWindow() override {
    if (content_) {
      // A message arriving after this object is gone would otherwise call the handler with a
      // dangling pointer.
      g_signal_handlers_disconnect_by_data(content_, this);
      g_object_unref(content_);
    }
    if (window_) {
      // Disconnecting first keeps gtk_widget_destroy from calling on_window_destroy, which would
      // go back into the shell while this object is being destroyed.
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(GTK_WIDGET(window_));
    }
  }
  const std::string& label() const override { return label_; }
  std::string url() const override {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return uri ? uri : "";
  }
  std::string title() const override {
    const char* t = window_ ? gtk_window_get_title(window_) : nullptr;
    return t ? t : "";
  }
  bool is_minimized() const override { return minimized_; }
  void unminimize() override {
    if (window_) gtk_window_deiconify(window_);
  }
  void set_focus() override {
    if (window_) gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
  }

  GtkShell& shell_;
  std::string label_;
  GtkWindow* window_ = nullptr;
  // Not a reference of its own: the GTK window contains the view and keeps it alive.
  WebKitWebView* view_ = nullptr;
  bool minimized_ = false;
  // A reference of its own, so the handler can still be disconnected when the view has already
  // gone.
  WebKitUserContentManager* content_ = nullptr;
};

namespace {

void on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* win = static_cast<GtkHostWindow*>(data);
  // The reply is shared, so a service may keep it and answer after this callback has returned.
  auto answer = std::make_shared<ScriptReply>(reply, jsc_value_get_context(value));
  if (!jsc_value_is_string(value)) {
    answer->error("malformed host command");
    return;
  }
  char* text = jsc_value_to_string(value);
  const std::string message = text ? text : "";
  g_free(text);
  // The address is read from the view when the message arrives, not taken from the message, so a
  // page cannot name its own origin.
  win->shell_.dispatch(win->label_, win->url(), message, answer);
}

gboolean on_script_message_cb(WebKitUserContentManager* m, JSCValue* v, WebKitScriptMessageReply* r, gpointer d) {
  on_script_message(m, v, r, d);
  // TRUE tells WebKit that the message is handled and that the reply may follow later.
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* win = static_cast<GtkHostWindow*>(data);
  // Responses are dealt with first because the cast below fits only navigation and new-window
  // decisions.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string uri = webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
  // The slash after the origin makes the match end at the host name; without it, a longer host
  // that merely begins with the same text would pass as the application's own.
  const bool own = win->shell_.is_own_page(uri) || uri == "about:blank" || uri == "about:srcdoc" ||
                   uri.rfind(std::string("blob:") + kOrigin + "/", 0) == 0;
  // An own page asked for in a new window does not pass this test. It is ignored below without a
  // log line.
  if (own && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Never leave the application's own pages: a link the user followed to another
  // address goes to the system's default program, within the opener's scope.
  webkit_policy_decision_ignore(decision);
  // Both a link click and a real user gesture are required, so a script that changes the location
  // cannot start outside programs. Such attempts end in the last branch, which only logs them.
  if (!own && webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      webkit_navigation_action_is_user_gesture(action)) {
    if (win->shell_.context().capability.opener_allows(uri)) {
      const std::string err = win->shell_.open_with_default_program(uri);
      if (!err.empty()) log::warn("opener", "failed to open " + uri + ": " + err);
    } else {
      log::warn("window", "refused to navigate to " + uri);
    }
  } else if (!own) {
    log::warn("window", "refused to navigate to " + uri);
  }
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // pages open windows through the host's commands only
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* win = static_cast<GtkHostWindow*>(data);
  // The whole new state is read, not the changed bits, so the flag is right after both minimizing
  // and restoring.
  win->minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* win = static_cast<GtkHostWindow*>(data);
  // GTK is already destroying the widgets here, so the pointers are cleared before the shell
  // removes the window object.
  win->window_ = nullptr;
  win->view_ = nullptr;
  win->shell_.window_destroyed(win->label_);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) { static_cast<GtkShell*>(data)->serve(request); }

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  static_cast<GtkShell*>(data)->save_download(download, suggested ? suggested : "");
  return TRUE;  // decided asynchronously, after the save dialog
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
}

void on_app_startup(GApplication*, gpointer data) { static_cast<GtkShell*>(data)->on_startup(); }

int on_command_line(GApplication*, GApplicationCommandLine* cmd, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  // Both the first launch and later ones arrive here in the first process. A later launch is
  // marked remote and is passed to the services; the process's own launch opens the windows.
  if (g_application_command_line_get_is_remote(cmd)) {
    SecondStart start;
    gint argc = 0;
    gchar** argv = g_application_command_line_get_arguments(cmd, &argc);
    for (gint i = 0; i < argc; ++i) start.args.emplace_back(argv[i]);
    // The argument array belongs to this function and is freed here, while the working directory
    // belongs to cmd and is only copied.
    g_strfreev(argv);
    const gchar* cwd = g_application_command_line_get_cwd(cmd);
    start.cwd = cwd ? cwd : "";
    shell->handle_second_start(start);
  } else {
    shell->open_configured_windows();
  }
  return 0;
}

}  // namespace

std::unique_ptr<Shell> make_shell(ShellOptions options) { return std::make_unique<GtkShell>(std::move(options)); }

// The options are checked before any GLib object exists, so a throw here has nothing to release.
// No window opens yet; that waits for run or start.
GtkShell::GtkShell(ShellOptions options) : options_(std::move(options)) {
  if (!options_.context) throw std::invalid_argument("GtkShell needs a host context");
  if (options_.services.empty() || !options_.services.front().on_second_instance) {
    throw std::invalid_argument("the single-instance guard must be the first service");
  }
  core_.push_back(services::core_commands());
  for (const Service& s : core_) {
    // The map stores the address of the service, so neither core_ nor options_.services may grow
    // or be reordered afterwards.
    for (const auto& [name, _] : s.commands) command_owner_[name] = &s;
  }
  for (const Service& s : options_.services) {
    // An assignment, so a service that publishes a name already taken replaces the earlier owner,
    // including a core command.
    for (const auto& [name, _] : s.commands) command_owner_[name] = &s;
  }
  cancel_ = g_cancellable_new();
  // With this flag a later launch sends its command line to the process that already holds the
  // application id.
  app_ = gtk_application_new(options_.app_id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(app_, "startup", G_CALLBACK(on_app_startup), this);
  g_signal_connect(app_, "command-line", G_CALLBACK(on_command_line), this);
}

GtkShell::~GtkShell() {
  // The pending idle callback holds this shell's address and must not run after it is gone.
  if (quit_source_) g_source_remove(quit_source_);
  g_cancellable_cancel(cancel_);
  g_object_unref(cancel_);
  // Windows go before the web context their views were created with. Their destructors disconnect
  // the signals first, so no quit is triggered from here.
  windows_.clear();
  if (http_) g_object_unref(http_);
  if (web_context_) g_object_unref(web_context_);
  if (app_) g_object_unref(app_);
}

// Runs during registration, and only in the process that becomes the primary instance. The web
// context and scheme are set up before the services, so a service's setup can already open a
// window.
void GtkShell::on_startup() {
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", options_.data_dir.c_str(), "base-cache-directory", options_.cache_dir.c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // Every address under the scheme is answered by serve, which gets this shell as its data.
  webkit_web_context_register_uri_scheme(web_context_, kScheme, on_scheme_request, this, nullptr);
  g_signal_connect(web_context_, "download-started", G_CALLBACK(on_download_started), this);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  // Pages under a custom scheme are not treated as a secure context by default, and some web
  // features are withheld outside one; the next line lets cross-origin requests reach the scheme.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  for (Service& s : options_.services) {
    if (s.setup) s.setup(*this);
  }
}

int GtkShell::run(int argc, char** argv, std::string& error) {
  // Checked up front so that a missing display becomes an error text for the caller.
  if (!gtk_init_check(nullptr, nullptr)) {
    error = "cannot open a display";
    return 1;
  }
  GError* err = nullptr;
  if (!g_application_register(G_APPLICATION(app_), nullptr, &err)) {
    error = err ? err->message : "could not register the application";
    g_clear_error(&err);
    return 1;
  }
  // In a second launch this process is remote: running it only forwards the command line to the
  // primary and returns its status. It opens no windows, which is why the test below leaves it
  // out.
  const bool remote = g_application_get_is_remote(G_APPLICATION(app_));
  const int status = g_application_run(G_APPLICATION(app_), argc, argv);
  // The status is returned unchanged, so the caller has to look at error as well. A quit requested
  // before the windows opened is not counted as a failure.
  if (!remote && !started_ && !quit_requested_) {
    error = "the main window could not be created";
  }
  return status;
}

// Registers and opens the windows but does not enter the main loop; the caller has to run it.
// Unlike run, it refuses to work beside a primary instance instead of forwarding to it.
bool GtkShell::start(std::string& error) {
  if (!gtk_init_check(nullptr, nullptr)) {
    error = "cannot open a display";
    return false;
  }
  GError* err = nullptr;
  if (!g_application_register(G_APPLICATION(app_), nullptr, &err)) {
    error = err ? err->message : "could not register the application";
    g_clear_error(&err);
    return false;
  }
  if (g_application_get_is_remote(G_APPLICATION(app_))) {
    error = "another instance is running";
    return false;
  }
  open_configured_windows();
  return started_;
}

// Gives up the application's bus name while this process is still running, so that a newly started
// one can become the primary instead of forwarding to this one. The call waits at most 2000 ms,
// and its result is ignored. Without a bus connection there is no name to release.
void GtkShell::release_instance() {
  GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_));
  if (!bus) return;
  GVariant* answer =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "ReleaseName", g_variant_new("(s)", options_.app_id.c_str()), G_VARIANT_TYPE("(u)"),
                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (answer) g_variant_unref(answer);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

void GtkShell::open_configured_windows() {
  // A repeated call opens nothing. The flag is set after the loop, so an exception from
  // create_window leaves it false.
  if (started_) return;
  for (const auto& w : options_.context->config.windows) {
    create_window(WindowOptions{w.label, w.url, w.title, w.width, w.height, w.min_width, w.min_height});
  }
  started_ = true;
}

void GtkShell::handle_second_start(const SecondStart& start) {
  for (const Service& s : options_.services) {
    if (s.on_second_instance) s.on_second_instance(*this, start);
  }
}

// The pointer is borrowed: it is valid until the window closes, and null for an unknown label.
// Look it up again after anything that may run the main loop.
Window* GtkShell::window(std::string_view label) {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<std::string> GtkShell::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, _] : windows_) labels.push_back(label);
  return labels;
}

WebKitWebView* GtkShell::web_view(std::string_view label) {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second->view_;
}

GtkWindow* GtkShell::gtk_window(std::string_view label) {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second->window_;
}

// Builds the scripts and message handler first, then the view, then the GTK window, and starts
// loading last. The scripts are therefore in place before the first document starts, which the
// page's own scripts rely on to find __zelInvoke.
Window& GtkShell::create_window(const WindowOptions& o) {
  // Labels are the key for lookups and for command grants, so two windows cannot share one.
  if (windows_.count(o.label)) throw std::runtime_error("a window with the label " + o.label + " already exists");
  auto win = std::make_unique<GtkHostWindow>(*this, o.label);
  // The callbacks and the return value use this pointer; moving the unique_ptr into the map later
  // does not move the window itself.
  GtkHostWindow* w = win.get();

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto add_script = [content](const std::string& source) {
    // Injection at document start and only in the top frame, so embedded frames do not get the
    // services' scripts either.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  };
  add_script(kInvokeScript);
  // This script runs in a separate world: it sees the same document, but the page's scripts cannot
  // reach its variables or its message handler.
  WebKitUserScript* host_world =
      webkit_user_script_new_for_world(kHostWorldScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kHostWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, host_world);
  webkit_user_script_unref(host_world);
  for (const Service& s : options_.services) {
    for (const std::string& script : s.page_scripts) add_script(script);
  }
  // The handler is registered for the host's world only; registering it in the page's world would
  // let page scripts bypass the port.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "zel", kHostWorld);
  g_signal_connect(content, "script-message-with-reply-received::zel", G_CALLBACK(on_script_message_cb), w);
  w->content_ = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content));

  w->view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager", content, nullptr));
  // Releases the creation reference; the view and content_ each hold their own.
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(w->view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  g_signal_connect(w->view_, "decide-policy", G_CALLBACK(on_decide_policy), w);
  g_signal_connect(w->view_, "create", G_CALLBACK(on_create), w);

  // An application window counts for the application, which keeps running while it has one.
  w->window_ = GTK_WINDOW(gtk_application_window_new(app_));
  gtk_window_set_title(w->window_, o.title.c_str());
  gtk_window_set_default_size(w->window_, o.width, o.height);
  // One positive value is enough to set the hint; if both are zero, no minimum is set.
  if (o.min_width > 0 || o.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = o.min_width;
    hints.min_height = o.min_height;
    gtk_window_set_geometry_hints(w->window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_container_add(GTK_CONTAINER(w->window_), GTK_WIDGET(w->view_));
  g_signal_connect(w->window_, "window-state-event", G_CALLBACK(on_window_state), w);
  g_signal_connect(w->window_, "destroy", G_CALLBACK(on_window_destroy), w);

  // Leading slashes are removed because one is added below. "/index.html" and "index.html" give
  // the same address, and an empty path gives the root, which resolves to index.html.
  std::string path = o.url;
  while (!path.empty() && path.front() == '/') path.erase(path.begin());
  const config::HostConfig& cfg = options_.context->config;
  const std::string base = cfg.dev_frontend ? cfg.dev_url : std::string(kOrigin);
  webkit_web_view_load_uri(w->view_, (base + "/" + path).c_str());
  gtk_widget_show_all(GTK_WIDGET(w->window_));
  windows_.emplace(o.label, std::move(win));
  log::info("window", "opened window " + o.label);
  return *w;
}

void GtkShell::window_destroyed(const std::string& label) {
  // Deleting the window object from inside its own destroy handler is safe because
  // the handler no longer touches it afterwards.
  const auto it = windows_.find(label);
  if (it != windows_.end()) {
    std::unique_ptr<GtkHostWindow> gone = std::move(it->second);
    windows_.erase(it);
    // The widget is already being destroyed, so the destructor must find null here and not destroy
    // it a second time.
    gone->window_ = nullptr;
  }
  // Closing the main window ends the application, display windows included.
  if (label == "main" && !quit_requested_) quit(false);
}

bool GtkShell::is_own_page(const std::string& uri) const {
  if (uri.rfind(std::string(kOrigin) + "/", 0) == 0) return true;
  const config::HostConfig& cfg = options_.context->config;
  if (cfg.dev_frontend) {
    // In development mode a fixed loopback address is accepted beside the configured one. Release
    // builds accept neither.
    return uri.rfind(cfg.dev_url + "/", 0) == 0 || uri.rfind("http://localhost:4200/", 0) == 0;
  }
  return false;
}

// Checks a message in order: its shape, the page it came from, the window's grants, and last
// whether a service provides the command. Each failure answers with an error and returns, so a
// handler runs only after all four have passed.
void GtkShell::dispatch(const std::string& label, const std::string& page_uri, const std::string& message,
                        ReplyPtr reply) {
  // Parsing without exceptions yields a discarded value for bad JSON, which is not an object and
  // so fails the next test.
  const Json parsed = Json::parse(message, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    reply->error("malformed host command");
    return;
  }
  Invocation inv{parsed["cmd"].get<std::string>(), label, parsed.value("args", Json::object())};
  // Handlers can count on an object: missing arguments, null, or an array such as [1] all become
  // {}.
  if (!inv.args.is_object()) inv.args = Json::object();
  // Grants go by window label, and a label stays the same whatever the window shows, so the page's
  // address needs its own test.
  if (!is_own_page(page_uri)) {
    log::warn("ipc", "refused " + inv.command + " from " + page_uri);
    reply->error(inv.command + " not allowed: the page " + page_uri + " is not one of the application's own");
    return;
  }
  if (!options_.context->capability.allows(inv.command, label)) {
    log::warn("ipc", "refused " + inv.command + " for window " + label);
    reply->error(inv.command + " not allowed for window " + label);
    return;
  }
  const auto owner = command_owner_.find(inv.command);
  if (owner == command_owner_.end()) {
    reply->error(inv.command + " is not available in this host");
    return;
  }
  // at cannot miss, since the owner was entered from this same map of commands. The handler may
  // answer now or keep the reply for later.
  owner->second->commands.at(inv.command)(*this, inv, reply);
}

// Answers every request, with a 404 when nothing is found, so the page's load does not hang.
void GtkShell::serve(WebKitURISchemeRequest* request) {
  const char* uri_text = webkit_uri_scheme_request_get_uri(request);
  // The path is kept encoded here and decoded once below. Decoding twice would turn "%2541" first
  // into "%41" and then into "A".
  GUri* uri = g_uri_parse(uri_text, G_URI_FLAGS_ENCODED_PATH, nullptr);
  std::string host, path;
  if (uri) {
    host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    char* decoded = g_uri_unescape_string(g_uri_get_path(uri), nullptr);
    // Only the path is passed on, without query or fragment, as resolve requires.
    path = decoded ? decoded : "";
    g_free(decoded);
    g_uri_unref(uri);
  }
  std::optional<assets::Asset> asset;
  if (host == "localhost" && options_.context->assets) {
    // A corrupt asset makes resolve throw. The exception must not pass through WebKit's C code, so
    // it is logged and the page gets a 404.
    try {
      asset = assets::resolve(*options_.context->assets, path);
    } catch (const std::exception& e) {
      log::error("assets", e.what());
    }
  }
  const int status = asset ? 200 : 404;
  std::string body = asset ? std::move(asset->body) : std::string("Not found");
  const std::string mime = asset ? asset->mime : "text/plain";
  // g_bytes_new copies the body, so the stream does not depend on the local string.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, status, status == 200 ? "OK" : "Not Found");
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "Content-Length", std::to_string(body.size()).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  // The response takes over the headers, which is why they are not released with the objects
  // below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

namespace {

// The folder the save dialog opens in: that of an absolute proposal, else the
// downloads folder (the home folder when there is none) joined with a relative one;
// a proposed folder that does not exist falls back to that base.
std::string save_dialog_folder(const std::string& default_path) {
  // This string belongs to GLib and is not freed, unlike proposed and dir below.
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  const std::string base =
      downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR) ? std::string(downloads) : std::string(g_get_home_dir());
  if (default_path.empty()) return base;
  // With /D as the base, "a/b.txt" becomes /D/a/b.txt and the dialog opens in /D/a, or in /D if
  // that folder does not exist. A bare "b.txt" gives /D.
  char* proposed = g_path_is_absolute(default_path.c_str())
                       ? g_strdup(default_path.c_str())
                       : g_build_filename(base.c_str(), default_path.c_str(), nullptr);
  char* dir = g_path_get_dirname(proposed);
  std::string folder = g_file_test(dir, G_FILE_TEST_IS_DIR) ? std::string(dir) : base;
  g_free(dir);
  g_free(proposed);
  return folder;
}

}  // namespace

// Returns at once; done is called later from the main loop with the chosen path, or with an empty
// value when the user cancels or closes the dialog.
void GtkShell::save_dialog(std::string_view parent_label, const std::string& default_path,
                           std::function<void(std::optional<std::string>)> done) {
  GtkWindow* parent = gtk_window(parent_label);
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new("Save", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  // Folder and name are always set, so the dialog shows the proposal whatever the
  // chooser's stored settings (start in "recent", last folder) or the working
  // directory would pick. A bare name is proposed in the downloads folder, where a
  // browser would save it.
  const std::string folder = save_dialog_folder(default_path);
  gtk_file_chooser_set_current_folder(fc, folder.c_str());
  if (!default_path.empty()) {
    char* base = g_path_get_basename(default_path.c_str());
    gtk_file_chooser_set_current_name(fc, base);
    g_free(base);
  }
  // A C signal carries only a plain pointer, so the callback is moved to the heap. The response
  // handler deletes it and drops the dialog's only reference, so it must run just once.
  auto* callback = new std::function<void(std::optional<std::string>)>(std::move(done));
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     auto* cb = static_cast<std::function<void(std::optional<std::string>)>*>(data);
                     std::optional<std::string> chosen;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
                       if (file) chosen = std::string(file);
                       g_free(file);
                     }
                     (*cb)(chosen);
                     delete cb;
                     g_object_unref(dialog);
                   }),
                   callback);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Ties the download to the window it came from, asks the user for a place, and then sets the
// destination or cancels. WebKit waits for that decision meanwhile.
void GtkShell::save_download(WebKitDownload* download, const std::string& suggested_name) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri_text = request ? webkit_uri_request_get_uri(request) : nullptr;
  const std::string uri = uri_text ? uri_text : "";
  WebKitWebView* view = webkit_download_get_web_view(download);
  std::string label;
  for (const auto& [l, w] : windows_) {
    // A download without a view matches no window, so its label stays empty and it is cancelled
    // below.
    if (view && w->view_ == view) label = l;
  }
  if (label.empty()) {
    log::warn("download", "refused a download outside the application's windows: " + uri);
    webkit_download_cancel(download);
    return;
  }
  // A page's download is a file write like any other: it goes where the user says in
  // the save dialog, or nowhere.
  char* base = g_path_get_basename(suggested_name.empty() ? "download" : suggested_name.c_str());
  // Only the last segment of the suggestion is used, so "a/b.pdf" proposes "b.pdf" and a page
  // cannot choose the folder.
  std::string name = base ? base : "download";
  g_free(base);
  if (name == "." || name == "/" || name == "..") name = "download";
  // Keeps the download alive while the dialog is open; the callback releases it on both paths.
  g_object_ref(download);
  save_dialog(label, name, [download, uri](std::optional<std::string> chosen) {
    if (!chosen) {
      log::info("download", "download of " + uri + " cancelled in the save dialog");
      webkit_download_cancel(download);
    } else {
      log::info("download", "saving the download of " + uri + " to " + *chosen);
      webkit_download_set_allow_overwrite(download, TRUE);  // the dialog asked already
      webkit_download_set_destination(download, chosen->c_str());
    }
    g_object_unref(download);
  });
}

// Returns an empty string on success and the reason otherwise. It does not test the opener's
// scope, so callers have to do that first, as on_decide_policy does.
std::string GtkShell::open_with_default_program(const std::string& url) {
  GError* err = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) {
    std::string why = err ? err->message : "unknown error";
    g_clear_error(&err);
    return why;
  }
  log::info("opener", "opened " + url);
  return "";
}

namespace {

// One GET with the redirects it is allowed to follow; deletes itself after `done`.
class HttpFetch {
 public:
  // Takes its own references to the session and cancellable, because the request may outlast the
  // shell's. Objects must be created with new, since finish deletes them.
  HttpFetch(SoupSession* session, GCancellable* cancel, HttpRequest request, std::function<void(HttpResult)> done)
      : session_(SOUP_SESSION(g_object_ref(session))),
        cancel_(G_CANCELLABLE(g_object_ref(cancel))),
        request_(std::move(request)),
        done_(std::move(done)) {}
  ~HttpFetch() {
    if (stream_) g_object_unref(stream_);
    if (msg_) g_object_unref(msg_);
    g_object_unref(cancel_);
    g_object_unref(session_);
  }

  void send(const std::string& url) {
    // Redirects come through here too, so every hop is tested before a request is made for it, not
    // just the first address.
    if (request_.url_allowed && !request_.url_allowed(url)) {
      fail(redirects_ == 0 ? "the address is not allowed: " + url
                           : "redirected to an address that is not allowed: " + url);
      return;
    }
    if (msg_) g_object_unref(msg_);
    msg_ = soup_message_new("GET", url.c_str());
    if (!msg_) {
      fail("invalid address " + url);
      return;
    }
    // Without this flag libsoup would follow redirects itself, past the address test and the hop
    // limit.
    soup_message_set_flags(msg_, SOUP_MESSAGE_NO_REDIRECT);
    soup_session_send_async(session_, msg_, G_PRIORITY_DEFAULT, cancel_, on_sent, this);
  }

 private:
  static void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<HttpFetch*>(data);
    GError* err = nullptr;
    self->stream_ = soup_session_send_finish(SOUP_SESSION(source), result, &err);
    // A cancelled request ends here as well. After fail the object is deleted, so each such branch
    // returns without touching self again.
    if (!self->stream_) {
      self->fail(err ? err->message : "request failed");
      g_clear_error(&err);
      return;
    }
    self->status_ = static_cast<int>(soup_message_get_status(self->msg_));
    SoupMessageHeaders* headers = soup_message_get_response_headers(self->msg_);
    const char* location = soup_message_headers_get_one(headers, "Location");
    // A redirect status without a Location header is not followed; it is delivered as an ordinary
    // answer.
    if (SOUP_STATUS_IS_REDIRECTION(self->status_) && location) {
      // Location may be relative: "/b" received from a page at "/a/x" leads to "/b" on the same
      // host.
      GUri* next = g_uri_parse_relative(soup_message_get_uri(self->msg_), location,
                                        static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
      if (!next) {
        self->fail("redirected to an invalid address: " + std::string(location));
        return;
      }
      char* text = g_uri_to_string(next);
      const std::string target = text ? text : "";
      g_free(text);
      g_uri_unref(next);
      g_clear_object(&self->stream_);
      // Exactly kMaxRedirects hops are followed; the next one fails, which also ends redirect
      // loops.
      if (++self->redirects_ > kMaxRedirects) {
        self->fail("too many redirects");
        return;
      }
      self->send(target);
      return;
    }
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
      self->expected_ = soup_message_headers_get_content_length(headers);
      // A declared length over the limit is refused before any of the body is read. Answers
      // without one are held to the limit in on_read.
      if (static_cast<uint64_t>(self->expected_) > self->request_.max_bytes) {
        self->fail(self->too_large());
        return;
      }
    }
    self->read_more();
  }

  // One read is pending at a time, and each asks for at most 64 KiB; on_read starts the next.
  void read_more() { g_input_stream_read_bytes_async(stream_, 64 * 1024, G_PRIORITY_DEFAULT, cancel_, on_read, this); }

  static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<HttpFetch*>(data);
    GError* err = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &err);
    if (!bytes) {
      self->fail("the answer broke off: " + std::string(err ? err->message : "read failed"));
      g_clear_error(&err);
      return;
    }
    gsize size = 0;
    const auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (size == 0) {
      g_bytes_unref(bytes);
      // A connection that closes early also looks like a normal end, so the byte count is compared
      // when a length was declared; -1 means none was.
      if (self->expected_ >= 0 && self->body_.size() != static_cast<uint64_t>(self->expected_)) {
        self->fail("the answer ended after " + std::to_string(self->body_.size()) + " of " +
                   std::to_string(self->expected_) + " bytes");
        return;
      }
      HttpResult r;
      r.status = self->status_;
      r.body = std::move(self->body_);
      self->finish(std::move(r));
      return;
    }
    // Tested before appending, so body_ never exceeds the limit. With a limit of 100 and 80 bytes
    // held, a chunk of 20 is accepted and one of 30 fails.
    const bool over = self->body_.size() + size > self->request_.max_bytes;
    if (!over) self->body_.append(chunk, size);
    g_bytes_unref(bytes);
    if (over) {
      self->fail(self->too_large());
      return;
    }
    self->read_more();
  }

  std::string too_large() const {
    return "the answer is larger than the limit of " + std::to_string(request_.max_bytes) + " bytes";
  }
  void fail(const std::string& why) {
    HttpResult r;
    r.error = why;
    finish(std::move(r));
  }
  void finish(HttpResult r) {
    // The callback is moved out first because the object is deleted before the call. It can then
    // start another fetch or drop the last outside owner without meeting a half-finished one.
    auto done = std::move(done_);
    delete this;
    done(std::move(r));
  }

  SoupSession* session_;
  GCancellable* cancel_;
  HttpRequest request_;
  std::function<void(HttpResult)> done_;
  SoupMessage* msg_ = nullptr;
  GInputStream* stream_ = nullptr;
  std::string body_;
  int status_ = 0;
  int redirects_ = 0;
  goffset expected_ = -1;  // Content-Length, when the answer has one
};

}  // namespace

void GtkShell::http_get(const HttpRequest& request, std::function<void(HttpResult)> done) {
  // The session is created on first use and shared by later requests. An address that is refused
  // or invalid calls done before http_get returns, so callers must be ready for that.
  if (!http_) {
    http_ = soup_session_new_with_options("timeout", 60, "user-agent", "Morvalen-desktop", nullptr);
    // Bodies arrive as sent, so their length can be held against the Content-Length.
    soup_session_remove_feature_by_type(http_, SOUP_TYPE_CONTENT_DECODER);
  }
  (new HttpFetch(http_, cancel_, request, std::move(done)))->send(request.url);
}

// Only schedules the end, because it may be called from a window's own signal handler or from a
// command whose reply is still being sent. Clearing the windows there and then would delete
// objects still in use.
void GtkShell::quit(bool restart) {
  quit_requested_ = true;
  // Once a restart was asked for, a later plain quit does not undo it.
  restart_requested_ = restart_requested_ || restart;
  if (quit_source_) return;
  quit_source_ = g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<GtkShell*>(data);
        // The source is removed when this callback returns, so the id is cleared to keep the
        // destructor from removing it again.
        self->quit_source_ = 0;
        // The hook runs before the windows are torn down and the loop is told to stop.
        if (self->restart_requested_ && self->options_.restart_hook) self->options_.restart_hook();
        self->windows_.clear();
        g_application_quit(G_APPLICATION(self->app_));
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace zel::shell
