// The program: run_desktop_app with the web app embedded at build time.
#include "lib/run.hpp"

extern const zel::assets::EmbeddedAssets zel_app_assets;

namespace zel::host {

int run_desktop_app(int argc, char** argv) {
  return run_host(argc, argv, [] { return config::build_host_context(zel_app_assets); }, {});
}

}  // namespace zel::host
