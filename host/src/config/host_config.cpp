/*
 * Turns the compiled-in JSON configuration into the HostContext the rest of the host works from.
 * build_host_context parses the text, then adds the asset table and the resolved capability. Small
 * helpers fetch each required member and throw with its key when it is absent or of the wrong
 * type, so a bad configuration stops the start instead of leaving defaults behind.
 */
#include "config/host_config.hpp"

#include <stdexcept>

namespace zel::config {

namespace {

using nlohmann::json;

// The result refers into obj, so obj must outlive it. A value that is not an object also ends here
// as a missing key, because find returns end() for it.
const json& member(const json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end()) throw std::runtime_error(std::string("host configuration lacks `") + key + "`");
  return *it;
}

std::string text(const json& obj, const char* key) {
  const json& v = member(obj, key);
  if (!v.is_string()) throw std::runtime_error(std::string("host configuration: `") + key + "` must be a string");
  return v.get<std::string>();
}

// A value written as 800.0 is refused, since JSON numbers with a fraction are stored as floating
// point.
int number(const json& obj, const char* key) {
  const json& v = member(obj, key);
  if (!v.is_number_integer()) {
    throw std::runtime_error(std::string("host configuration: `") + key + "` must be an integer");
  }
  return v.get<int>();
}

}  // namespace

HostConfig parse_host_config(const std::string& source) {
  const json doc = json::parse(source);
  HostConfig c;
  c.product_name = text(doc, "productName");
  c.version = text(doc, "version");
  c.identifier = text(doc, "identifier");
  const json& pkg = member(doc, "package");
  c.package = PackageInfo{text(pkg, "name"), text(pkg, "version"), text(pkg, "authors"), text(pkg, "description"),
                          text(pkg, "packageName")};
  const json& fe = member(doc, "frontend");
  // Only the exact text "dev" selects the development server; any other string means the embedded
  // assets.
  c.dev_frontend = text(fe, "mode") == "dev";
  c.dev_url = text(fe, "devUrl");
  c.frontend_dist = text(fe, "dist");
  // The order is kept, and the shell opens the windows in it.
  for (const json& w : member(doc, "windows")) {
    c.windows.push_back(WindowConfig{text(w, "label"), text(w, "url"), text(w, "title"), number(w, "width"),
                                     number(w, "height"), number(w, "minWidth"), number(w, "minHeight")});
  }
  for (const json& icon : member(member(doc, "bundle"), "icons")) c.bundle_icons.push_back(icon.get<std::string>());
  // The plugin settings may be missing, unlike the members above, and then become an empty object.
  c.plugins = doc.value("plugins", json::object());
  return c;
}

HostContext build_host_context(const assets::EmbeddedAssets& assets) {
  HostContext ctx;
  ctx.config = parse_host_config(kHostConfigText);
  ctx.package = ctx.config.package;
  // Only the address is kept, so the table must live as long as the context.
  ctx.assets = &assets;
  ctx.capability = resolve_capability();
  return ctx;
}

}  // namespace zel::config
