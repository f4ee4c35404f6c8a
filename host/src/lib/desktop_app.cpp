// The program: run_desktop_app with the web app embedded at build time.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "lib/run.hpp"

extern const zel::assets::EmbeddedAssets zel_app_assets;

namespace zel::host {

void run_desktop_app() {
  std::vector<std::string> args;
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(cmdline, arg, '\0')) args.push_back(arg);
  if (args.empty()) args.push_back("morvalen");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int status = run_host(static_cast<int>(args.size()), argv.data(),
                              [] { return config::build_host_context(zel_app_assets); }, {});
  if (status != 0) std::exit(status);
}

}  // namespace zel::host
