#include "lib/log.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.hpp"

namespace zel::log {
namespace {

TEST(Log, OneFileThatNeverGrowsPastTheCap) {
  const std::string dir = test::make_temp_dir("log");
  Logger logger;
  logger.open(dir + "/logs/Morvalen 3.log");
  const std::string message(300, 'x');
  for (int i = 0; i < 400; ++i) {
    logger.write(Level::info, "test", message + std::to_string(i));
    ASSERT_LE(std::filesystem::file_size(logger.path()), kMaxFileBytes);
  }
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir + "/logs")) ++files;
  EXPECT_EQ(files, 1);
  const std::string text = test::read_file(logger.path());
  EXPECT_NE(text.find(message + "399\n"), std::string::npos);  // the newest record is kept
  EXPECT_EQ(text.find(message + "0\n"), std::string::npos);    // the oldest are gone
  EXPECT_NE(text.find("][test][INFO] "), std::string::npos);
}

TEST(Log, DefaultFolderFollowsTheStateDirectory) {
  setenv("XDG_STATE_HOME", "/tmp/state-home", 1);
  EXPECT_EQ(default_log_path("de.morvalen.desktop.tablesoccer", "Morvalen 3"),
            "/tmp/state-home/de.morvalen.desktop.tablesoccer/logs/Morvalen 3.log");
}

}  // namespace
}  // namespace zel::log
