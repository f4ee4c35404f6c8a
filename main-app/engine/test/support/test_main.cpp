// The engine tests' entry point, the same in both builds. `--zel-shard=I/N` runs the I-th of N
// slices of the tests (GoogleTest's own sharding, which reads its settings from the environment:
// the WebAssembly build under Node does not see the process's environment, so they come as an
// argument and are set here before GoogleTest reads them).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, "--zel-shard=", 12) == 0) {
      const std::string shard(arg + 12);
      const auto slash = shard.find('/');
      if (slash == std::string::npos) {
        std::fprintf(stderr, "--zel-shard needs INDEX/COUNT, got %s\n", shard.c_str());
        return 2;
      }
      setenv("GTEST_SHARD_INDEX", shard.substr(0, slash).c_str(), 1);
      setenv("GTEST_TOTAL_SHARDS", shard.substr(slash + 1).c_str(), 1);
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
