// The real host window on the test assets: the bridge object, the assets under the
// host's own scheme, the display window and what pages may not do.
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/bridge.hpp"
#include "test_support.hpp"

namespace zel::test {
namespace {

// Starts a real host window for each test and looks at it from both sides: scripts run inside the
// page through js(), and the GTK and WebKit objects are read directly. Most scripts send a command
// through window.__zelInvoke, and a refused command comes back as an object with an "error" text,
// which the tests compare in full. Further windows are created by the page itself with
// webview:create_window, and wait_ready() must succeed for a label before its page is scripted.
// Where something must not happen, a test lets the main loop run for a fixed time and then checks
// that nothing changed.
class HostWindow : public ::testing::Test {
 protected:
  // FLATPAK_ID changes what the host offers, so a value inherited from the surroundings would
  // change the results. TearDown clears it again for the test that sets it.
  void SetUp() override { unsetenv("FLATPAK_ID"); }
  void TearDown() override { unsetenv("FLATPAK_ID"); }
};

TEST_F(HostWindow, BridgeObjectIsFrozenWithExactlySportAndUpdates) {
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  // Strict mode is what makes the write to a frozen object throw a TypeError; in sloppy mode it
  // would be ignored silently and threw would stay false.
  const Json r = host.js(R"(
    'use strict';
    const o = window.__ZEL_DESKTOP__;
    let threw = false;
    try { o.sport = 'x'; } catch (e) { threw = e instanceof TypeError; }
    let replaced = true;
    try { window.__ZEL_DESKTOP__ = { sport: 'other' }; } catch (e) {}
    replaced = window.__ZEL_DESKTOP__.sport !== 'table_soccer';
    return { keys: Object.keys(o), sport: o.sport, updates: o.updates, frozen: Object.isFrozen(o),
             threw, firstLine: window.bridgeAtFirstLine, title: document.title };
  )");
  // The whole object is compared, so a further key on the bridge object would fail here. The value
  // of firstLine is recorded by the test page itself, and "object" means the bridge was already
  // there at that moment.
  EXPECT_EQ(r, Json::parse(R"({"keys":["sport","updates"],"sport":"table_soccer","updates":true,
                               "frozen":true,"threw":true,"firstLine":"object","title":"Host test page"})"));
  // A reload gets a fresh object with the same content.
  host.js("location.reload(); return null;");
  // Gives the reload time to begin. Without this pause wait_ready() could be satisfied by the old
  // page, which is still loaded just after the call.
  spin_for(0.3);
  ASSERT_TRUE(host.wait_ready());
  EXPECT_EQ(host.js("return [window.__ZEL_DESKTOP__.sport, window.bridgeAtFirstLine];"),
            Json::parse(R"(["table_soccer","object"])"));
}

TEST_F(HostWindow, FlatpakSwitchesUpdatesOffAndLeavesTheUpdaterOut) {
  // Set before the host is built, so that it is in place for everything the host decides at its
  // start.
  setenv("FLATPAK_ID", "", 1);
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  EXPECT_EQ(host.js("return window.__ZEL_DESKTOP__.updates;"), false);
  // The reason is "not available in this host", not "not allowed for window main": the command is
  // absent here, not withheld from this window.
  EXPECT_EQ(host.js("return await window.__zelInvoke('updater:check', {});"),
            Json({{"error", "updater:check is not available in this host"}}));
}

TEST_F(HostWindow, ConfigurationIdWithQuoteAndBackslashReadsBackUnchanged) {
  config::HostContext ctx = test_context();
  // The C++ literal stands for a"b\c</script>. A quote or backslash placed unescaped into a script
  // would end or alter the string, and the closing tag would end an inline script element. The
  // additional key must not stop the settings from being read.
  ctx.config.plugins["zel-desktop"] = {{"sport", "a\"b\\c</script>"}, {"extra", 1}};
  TestHost host(std::move(ctx));
  ASSERT_TRUE(host.wait_ready());
  EXPECT_EQ(host.js("return window.__ZEL_DESKTOP__.sport;"), "a\"b\\c</script>");
}

TEST_F(HostWindow, OneElementArrayBridgeSettingsAreAccepted) {
  config::HostContext ctx = test_context();
  // The settings may also come as a list with the sport as its single element, so ["petanque"]
  // must give the same result as an object with "sport" set to "petanque".
  ctx.config.plugins["zel-desktop"] = Json::array({"petanque"});
  TestHost host(std::move(ctx));
  ASSERT_TRUE(host.wait_ready());
  EXPECT_EQ(host.js("return window.__ZEL_DESKTOP__.sport;"), "petanque");
}

TEST_F(HostWindow, ServesAssetsWithTheirTypesAndTheClientRouteFallback) {
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  // compileStreaming rejects a response whose type is not application/wasm, so the module check
  // tests the header as the engine uses it. The last two fetches show the two answers to an
  // unknown path: /missing.js is a 404, while /zel:AbC123/active, which looks like a route of the
  // app, gets the index page with status 200.
  const Json r = host.js(R"(
    const wasm = await fetch('/empty.wasm');
    const type = wasm.headers.get('content-type');
    const module = await WebAssembly.compileStreaming(wasm);
    const data = await (await fetch('/data.json')).json();
    const css = await fetch('/styles.css');
    const missing = await fetch('/missing.js');
    const route = await fetch('/zel:AbC123/active');
    const routeText = await route.text();
    return { origin: location.origin, href: location.href, wasmStatus: wasm.status, type,
             module: module instanceof WebAssembly.Module, data, css: css.headers.get('content-type'),
             missing: missing.status, route: route.status, routeIsIndex: routeText.includes('Host test page') };
  )");
  EXPECT_EQ(r["href"], "zel://localhost/index.html");
  EXPECT_EQ(r["wasmStatus"], 200);
  EXPECT_EQ(r["type"], "application/wasm");
  EXPECT_EQ(r["module"], true);
  EXPECT_EQ(r["data"], Json({{"name", "test data"}}));
  EXPECT_EQ(r["css"], "text/css");
  EXPECT_EQ(r["missing"], 404);
  EXPECT_EQ(r["route"], 200);
  EXPECT_EQ(r["routeIsIndex"], true);
}

// The two windows must behave like two tabs of one browser profile: what main stores is readable
// in display, and a message posted in one arrives in the other.
TEST_F(HostWindow, DisplayWindowSharesStorageAndChannelsAndIsCreatedOnce) {
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  // Each js() call is a function of its own, so anything needed later is put on window. That
  // applies to the list of messages, and to the channel, which could otherwise be garbage
  // collected before the message comes.
  host.js(R"(
    localStorage.setItem('zel-test', 'from main');
    window.heard = [];
    const channel = new BroadcastChannel('pro-display-channel');
    channel.onmessage = (e) => window.heard.push(e.data);
    window.keepChannel = channel;
    return null;)");
  // The page passes its own document title along, which is why the GTK title is later expected to
  // be "Host test page".
  const Json created = host.js(R"(return await window.__zelInvoke('webview:create_window',
      { label: 'display', url: '/display', title: document.title, width: 1280, height: 720 });)");
  EXPECT_EQ(created, Json({{"label", "display"}}));
  ASSERT_TRUE(host.wait_ready("display"));
  // The message is posted while the display's script runs, but it is delivered to main on its own
  // schedule, hence the polling further down.
  const Json r = host.js(R"(
    new BroadcastChannel('pro-display-channel').postMessage('display_hello');
    return { path: location.pathname, sport: window.__ZEL_DESKTOP__.sport, frozen: Object.isFrozen(window.__ZEL_DESKTOP__),
             stored: localStorage.getItem('zel-test'), title: document.title };)",
                         "display");
  EXPECT_EQ(r, Json::parse(R"({"path":"/display","sport":"table_soccer","frozen":true,"stored":"from main",
                               "title":"Host test page"})"));
  EXPECT_TRUE(spin_until([&] { return host.js("return window.heard;") == Json::array({"display_hello"}); }));
  EXPECT_EQ(std::string(gtk_window_get_title(host.shell().gtk_window("display"))), "Host test page");
  int w = 0, h = 0;
  // Reads the size the window was asked to have, not its present one, which a window manager may
  // have changed.
  gtk_window_get_default_size(host.shell().gtk_window("display"), &w, &h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(1280, 720));

  EXPECT_EQ(host.js("return await window.__zelInvoke('window:list');"), Json::array({"display", "main"}));
  // A label belongs to one window at a time. The second request is answered with an error, and
  // neither replaces the open window nor adds another.
  EXPECT_EQ(host.js("return await window.__zelInvoke('webview:create_window', { label: 'display', url: '/display' });"),
            Json({{"error", "a window with the label display already exists"}}));
  // The display window has the same grants as the main window.
  EXPECT_EQ(host.js("return await window.__zelInvoke('window:set_focus', { label: 'main' });", "display"), nullptr);
  // The answer is about the address, not about the window's label, so the command itself was
  // accepted from the display window and only the ftp address was turned down.
  EXPECT_EQ(host.js("return await window.__zelInvoke('opener:open_url', { url: 'ftp://example.org' });", "display"),
            Json({{"error", "not allowed to open url ftp://example.org"}}));
}

TEST_F(HostWindow, IndexedDatabaseIsSharedBetweenMainAndDisplay) {
  // A prefix for scripts in both windows, since a js() call cannot see the variables of an earlier
  // one. The store is created only when the database is new: the main window runs onupgradeneeded,
  // and the display opens the same version 1 and finds the store already there.
  const char* open_db = R"(
    const db = await new Promise((resolve, reject) => {
      const req = indexedDB.open('zel-database-anonymous', 1);
      req.onupgradeneeded = () => req.result.createObjectStore('tournamentMeta', { keyPath: '_id' });
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    const tx = (mode) => db.transaction('tournamentMeta', mode).objectStore('tournamentMeta');
    const done = (req) => new Promise((resolve, reject) => { req.onsuccess = () => resolve(req.result);
                                                          req.onerror = () => reject(req.error); });
  )";
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  // A put resolves to the key of the stored record, here its _id.
  EXPECT_EQ(host.js(std::string(open_db) + "return await done(tx('readwrite').put({ _id: 'zel:t1', name: 'Cup' }));"),
            "zel:t1");
  host.js("return await window.__zelInvoke('webview:create_window', { label: 'display', url: '/display' });");
  ASSERT_TRUE(host.wait_ready("display"));
  // Reading the record back in the other window shows that both use the same database and not a
  // separate one for each window.
  EXPECT_EQ(host.js(std::string(open_db) + "return await done(tx('readonly').get('zel:t1'));", "display"),
            Json({{"_id", "zel:t1"}, {"name", "Cup"}}));
}

// The display window is left open on purpose: closing main must take it along, or the application
// would go on running with only a display.
TEST_F(HostWindow, ClosingTheMainWindowEndsTheApplication) {
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  host.js("return await window.__zelInvoke('webview:create_window', { label: 'display', url: '/display' });");
  ASSERT_TRUE(host.wait_ready("display"));
  // Closes the window as its close button would. The closing happens in the main loop, so the
  // labels are polled until none is left.
  gtk_window_close(host.shell().gtk_window("main"));
  EXPECT_TRUE(spin_until([&] { return host.shell().window_labels().empty(); }));
  EXPECT_TRUE(host.shell().quit_requested());
  // Quitting and restarting are separate requests; a plain close must not be taken for the restart
  // after an update.
  EXPECT_FALSE(host.shell().restart_requested());
}

TEST_F(HostWindow, WindowsOfOtherLabelsAndForeignAddressesGetNothing) {
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  // Creating a window with an unknown label is allowed, and its page loads; what it lacks is the
  // right to use commands, as the next check shows.
  EXPECT_EQ(host.js("return await window.__zelInvoke('webview:create_window', { label: 'other', url: '/' });"),
            Json({{"label", "other"}}));
  ASSERT_TRUE(host.wait_ready("other"));
  EXPECT_EQ(host.js("return await window.__zelInvoke('window:list');", "other"),
            Json({{"error", "window:list not allowed for window other"}}));
  // The address "//example.org/x" begins with a slash like a page of the application, but a
  // browser reads it as another host with the current scheme. The message must repeat each address
  // unchanged.
  for (const char* url : {"https://example.org/", "//example.org/x", "javascript:alert(1)", "file:///etc/passwd"}) {
    EXPECT_EQ(host.js(std::string("return await window.__zelInvoke('webview:create_window', { label: 'x', url: '") +
                      url + "' });"),
              Json({{"error", std::string("a window may only show the application's own pages: ") + url}}));
  }
  // Two kinds of refusal follow. Commands such as fs:open are answered with "not allowed for
  // window main", while menu:create is reported as not available in this host at all.
  EXPECT_EQ(host.js("return await window.__zelInvoke('fs:open', { path: '/etc/passwd' });"),
            Json({{"error", "fs:open not allowed for window main"}}));
  EXPECT_EQ(host.js("return await window.__zelInvoke('image:from_path', { path: '/etc/passwd' });"),
            Json({{"error", "image:from_path not allowed for window main"}}));
  EXPECT_EQ(host.js("return await window.__zelInvoke('menu:create', {});"),
            Json({{"error", "menu:create is not available in this host"}}));
}

TEST_F(HostWindow, NeverNavigatesToAForeignOrigin) {
  // The address is reachable and the server counts its requests, so a count of zero at the end
  // means the host stopped the load, and not that the network failed.
  HttpServer server;
  server.route("/", 200, "<html><body>foreign</body></html>");
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  // First the window itself is sent to the foreign address, then a frame inside the page; both
  // ways must be closed.
  host.js("location.href = '" + server.url("/") + "'; return null;");
  spin_for(0.5);
  host.js("const f = document.createElement('iframe'); f.src = '" + server.url("/") +
          "'; document.body.appendChild(f); return null;");
  spin_for(0.5);
  // The page must still be the application's own, not a blank or an error page left by the refused
  // navigation.
  EXPECT_EQ(host.js("return location.href;"), "zel://localhost/index.html");
  EXPECT_EQ(server.requests("/"), 0);
}

TEST_F(HostWindow, CommandsFromAPageOfAnotherOriginAreRefused) {
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  // The navigation policy keeps foreign content out of the window ...
  webkit_web_view_load_html(host.view(), "<html><body>foreign</body></html>", "http://127.0.0.1:9/");
  spin_for(1.0);
  // The refused load must leave the address as it was, so the application's page is still the one
  // shown.
  EXPECT_EQ(std::string(webkit_web_view_get_uri(host.view())), "zel://localhost/index.html");
  // ... and should a page of another origin get in all the same, its commands are refused.
  const guint removed = g_signal_handlers_disconnect_matched(
      host.view(), static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
      g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW), 0, nullptr, nullptr,
      dynamic_cast<void*>(host.shell().window("main")));
  // The handler is found by its data pointer; dynamic_cast to void* gives the address of the
  // complete object, whatever base the pointer has. Exactly one must go: with none removed, the
  // load below would be refused again and the rest would test nothing.
  ASSERT_EQ(removed, 1u);
  webkit_web_view_load_html(host.view(), "<html><body>foreign</body></html>", "http://127.0.0.1:9/");
  // The address can change before the page has finished loading, so both conditions are needed
  // before a script is run in it.
  ASSERT_TRUE(spin_until([&] {
    return std::string(webkit_web_view_get_uri(host.view())) == "http://127.0.0.1:9/" &&
           !webkit_web_view_is_loading(host.view());
  }));
  // The function does exist in the foreign page, so the errors that follow are the host's answers,
  // and not the result of a missing bridge.
  EXPECT_EQ(host.js("return typeof window.__zelInvoke;"), "function");
  EXPECT_EQ(
      host.js("return await window.__zelInvoke('window:list');"),
      Json({{"error", "window:list not allowed: the page http://127.0.0.1:9/ is not one of the application's own"}}));
  // A second command, with an https address in place of the ftp one refused earlier, shows that
  // the page's origin alone is enough for a refusal.
  EXPECT_EQ(host.js("return await window.__zelInvoke('opener:open_url', { url: 'https://example.org' });"),
            Json({{"error",
                   "opener:open_url not allowed: the page http://127.0.0.1:9/ is not one of the application's own"}}));
}

// A frame with sandbox="allow-scripts" but not allow-same-origin gets an opaque origin, written
// "null". It can run scripts, yet the browser treats it as foreign to the page that contains it.
TEST_F(HostWindow, ASandboxedFrameInsideTheAppGetsNoAnswers) {
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  // A sandboxed srcdoc frame of our own page tries the bridge every way a page can: the
  // message handler, its own __zelInvoke, the main frame's, and a port of its own offered
  // to the main frame as the host's.
  const std::string probe = R"(<script>
    (async () => {
      const out = { origin: String(self.origin), answers: [] };
      const handlers = window.webkit && window.webkit.messageHandlers;
      out.handler = typeof (handlers && handlers.zel);
      const list = JSON.stringify({ cmd: 'window:list', args: {} });
      try { out.answers.push(await handlers.zel.postMessage(list)); } catch (e) {}
      out.invoke = typeof window.__zelInvoke;
      try { out.answers.push(await window.__zelInvoke('window:list')); } catch (e) {}
      try { out.answers.push(await parent.__zelInvoke('window:list')); } catch (e) {}
      const channel = new MessageChannel();
      channel.port1.onmessage = (e) => out.answers.push(e.data);
      parent.postMessage('zel-host-port', '*', [channel.port2]);
      setTimeout(() => parent.postMessage({ probe: out }, '*'), 300);
    })();
  </script>)";
  // The frame tries each way in a try block of its own, so one failure does not keep it from the
  // next, and whatever comes back is collected in answers. It waits 300 ms before reporting, to
  // leave time for a reply over the port it offered. The 10-second limit turns a silent frame into
  // a readable failure instead of a hang. The main frame sends its own command last, after all of
  // the frame's attempts.
  const Json r = host.js(R"(
    const heard = new Promise((resolve) => {
      window.addEventListener('message', (e) => { if (e.data && e.data.probe) resolve(e.data.probe); });
      setTimeout(() => resolve('the frame sent no report'), 10000);
    });
    const frame = document.createElement('iframe');
    frame.setAttribute('sandbox', 'allow-scripts');
    frame.srcdoc = )" + Json(probe).dump() +
                         R"(;
    document.body.appendChild(frame);
    const probe = await heard;
    frame.remove();
    probe.mainFrame = await window.__zelInvoke('window:list');
    return probe;)");
  // The frame's origin is "null"; it finds no handler, no bridge, and gets no answer, while
  // the main frame's bridge keeps working.
  EXPECT_EQ(r, Json({{"origin", "null"},
                     {"handler", "undefined"},
                     {"invoke", "undefined"},
                     {"answers", Json::array()},
                     {"mainFrame", Json::array({"main"})}}));
}

TEST_F(HostWindow, LoggedCommandNamesAndArgumentsCannotForgeRecords) {
  host::HostOptions options;
  options.log_path = make_temp_dir("log") + "/host.log";
  TestHost host(test_context(), options);
  ASSERT_TRUE(host.wait_ready());
  // If this text were logged as it is, the newline would end the real record and the rest would
  // look like a record of the updater. The expected form has a backslash and the letter n in place
  // of the newline.
  const std::string forged = "\n[2026-12-01][10:00:00][updater][INFO] installed 9.9.9";
  const std::string escaped = "\\n[2026-12-01][10:00:00][updater][INFO] installed 9.9.9";
  // The text is placed in turn in a command name, an address and a file path, as these reach the
  // log through different targets: ipc, opener and fs. The path also carries a carriage return,
  // which has to be escaped as well.
  struct Case {
    std::string command;
    Json args;
    std::string logged;
  } cases[] = {
      {"menu:open" + forged, Json::object(), "[ipc][WARN] refused menu:open" + escaped + " for window main"},
      {"opener:open_url",
       {{"url", "ftp://example.org/" + forged}},
       "[opener][WARN] refused to open ftp://example.org/" + escaped},
      {"fs:write_file",
       {{"path", "/tmp/x\r" + forged}, {"data", ""}},
       "[fs][WARN] refused a write to /tmp/x\\r" + escaped},
  };
  // Each command is refused and throws in the page; the error is swallowed because only the log
  // matters here.
  for (const auto& c : cases) {
    host.js("try { await window.__zelInvoke(" + Json(c.command).dump() + ", " + c.args.dump() +
            "); } catch (e) {} return null;");
  }
  const std::string log = read_file(options.log_path);
  std::vector<std::string> lines;
  // Splits the log into lines. When no newline is left, end is npos and substr cuts the oversized
  // length down to the rest of the text; a newline at the very end adds no empty line.
  for (size_t start = 0; start < log.size();) {
    const size_t end = log.find('\n', start);
    lines.push_back(log.substr(start, end - start));
    start = end == std::string::npos ? log.size() : end + 1;
  }
  // Each record is "[date][time]" and then its target: no record may be the updater's.
  auto record = [](const std::string& line) { return line.size() > 22 ? line.substr(22) : line; };
  // The date and time take 22 characters, 12 for "[2026-12-01]" and 10 for "[10:00:00]", and are
  // cut off because they differ from run to run. The remainder must equal the expected text in
  // full.
  for (const auto& c : cases) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return record(l) == c.logged; }))
        << c.logged << "\n"
        << log;
  }
  // Had the newline been written unescaped, the line after it would read "[updater][INFO]
  // installed 9.9.9" once its first 22 characters were removed, and would be caught here.
  for (const auto& line : lines) EXPECT_FALSE(record(line).starts_with("[updater]")) << line;
}

TEST_F(HostWindow, MainWindowKeepsItsMinimumSize) {
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  GtkWindow* w = host.shell().gtk_window("main");
  // Asks for much less than the minimum of 800 by 600. The resize is carried out in the main loop,
  // so the size is read after a pause.
  gtk_window_resize(w, 300, 200);
  spin_for(0.5);
  int width = 0, height = 0;
  gtk_window_get_size(w, &width, &height);
  EXPECT_GE(width, 800);
  EXPECT_GE(height, 600);
  // The main window keeps its own title, although the page in it is called "Host test page"; the
  // display window, in contrast, got the title its creator passed.
  EXPECT_EQ(std::string(gtk_window_get_title(w)), "Morvalen 3");
}

}  // namespace
}  // namespace zel::test
