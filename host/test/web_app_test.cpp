// The built web app inside the host, when the build embedded one (else skipped): its start, and
// a display window opened from a running tournament that follows a result.
#include <gtest/gtest.h>

#include <cstdlib>

#include "test_support.hpp"

extern const zel::assets::EmbeddedAssets zel_app_assets;

namespace zel::test {
namespace {

// Writes what the window shows to $ZEL_TEST_SNAPSHOT_DIR/<name>.png when that is set.
void snapshot(WebKitWebView* view, const std::string& name) {
  const char* dir = std::getenv("ZEL_TEST_SNAPSHOT_DIR");
  if (!dir || !*dir) return;
  struct State {
    bool done = false;
    std::string path;
  } state{false, std::string(dir) + "/" + name + ".png"};
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      +[](GObject* source, GAsyncResult* res, gpointer data) {
        auto* s = static_cast<State*>(data);
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), res, nullptr);
        if (surface) {
          cairo_surface_write_to_png(surface, s->path.c_str());
          cairo_surface_destroy(surface);
        }
        s->done = true;
      },
      &state);
  spin_until([&] { return state.done; }, 30);
}

// The number of the display window's court rows that show a match.
int playing_courts(TestHost& host) {
  const Json n =
      host.js("return document.querySelectorAll('display-app-current-match-row .teams-cell').length;", "display");
  return n.is_number() ? n.get<int>() : -1;
}

// Clicks the first element matching `selector` once it is there; false if it never came.
bool click(TestHost& host, const std::string& selector, const std::string& label = "main") {
  return spin_until(
      [&] {
        return host.js("const e = document.querySelector(" + Json(selector).dump() +
                           "); if (!e) return false; e.click(); return true;",
                       label) == true;
      },
      60);
}

// Where the window is and what it shows, for a failure's message.
std::string page_text(TestHost& host, const std::string& label = "main") {
  return host.js("return location.href + ': ' + document.body.innerText.slice(0, 400);", label).dump();
}

TEST(WebApp, StartsInTheHostWithTheBridgeAndItsAssets) {
  if (!ZEL_EMBEDS_WEB_APP) GTEST_SKIP() << "this build embedded the test assets, not a built web app";
  unsetenv("FLATPAK_ID");
  config::HostContext ctx = test_context();
  ctx.assets = &zel_app_assets;
  TestHost host(std::move(ctx));
  ASSERT_TRUE(spin_until([&] {
    return host.js("const root = document.querySelector('app-root'); return !!root && root.children.length > 0;") ==
           true;
  }));
  spin_for(1.0);
  const Json r = host.js(R"(
    const wasm = await fetch('/engine/zel-engine.wasm');
    const deep = await fetch('/zel:AbC123/active');
    return { bridge: window.__ZEL_DESKTOP__, wasm: wasm.status, type: wasm.headers.get('content-type'),
             deep: deep.status, deepType: deep.headers.get('content-type') };)");
  EXPECT_EQ(r["bridge"], Json({{"sport", "table_soccer"}, {"updates", true}}));
  EXPECT_EQ(r["wasm"], 200);
  EXPECT_EQ(r["type"], "application/wasm");
  EXPECT_EQ(r["deep"], 200);
  EXPECT_EQ(r["deepType"], "text/html");
  snapshot(host.view(), "web-app-main");
}

TEST(WebApp, OpenDisplayMakesTheSecondWindowAndAResultReachesIt) {
  if (!ZEL_EMBEDS_WEB_APP) GTEST_SKIP() << "this build embedded the test assets, not a built web app";
  const char* root = std::getenv("ZEL_TEST_SOURCE_ROOT");
  ASSERT_TRUE(root && *root)
      << "ZEL_TEST_SOURCE_ROOT (the checkout, set by host/scripts/test.sh) is needed for the seed";
  unsetenv("FLATPAK_ID");
  // A running swiss of 8 players on 4 courts, every match announced, made by the engine in Node.
  const std::string tournament = "zel:hostDisplayCup1";
  const ChildResult seed =
      run_program({"node", std::string(root) + "/main-app/test-support/swiss-seed.mjs", tournament, "8", "4"});
  ASSERT_EQ(seed.exit_code, 0) << seed.err;
  const Json log = Json::parse(seed.out);
  ASSERT_TRUE(log.is_array() && !log.empty());

  UnforcedLoginAssets app(zel_app_assets);
  ASSERT_GT(app.rewritten(), 0);
  config::HostContext ctx = test_context();
  ctx.assets = &app.table();
  TestHost host(std::move(ctx));
  ASSERT_TRUE(spin_until(
      [&] { return host.js("return !!document.querySelector('[data-testid=\"new-tournament\"]');") == true; }, 60))
      << page_text(host);
  // The log goes into the database the app has opened, as the app stores its own transactions.
  const Json stored = host.js("const rows = " + log.dump() + R"(;
    const open = indexedDB.open('zel-database-anonymous');
    const db = await new Promise((resolve, reject) => { open.onsuccess = () => resolve(open.result);
                                                        open.onerror = () => reject(open.error); });
    const tx = db.transaction('tournamentTransactions', 'readwrite');
    for (const row of rows)
      tx.objectStore('tournamentTransactions').put({ ...row, _rev: '1-' + crypto.randomUUID().replace(/-/g, ''),
        sync: { timestamp: Date.now(), deleted: 0, userId: 'anonymous', machineId: '' } });
    await new Promise((resolve, reject) => { tx.oncomplete = () => resolve(); tx.onerror = () => reject(tx.error); });
    db.close();
    return rows.length;)");
  ASSERT_EQ(stored, log.size());
  host.js("setTimeout(() => { location.href = '/' + encodeURIComponent(" + Json(tournament).dump() +
          ") + '/displays'; }); return null;");

  // Open Display makes the second window, which shows the venue screen.
  ASSERT_TRUE(click(host, "[data-testid=\"open-display\"] button")) << page_text(host);
  ASSERT_TRUE(spin_until([&] { return host.view("display") != nullptr; }));
  EXPECT_EQ(host.js("return await window.__zelInvoke('window:list');"), Json::array({"display", "main"}));
  ASSERT_TRUE(spin_until(
      [&] { return host.js("return !!document.querySelector('display-app-screen-view');", "display") == true; }, 60));

  // The operator chooses "Matches + Standings": the four courts' matches come up.
  ASSERT_TRUE(click(host, "[data-testid=\"screen-select\"] .mat-mdc-select-trigger"));
  ASSERT_TRUE(spin_until([&] {
    return host.js(R"(const option = [...document.querySelectorAll('mat-option')]
                         .find((o) => o.textContent.trim() === 'Matches + Standings');
                       if (!option) return false; option.click(); return true;)") == true;
  }));
  ASSERT_TRUE(spin_until([&] { return playing_courts(host) == 4; }, 60)) << playing_courts(host);

  // A result entered on the active-matches page empties its court on the display.
  host.js("history.pushState(null, '', '/' + encodeURIComponent(" + Json(tournament).dump() +
          ") + '/active'); dispatchEvent(new PopStateEvent('popstate', { state: null })); return null;");
  ASSERT_TRUE(click(host, "[data-testid=\"enter-result\"] button")) << page_text(host);
  ASSERT_TRUE(spin_until([&] {
    return host.js(R"(const values = [...document.querySelectorAll(
                         'app-points-input-dialog app-set-points-input .side.left .zel-points-value')]
                         .filter((v) => v.textContent.trim() === '3');
                       if (!values.length) return false; values.forEach((v) => v.click());
                       return !document.querySelector('app-points-input-dialog [data-testid="running-result"]')
                                   .textContent.includes('-');)") == true;
  }));
  ASSERT_TRUE(click(host, "app-points-input-dialog [data-testid=\"save\"] button"));
  EXPECT_TRUE(spin_until([&] { return playing_courts(host) == 3; }, 60)) << playing_courts(host);
  snapshot(host.view("display"), "web-app-display");
}

}  // namespace
}  // namespace zel::test
