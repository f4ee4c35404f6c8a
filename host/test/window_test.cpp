// The real host window on the test assets: the bridge object, the assets under the
// host's own scheme and the display window.
#include <gtest/gtest.h>

#include "lib/bridge.hpp"
#include "test_support.hpp"

namespace zel::test {
namespace {

TEST(HostWindow, BridgeObjectIsFrozenWithExactlySportAndUpdates) {
  unsetenv("FLATPAK_ID");
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  const Json r = host.js(R"(
    'use strict';
    const o = window.__ZEL_DESKTOP__;
    let threw = false;
    try { o.sport = 'x'; } catch (e) { threw = e instanceof TypeError; }
    return { keys: Object.keys(o), sport: o.sport, updates: o.updates, frozen: Object.isFrozen(o),
             threw, firstLine: window.bridgeAtFirstLine };
  )");
  EXPECT_EQ(r, Json::parse(R"({"keys":["sport","updates"],"sport":"table_soccer","updates":true,
                               "frozen":true,"threw":true,"firstLine":"object"})"));
}

}  // namespace
}  // namespace zel::test
