// The built web app inside the host, when the build embedded one (else skipped).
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

}  // namespace
}  // namespace zel::test
