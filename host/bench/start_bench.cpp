// The desktop start: from the program's launch (the kernel's start time of this process) to the
// usable tournament list (its "new tournament" button on screen), with the built web app the
// program embeds, a fresh profile and the editions' sign-in not forced (as the browser boot
// benchmark serves the app). The host has no offline cache worker. The page's own boot marks are
// printed beside the figure.
//
// Run (after the host build with the web app): host/scripts/start-bench.sh
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "test_support.hpp"

extern const zel::assets::EmbeddedAssets zel_app_assets;

namespace {

// Seconds since this process was started (exec), from /proc/self/stat and the boot clock.
double seconds_since_launch() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22 (start time in clock ticks since boot) counts from the field after the command name.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - started;
}

}  // namespace

int main() {
  using namespace zel;
  const double at_main = seconds_since_launch();
  test::UnforcedLoginAssets app(zel_app_assets);
  if (app.rewritten() == 0) {
    std::cerr << "start_bench: the embedded assets are not the built web app (host built without ZEL_WEB_DIST?)\n";
    return 1;
  }
  config::HostContext ctx = config::build_host_context(app.table());
  test::TestHost host(std::move(ctx));
  const bool usable = test::spin_until(
      [&] { return host.js("return !!document.querySelector('[data-testid=\"new-tournament\"]');") == true; }, 120);
  const double at_list = seconds_since_launch();
  if (!usable) {
    std::cerr << "start_bench: the list page did not come within 120 s: "
              << host.js("return location.href + ': ' + document.body.innerText.slice(0, 300);").dump() << "\n";
    return 1;
  }
  const test::Json page = host.js(R"(
    return { now: performance.now(), marks: Object.fromEntries(performance.getEntriesByType('mark')
      .filter((m) => m.name.startsWith('zel:')).map((m) => [m.name, Math.round(m.startTime)])) };)");
  // The page's clock starts with its navigation: its start after the launch, roughly.
  const double page_start = at_list * 1000 - page["now"].get<double>();
  std::printf("Desktop start, launch to the usable list (fresh profile, no offline cache worker)\n");
  std::printf("  process start to main():          %7.0f ms\n", at_main * 1000);
  std::printf("  launch to the usable list:        %7.0f ms   (no target of its own; the browser boot's is 1500 ms)\n",
              at_list * 1000);
  std::printf("  launch to the page's navigation:   %7.0f ms\n", page_start);
  std::printf("  page boot marks (ms after the page's start): %s\n", page["marks"].dump().c_str());
  return 0;
}
