/*
 * Follows a front-end file from the embedded table to the page: find_entry and decompress give
 * back its bytes, resolve maps a request path to the asset to serve, and mime_type_for derives the
 * content type from the name. The first two tests read the zel_test_assets table; the last works
 * on plain strings.
 */
#include "lib/assets.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace zel::assets {
namespace {

TEST(Assets, EveryFileIsEmbeddedUnderItsPathWithItsBytes) {
  for (const char* path : {"/index.html", "/app.js", "/lib/answer.mjs", "/styles.css", "/data.json", "/empty.wasm"}) {
    const AssetEntry* e = find_entry(zel_test_assets, path);
    // Fatal, because the next check dereferences the entry.
    ASSERT_NE(e, nullptr) << path;
    EXPECT_EQ(decompress(zel_test_assets, *e), test::read_file(std::string(ZEL_TEST_ASSETS_DIR) + path)) << path;
  }
}

// An unknown path falls back to /index.html when it looks like a client route, so /display and
// /zel:AbC123/active work after a reload. A missing name with an extension, such as /missing.js,
// yields nothing instead of HTML under a script's address.
TEST(Assets, ResolvesFilesFoldersAndClientRoutes) {
  struct Case {
    const char* request;
    const char* served;  // nullptr: nothing
    const char* mime;
  } cases[] = {
      {"/index.html", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/app.js", "/app.js", "text/javascript"},
      {"/lib/answer.mjs", "/lib/answer.mjs", "text/javascript"},
      {"/empty.wasm", "/empty.wasm", "application/wasm"},
      {"/styles.css", "/styles.css", "text/css"},
      {"/data.json", "/data.json", "application/json"},
      {"/display", "/index.html", "text/html"},
      {"/zel:AbC123/active", "/index.html", "text/html"},
      {"/missing.js", nullptr, nullptr},
      {"/lib/missing.png", nullptr, nullptr},
      {"/../index.html", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto asset = resolve(zel_test_assets, c.request);
    if (!c.served) {
      EXPECT_FALSE(asset.has_value()) << c.request;
      // Without an asset there is no path or type to compare.
      continue;
    }
    ASSERT_TRUE(asset.has_value()) << c.request;
    EXPECT_EQ(asset->path, c.served) << c.request;
    EXPECT_EQ(asset->mime, c.mime) << c.request;
  }
}

// The extension is compared without regard to case (a.WASM), and a dot in a folder name does not
// count as one: dir.v1/file gets the fallback type.
TEST(Assets, MimeTypes) {
  struct Case {
    const char* path;
    const char* mime;
  } cases[] = {{"a.WASM", "application/wasm"},
               {"x/y.svg", "image/svg+xml"},
               {"f.woff2", "font/woff2"},
               {"i.png", "image/png"},
               {"m.webmanifest", "application/manifest+json"},
               {"noext", "application/octet-stream"},
               {"a.unknown", "application/octet-stream"},
               {"dir.v1/file", "application/octet-stream"}};
  for (const auto& c : cases) EXPECT_EQ(mime_type_for(c.path), c.mime) << c.path;
}

}  // namespace
}  // namespace zel::assets
