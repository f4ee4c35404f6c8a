/*
 * Gives the host tests scratch folders, a host running inside the test process, child processes, a
 * small HTTP server, signing keys and altered embedded assets. Waiting for the host, for scripts
 * and for child processes goes through spin_until, which turns the default GLib main context on
 * the calling thread until a condition holds, so the host keeps working while a test waits. js and
 * run_program each start an asynchronous call whose callback fills a State on the caller's stack
 * and sets its done flag. HttpServer works apart from that loop, on its own thread, and guards its
 * routes, counters and stop flag with one mutex.
 */
#include "test_support.hpp"

#include <arpa/inet.h>
#include <brotli/encode.h>
#include <netinet/in.h>
#include <sodium.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace zel::test {

namespace fs = std::filesystem;

// Settled once per process; later changes to the variable have no effect. An unset or empty
// variable falls back to a folder named after the process id.
const std::string& scratch_dir() {
  static const std::string dir = [] {
    const char* env = std::getenv("ZEL_TEST_SCRATCH");
    std::string d =
        env && *env ? env : (fs::temp_directory_path() / ("zel-host-test-" + std::to_string(getpid()))).string();
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Process id and counter together keep names apart, since child processes share the scratch
// folder. If the first call in process 4711 asks for host, it gets host-4711-1; the counter runs
// on across names.
std::string make_temp_dir(const std::string& name) {
  static std::atomic<int> counter{0};
  const fs::path p =
      fs::path(scratch_dir()) / (name + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
  fs::create_directories(p);
  return p.string();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& content, bool executable) {
  // The temporary stream is closed at the end of this statement, so the file is no longer open for
  // writing when its mode changes or a caller runs it as a program.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  if (executable) fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// The condition is tested before the clock, so it runs at least once even with a zero timeout. It
// may itself spin, as the one in wait_ready does through js; the deadline is then looked at again
// after it returns.
bool spin_until(const std::function<bool()>& cond, double timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The iteration does not block; the 2 ms sleep applies when no event was ready and keeps the
    // loop from using a full core.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

void spin_for(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  spin_until([&] { return std::chrono::steady_clock::now() > until; }, seconds + 1);
}

config::HostContext test_context() { return config::build_host_context(zel_test_assets); }

TestHost::TestHost(config::HostContext context, host::HostOptions options) : context_(std::move(context)) {
  static int counter = 0;
  app_id_ = options.app_id.empty() ? "de.morvalen.test.p" + std::to_string(getpid()) + "_" + std::to_string(++counter)
                                   : options.app_id;
  options.app_id = app_id_;
  const std::string dir = make_temp_dir("host");
  // Fills in what the caller left empty, so the storage role can bring back a data folder from an
  // earlier process.
  if (options.data_dir.empty()) options.data_dir = dir + "/data";
  if (options.cache_dir.empty()) options.cache_dir = dir + "/cache";
  if (options.log_path.empty()) options.log_path = dir + "/host.log";
  if (options.install_path.empty()) options.install_path = dir + "/installed-program";
  shell_ = std::make_unique<shell::GtkShell>(host::make_shell_options(context_, options));
  std::string error;
  if (!shell_->start(error)) throw std::runtime_error("test host did not start: " + error);
}

TestHost::~TestHost() {
  shell_.reset();
  spin_for(0.05);
}

bool TestHost::wait_ready(const std::string& label) {
  return spin_until([&] {
    // js throws when the window is missing, so that is checked first and counts as not ready yet.
    // An error object from js is unequal to true and likewise leads to another try.
    if (!view(label)) return false;
    const Json r = js("return document.readyState === 'complete' && window.appModule === 'module loaded';", label);
    return r == true;
  });
}

Json TestHost::js(const std::string& body, const std::string& label) {
  WebKitWebView* v = view(label);
  if (!v) throw std::runtime_error("no window " + label);
  // The body runs as an async function, so it needs its own return and may use await. The result
  // travels as JSON text: return 1+1; arrives as 2, no return as null, and a thrown exception as
  // an object with its message under error.
  const std::string wrapped =
      "try { const __r = await (async () => {\n" + body +
      "\n})(); return JSON.stringify(__r === undefined ? null : __r); }"
      " catch (e) { return JSON.stringify({ error: String(e && e.message !== undefined ? e.message : e) }); }";
  struct State {
    bool done = false;
    std::string result;
    std::string error;
  } state;
  // The null world name selects the page's own script world, so the body sees the page's globals.
  // The plus sign turns the captureless lambda into the plain function pointer the C interface
  // takes, which is why state travels as a user pointer.
  webkit_web_view_call_async_javascript_function(
      v, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* res, gpointer data) {
        auto* s = static_cast<State*>(data);
        GError* err = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &err);
        if (!value) {
          s->error = err ? err->message : "script failed";
          g_clear_error(&err);
        } else {
          char* text = jsc_value_to_string(value);
          s->result = text ? text : "null";
          g_free(text);
          g_object_unref(value);
        }
        s->done = true;
      },
      &state);
  if (!spin_until([&] { return state.done; }, 60)) throw std::runtime_error("script did not finish");
  if (!state.error.empty()) return Json{{"error", "script failed: " + state.error}};
  // Text that is not JSON gives a discarded value here instead of an exception.
  return Json::parse(state.result, nullptr, false);
}

std::string self_path() { return fs::read_symlink("/proc/self/exe").string(); }

ChildResult run_self(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  std::vector<std::string> command{self_path()};
  command.insert(command.end(), args.begin(), args.end());
  return run_program(command, env);
}

// Lays the given variables over the inherited environment and reads both output pipes together, so
// a child with much output does not block on a full pipe.
ChildResult run_program(const std::vector<std::string>& command, const std::map<std::string, std::string>& env) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
  for (const auto& [k, v] : env) g_subprocess_launcher_setenv(launcher, k.c_str(), v.c_str(), TRUE);
  std::vector<const char*> argv;
  for (const auto& a : command) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GError* err = nullptr;
  GSubprocess* proc = g_subprocess_launcher_spawnv(launcher, argv.data(), &err);
  g_object_unref(launcher);
  if (!proc) {
    std::string why = err ? err->message : "spawn failed";
    g_clear_error(&err);
    throw std::runtime_error(why);
  }
  struct State {
    bool done = false;
    std::string out, err;
  } state;
  g_subprocess_communicate_utf8_async(
      proc, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* res, gpointer data) {
        auto* s = static_cast<State*>(data);
        char* out = nullptr;
        char* errs = nullptr;
        g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), res, &out, &errs, nullptr);
        s->out = out ? out : "";
        s->err = errs ? errs : "";
        g_free(out);
        g_free(errs);
        s->done = true;
      },
      &state);
  const bool finished = spin_until([&] { return state.done; }, 120);
  ChildResult r;
  if (!finished) {
    // Killing the child closes its ends of the pipes, which lets the pending call finish and
    // report into state.
    g_subprocess_force_exit(proc);
    spin_until([&] { return state.done; }, 10);
  }
  g_subprocess_wait(proc, nullptr, nullptr);
  // An exit status exists for a normal exit; death by a signal, including the forced exit above,
  // gives -1.
  r.exit_code = g_subprocess_get_if_exited(proc) ? g_subprocess_get_exit_status(proc) : -1;
  r.out = state.out;
  r.err = state.err;
  g_object_unref(proc);
  return r;
}

HttpServer::HttpServer(const std::string& address) : address_(address) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) throw std::runtime_error("bad test server address");
  // Port 0 lets the system choose a free port, which getsockname reads back below.
  addr.sin_port = 0;
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 16) != 0) {
    throw std::runtime_error("test server cannot listen");
  }
  socklen_t len = sizeof addr;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
  {
    std::lock_guard lock(mutex_);
    // Set before the shutdown, which makes accept fail: serve then takes the mutex, sees the flag
    // and returns. In the reverse order it could find the flag unset and go round again.
    stop_ = true;
  }
  shutdown(fd_, SHUT_RDWR);
  close(fd_);
  thread_.join();
}

// Replaces an earlier answer for the path and may be called while the server runs. The path is
// compared with the request target as sent, query string included.
void HttpServer::route(const std::string& path, int status, std::string body, Headers headers) {
  std::lock_guard lock(mutex_);
  routes_[path] = Answer{status, std::move(body), std::move(headers)};
}

std::string HttpServer::url(const std::string& path) const {
  return "http://" + address_ + ":" + std::to_string(port_) + path;
}

int HttpServer::requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

// Handles one connection at a time and answers once the request's header block has ended, without
// waiting for a request body.
void HttpServer::serve() {
  while (true) {
    const int client = accept(fd_, nullptr, nullptr);
    if (client < 0) {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      continue;
    }
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(client, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    std::string path = "/";
    if (const size_t sp = request.find(' '); sp != std::string::npos) {
      // In GET /a?x=1 HTTP/1.1 the spaces are at 3 and 10, so this takes 10 - 3 - 1 = 6 characters
      // from index 4: /a?x=1.
      path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
    }
    Answer answer{404, "not found", {}};
    {
      std::lock_guard lock(mutex_);
      ++counts_[path];
      // The answer is copied under the lock and sent after its release, so a slow client holds up
      // neither route nor requests.
      if (const auto it = routes_.find(path); it != routes_.end()) answer = it->second;
    }
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\n";
    bool has_length = false;
    for (const auto& [name, value] : answer.headers) {
      // A route controls its length header. A value is sent as given, even if it differs from the
      // body size; an empty value leaves the header out altogether, and the client has to take the
      // closed connection as the end of the body. With no such header the real size is added.
      const bool length = strcasecmp(name.c_str(), "Content-Length") == 0;
      has_length = has_length || length;
      if (!(length && value.empty())) head += name + ": " + value + "\r\n";
    }
    if (!has_length) head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    const std::string all = head + answer.body;
    size_t sent = 0;
    while (sent < all.size()) {
      // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a client's hang-up into
      // an error return, where SIGPIPE would by default end the whole test process.
      const ssize_t n = send(client, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    close(client);
  }
}

// Blocks until the tool ends, without turning the main context. A failed spawn and an unsuccessful
// exit both throw, the latter with the tool's stderr.
void minisign(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"minisign"};
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GError* err = nullptr;
  GSubprocess* proc =
      g_subprocess_newv(argv.data(),
                        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                      G_SUBPROCESS_FLAGS_STDERR_PIPE | G_SUBPROCESS_FLAGS_STDIN_PIPE),
                        &err);
  if (!proc) {
    std::string why = err ? err->message : "spawn failed";
    g_clear_error(&err);
    throw std::runtime_error("minisign: " + why);
  }
  char* errs = nullptr;
  // Key pairs are made without a password (-W), so empty input is enough.
  g_subprocess_communicate_utf8(proc, "", nullptr, nullptr, &errs, nullptr);
  const bool ok = g_subprocess_get_successful(proc);
  std::string message = errs ? errs : "";
  g_free(errs);
  g_object_unref(proc);
  if (!ok) throw std::runtime_error("minisign failed: " + message);
}

std::pair<std::string, std::string> make_key_pair(const std::string& dir, const std::string& name) {
  const std::string pub = dir + "/" + name + ".pub";
  const std::string sec = dir + "/" + name + ".key";
  minisign({"-G", "-W", "-f", "-p", pub, "-s", sec});
  return {pub, sec};
}

std::string base64(const std::string& bytes) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  // The length macro counts the closing zero byte: three bytes need 4 + 1 = 5. The resize below
  // cuts the string back to the 4 characters of text.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Works on copies of the blob and the entry table, so app stays unchanged. The table holds no blob
// size, so the end of the furthest entry serves as one. Changed files are appended, and the
// entries of the others keep their offsets.
UnforcedLoginAssets::UnforcedLoginAssets(const assets::EmbeddedAssets& app) {
  size_t end = 0;
  for (size_t i = 0; i < app.count; ++i) end = std::max(end, app.entries[i].offset + app.entries[i].compressed_size);
  blob_.assign(app.blob, app.blob + end);
  entries_.assign(app.entries, app.entries + app.count);
  for (auto& entry : entries_) {
    const std::string_view path(entry.path);
    if (!path.ends_with("/zel-app-config.json")) continue;
    std::string text = assets::decompress(app, entry);
    const std::string forced = "\"forcedLogin\": true";
    const size_t at = text.find(forced);
    // The match is exact, down to the single space after the colon. A file without this text stays
    // as it was and is not counted in rewritten_.
    if (at == std::string::npos) continue;
    text.replace(at, forced.size(), "\"forcedLogin\": false");
    std::vector<uint8_t> packed(BrotliEncoderMaxCompressedSize(text.size()));
    size_t packed_size = packed.size();
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                               reinterpret_cast<const uint8_t*>(text.data()), &packed_size, packed.data()))
      throw std::runtime_error("could not compress " + std::string(path));
    // Taken before the insert, so it is where the new data will start: with a blob of 1000 bytes
    // and 300 packed ones, the offset is 1000 and the blob grows to 1300.
    entry.offset = blob_.size();
    entry.compressed_size = packed_size;
    entry.size = text.size();
    blob_.insert(blob_.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed_size));
    ++rewritten_;
  }
  // Filled last, because the inserts above may move the blob's storage and would leave an earlier
  // pointer dangling.
  table_ = {blob_.data(), entries_.data(), entries_.size()};
}

}  // namespace zel::test
