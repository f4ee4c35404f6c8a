/*
 * Checks what the host derives from its embedded configuration and what its pages may then do.
 * build_host_context turns the asset table into a context, whose settings are compared directly
 * and also fed into a GtkShell to test which addresses count as own pages. The capability tests
 * start from resolve_capability and cover commands per window, addresses for the opener and the
 * pattern matching. Each test builds its own context or capability, so none depends on another.
 */
#include <gtest/gtest.h>

#include <set>

#include "config/capability.hpp"
#include "config/host_config.hpp"
#include "test_support.hpp"

namespace zel::config {
namespace {

TEST(HostConfig, IdentityWindowAndServiceSettings) {
  const HostContext ctx = build_host_context(zel_test_assets);
  const HostConfig& c = ctx.config;
  EXPECT_EQ(c.product_name, "Morvalen 3");
  EXPECT_EQ(c.version, "3.0.9");
  EXPECT_EQ(c.identifier.size(), 31u);
  EXPECT_EQ(ctx.package.name, "Morvalen 3");
  EXPECT_EQ(ctx.package.description, "Morvalen / Sarvello desktop app");
  EXPECT_EQ(ctx.package.package_name, "zel-main-app-desktop");
  // Fatal, because the following checks use the first window by reference.
  ASSERT_EQ(c.windows.size(), 1u);
  const WindowConfig& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Morvalen 3");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1280, 800));
  EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(800, 600));
  // The doubled braces make a JSON object with one key; a single pair would make an array of two
  // strings.
  EXPECT_EQ(c.plugins["zel-desktop"], nlohmann::json({{"sport", "table_soccer"}}));
  const auto& updater = c.plugins["updater"];
  // Must hold before the index below: reading a missing element of a const JSON array is
  // undefined.
  ASSERT_EQ(updater["endpoints"].size(), 1u);
  const std::string endpoint = updater["endpoints"][0];
  // rfind with position 0 can match only at the start, so this tests the prefix.
  EXPECT_TRUE(endpoint.rfind("https://", 0) == 0) << endpoint;
  EXPECT_TRUE(endpoint.ends_with("/production/table_soccer/latest.json")) << endpoint;
  EXPECT_EQ(updater["windows"]["installMode"], "passive");
  EXPECT_EQ(c.bundle_icons.front(), "icons/table_soccer/32x32.png");
  // The context points to the caller's asset table, so that table has to outlive it.
  EXPECT_EQ(ctx.assets, &zel_test_assets);
}

// The expected paths are built from the configured sport and not from a literal, so the bridge,
// the icons and the update address cannot drift apart. With table_soccer, every icon has to start
// with icons/table_soccer/ and the endpoint has to end in /production/table_soccer/latest.json.
TEST(HostConfig, ConfigurationIdDrivesBridgeIconsAndUpdatePathTogether) {
  const HostConfig c = build_host_context(zel_test_assets).config;
  const std::string sport = c.plugins["zel-desktop"]["sport"];
  ASSERT_FALSE(sport.empty());
  ASSERT_EQ(c.bundle_icons.size(), 5u);
  for (const std::string& icon : c.bundle_icons) EXPECT_EQ(icon.rfind("icons/" + sport + "/", 0), 0u) << icon;
  const std::string endpoint = c.plugins["updater"]["endpoints"][0];
  EXPECT_TRUE(endpoint.ends_with("/production/" + sport + "/latest.json")) << endpoint;
}

// The development server counts only in development mode and only on port 4200. The address with
// 4200.evil.org begins with the same text as the server's, so a bare prefix comparison would
// accept a foreign host.
TEST(HostConfig, OwnPagesAreTheHostSchemeAndInDevelopmentTheLoopbackServer) {
  struct Case {
    const char* uri;
    bool release, dev;
  } cases[] = {
      {"zel://localhost/index.html", true, true},
      {"zel://localhost/zel:abc/active", true, true},
      {"zel://other/index.html", false, false},
      {"http://127.0.0.1:4200/", false, true},
      {"http://localhost:4200/display", false, true},
      {"http://127.0.0.1:4201/", false, false},
      {"http://127.0.0.1:4200.evil.org/", false, false},
      {"https://example.org/", false, false},
      {"about:blank", false, false},
      {"", false, false},
  };
  for (bool dev : {false, true}) {
    HostContext ctx = build_host_context(zel_test_assets);
    // Set before the shell options are made from the context. The context is declared ahead of the
    // shell and therefore destroyed after it, as ShellOptions requires.
    ctx.config.dev_frontend = dev;
    zel::host::HostOptions options;
    options.app_id = "de.morvalen.test.origins";
    options.log_path = "-";
    shell::GtkShell shell(zel::host::make_shell_options(ctx, options));
    // Every address is tried in both modes, with the expectation taken from the column for the
    // current one.
    for (const auto& c : cases) EXPECT_EQ(shell.is_own_page(c.uri), dev ? c.dev : c.release) << c.uri << " dev=" << dev;
  }
}

TEST(HostConfig, MalformedConfigurationNamesTheProblem) {
  // Text that is not JSON may raise any standard exception; only the valid object without a
  // version has a fixed message.
  EXPECT_THROW(parse_host_config("{"), std::exception);
  try {
    parse_host_config(R"({"productName":"x"})");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "host configuration lacks `version`");
  }
}

// The per-service counts add up to the 105 entries checked first, so adding or removing a command
// means changing both numbers.
TEST(Capability, TableHasTheServicesCommandsAndGrantsOnlyMainAndDisplay) {
  const auto& table = granted_command_table();
  EXPECT_EQ(table.size(), 105u);
  std::map<std::string, int> per_service;
  std::set<std::string> keys;
  for (const auto& c : table) {
    const std::string key = c.key;
    // The second member of insert's result is false for a key already present, which catches a
    // duplicate that the total alone would hide.
    EXPECT_TRUE(keys.insert(key).second) << "duplicate " << key;
    // Counts by the part before the colon, so fs:write_file adds one to fs; a new map entry starts
    // at zero.
    ++per_service[key.substr(0, key.find(':'))];
  }
  const std::map<std::string, int> expected = {
      {"app", 8},  {"dialog", 1},  {"event", 4},     {"fs", 3},    {"image", 5},   {"menu", 22},   {"opener", 2},
      {"path", 8}, {"process", 1}, {"resources", 1}, {"tray", 12}, {"updater", 4}, {"webview", 5}, {"window", 29}};
  EXPECT_EQ(per_service, expected);

  const Capability cap = resolve_capability();
  for (const char* used :
       {"dialog:save", "fs:write_file", "opener:open_url", "process:restart", "resources:close", "updater:check",
        "updater:download", "updater:install", "webview:create_window", "window:list", "window:set_focus"}) {
    EXPECT_TRUE(cap.allows(used, "main")) << used;
    EXPECT_TRUE(cap.allows(used, "display")) << used;
    // The grant depends on the window as well as on the command: the same command is refused for a
    // label outside the two.
    EXPECT_FALSE(cap.allows(used, "other")) << used;
  }
  // Nothing that lets a page read files, whatever the published table lists.
  EXPECT_FALSE(cap.allows("fs:open", "main"));
  // A service with granted commands does not open its other operations: fs and dialog are used
  // above, yet reading and opening stay refused.
  EXPECT_FALSE(cap.allows("image:from_path", "main"));
  EXPECT_FALSE(cap.allows("fs:read_file", "main"));
  EXPECT_FALSE(cap.allows("dialog:open", "main"));
  EXPECT_FALSE(cap.allows("dialog:message", "main"));
  // The expected counts above have no log service at all.
  EXPECT_FALSE(cap.allows("log:write", "main"));
  EXPECT_FALSE(cap.allows("process:exit", "main"));
}

// A separate check from allows: it judges the address by its scheme, whichever window asks.
TEST(Capability, OpenerScope) {
  const Capability cap = resolve_capability();
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://example.org/docs", true},
      {"http://example.org", true},
      {"mailto:info@example.org", true},
      {"tel:+4912345", true},
      {"ftp://example.org/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"zel://localhost/index.html", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(cap.opener_allows(c.url), c.allowed) << c.url;
}

// A star stands for any run of characters, even an empty one (a* matches a), and the pattern has
// to cover the whole text, so a*c refuses abcd.
TEST(Capability, PatternMatching) {
  EXPECT_TRUE(pattern_matches("a*c", "abbbc"));
  EXPECT_TRUE(pattern_matches("a*", "a"));
  EXPECT_TRUE(pattern_matches("*b*", "abc"));
  EXPECT_FALSE(pattern_matches("a*c", "abcd"));
  EXPECT_FALSE(pattern_matches("https://*", "http://x"));
}

}  // namespace
}  // namespace zel::config
