// Test entry: GoogleTest, plus the child roles the start-up tests run this
// executable in (a second start, a start-up with a broken configuration).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "lib/bridge.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;

// Points the platform folders at scratch space and installs a stand-in default
// program for web, mail and telephone addresses that records what it was given.
void prepare_environment() {
  // scratch_dir fixes its answer on this first call, before the variable is set; exporting it then
  // gives child processes the same folder.
  const std::string root = zel::test::scratch_dir();
  setenv("ZEL_TEST_SCRATCH", root.c_str(), 1);
  // GLib looks these folders up once and keeps the result, so they are set before any GTK or host
  // code runs. Each folder is named after its variable, which the paths below rely on.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    const std::string dir = root + "/" + name;
    fs::create_directories(dir);
    setenv(name, dir.c_str(), 1);
  }
  // The downloads folder, where the save dialog proposes a bare file name.
  const std::string downloads = root + "/Downloads";
  fs::create_directories(downloads);
  setenv("ZEL_TEST_DOWNLOADS", downloads.c_str(), 1);
  zel::test::write_file(root + "/XDG_CONFIG_HOME/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + downloads + "\"\n");
  setenv("GTK_USE_PORTAL", "0", 1);
  setenv("GIO_USE_VFS", "local", 1);
  const std::string log = root + "/opened-urls.log";
  setenv("ZEL_OPENER_LOG", log.c_str(), 1);
  const std::string handler = root + "/opener.sh";
  zel::test::write_file(handler, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + log + "\"\n", true);
  const std::string apps = root + "/XDG_DATA_HOME/applications";
  fs::create_directories(apps);
  const char* schemes[] = {"http", "https", "mailto", "tel", "ftp"};
  std::string mime_types, defaults = "[Default Applications]\n";
  // Builds x-scheme-handler/http;x-scheme-handler/https; and so on for the desktop entry, and one
  // line per scheme for mimeapps.list. Both must name the same schemes: the entry claims them, the
  // list makes it their default.
  for (const char* s : schemes) {
    mime_types += std::string("x-scheme-handler/") + s + ";";
    defaults += std::string("x-scheme-handler/") + s + "=zel-test-opener.desktop\n";
  }
  zel::test::write_file(apps + "/zel-test-opener.desktop",
                        "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" + handler +
                            " %u\nMimeType=" + mime_types + "\nNoDisplay=true\n");
  zel::test::write_file(root + "/XDG_CONFIG_HOME/mimeapps.list", defaults);
}

// Returns the process exit code. main has checked that argv[2] exists; each role checks its own
// further arguments, and a role with too few falls through to the last exit with 2.
int child_main(int argc, char** argv) {
  const std::string role = argv[2];
  if (role == "second-start" && argc >= 4) {
    // A second start of the application with the given identifier.
    zel::config::HostContext ctx = zel::test::test_context();
    zel::host::HostOptions options;
    options.app_id = argv[3];
    options.log_path = "-";
    zel::shell::GtkShell app(zel::host::make_shell_options(ctx, options));
    std::string error;
    std::vector<char*> args{argv[0]};
    // Drops the role arguments. For --zel-child second-start ID --some-arg file.json the
    // application sees argc 3: the program name, --some-arg and file.json. The closing null is in
    // the vector but not in the count.
    for (int i = 4; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    const int status = app.run(static_cast<int>(args.size() - 1), args.data(), error);
    std::cout << (error.empty() ? "handed over" : error) << std::endl;
    return status;
  }
  if (role == "start-up" && argc >= 4) {
    const std::string variant = argv[3];
    // The configuration is changed inside build, which run_host receives as a function, so a throw
    // comes out of the build step and not out of this role.
    auto build = [variant] {
      zel::config::HostContext ctx = zel::test::test_context();
      if (variant == "no-bridge") ctx.config.plugins.erase("zel-desktop");
      if (variant == "bridge-not-string") ctx.config.plugins["zel-desktop"] = {{"sport", 7}};
      if (variant == "bridge-empty-array") ctx.config.plugins["zel-desktop"] = nlohmann::json::array();
      if (variant == "build-fails") throw std::runtime_error("icon table is corrupt");
      return ctx;
    };
    zel::host::HostOptions options;
    // The process id keeps this start from meeting a running instance with the same identifier.
    options.app_id = "de.morvalen.test.startup" + std::to_string(getpid());
    options.log_path = "-";
    char* args[] = {argv[0], nullptr};
    return zel::host::run_host(1, args, build, options);
  }
  if (role == "restart" && argc >= 4) {
    // A start whose page asks for a restart at once; the installed program is argv[3].
    zel::host::HostOptions options;
    options.app_id = "de.morvalen.test.restart" + std::to_string(getpid());
    options.log_path = "-";
    options.install_path = argv[3];
    auto build = [] {
      zel::config::HostContext ctx = zel::test::test_context();
      ctx.config.windows[0].url = "index.html#restart";
      return ctx;
    };
    // Passes the full argv, unlike the start-up role, because the restart test expects these same
    // arguments to reach the installed program.
    return zel::host::run_host(argc, argv, build, options);
  }
  if (role == "storage" && argc >= 5) {
    // One start of the host on a given storage folder: writes or reads back page storage.
    zel::host::HostOptions options;
    options.data_dir = argv[3];
    options.cache_dir = std::string(argv[3]) + "-cache";
    zel::test::TestHost host(zel::test::test_context(), options);
    if (!host.wait_ready()) return 3;
    // Shared start of both scripts. onupgradeneeded fires when the database is new, so the read
    // run normally finds the store in place. Had the data been lost, an empty store would be made
    // and the lookup would yield undefined, which JSON leaves out of the result.
    const std::string open_db = R"(
      const db = await new Promise((resolve, reject) => {
        const req = indexedDB.open('zel-database-anonymous', 1);
        req.onupgradeneeded = () => req.result.createObjectStore('tournamentTransactions', { keyPath: '_id' });
        req.onsuccess = () => resolve(req.result);
        req.onerror = () => reject(req.error);
      });
      const store = (mode) => db.transaction('tournamentTransactions', mode).objectStore('tournamentTransactions');
      const done = (req) => new Promise((resolve, reject) => { req.onsuccess = () => resolve(req.result);
                                                            req.onerror = () => reject(req.error); });
      const committed = (t) => new Promise((resolve) => { t.oncomplete = resolve; });)";
    // The write script waits for the commit because the process ends soon after it returns, and a
    // transaction still open then could be lost.
    const std::string body = std::string(argv[4]) == "write" ? open_db + R"(
              localStorage.setItem('zel-language', 'de');
              const t = db.transaction('tournamentTransactions', 'readwrite');
              t.objectStore('tournamentTransactions').put({ _id: 'zel:t1:0000000000:x', number: 0 });
              await committed(t);
              return 'written';)"
                                                             : open_db + R"(
              return { language: localStorage.getItem('zel-language'),
                       transaction: await done(store('readonly').get('zel:t1:0000000000:x')) };)";
    // A script error arrives here as an object with an error field and still exits with 0, so the
    // tests check the RESULT text as well.
    std::cout << "RESULT " << host.js(body).dump() << std::endl;
    return 0;
  }
  std::cerr << "unknown child role " << role << std::endl;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Child roles branch off before GoogleTest starts and before folders are prepared, since they
  // inherit the parent's environment.
  if (argc >= 3 && std::string(argv[1]) == "--zel-child") return child_main(argc, argv);
  if (!std::getenv("ZEL_TEST_SCRATCH")) prepare_environment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
