/*
 * Writes records through a real Logger into temporary folders and reads the file back. The tests
 * cover the size cap, the escaping that keeps a record on one line, and the default path, which
 * comes from the environment.
 */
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
  // 400 messages of over 300 bytes make more than 120,000 bytes, enough to push out the oldest
  // records. The size is checked after every write, so even a brief overrun fails.
  for (int i = 0; i < 400; ++i) {
    logger.write(Level::info, "test", message + std::to_string(i));
    ASSERT_LE(std::filesystem::file_size(logger.path()), kMaxFileBytes);
  }
  int files = 0;
  // Counting the folder's entries rules out rotated or temporary files beside the log.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir + "/logs")) ++files;
  EXPECT_EQ(files, 1);
  const std::string text = test::read_file(logger.path());
  EXPECT_NE(text.find(message + "399\n"), std::string::npos);  // the newest record is kept
  EXPECT_EQ(text.find(message + "0\n"), std::string::npos);    // the oldest are gone
  EXPECT_NE(text.find("][test][INFO] "), std::string::npos);
}

// The NUL case passes its length of 15 explicitly, since the string would otherwise end at the
// zero byte. Backslashes are doubled, so a logged \n typed as text differs from an escaped
// newline.
TEST(Log, ControlCharactersInLoggedValuesAreEscapedSoEveryRecordStaysOneLine) {
  struct Case {
    std::string target, message, logged;
  } cases[] = {
      {"ipc", "refused x\n[updater][INFO] installed 9.9.9", "[ipc][WARN] refused x\\n[updater][INFO] installed 9.9.9"},
      {"ipc", "a\rb\tc\\d", "[ipc][WARN] a\\rb\\tc\\\\d"},
      {"ipc", std::string("nul\0esc\x1b[2Jdel\x7f", 15), "[ipc][WARN] nul\\x00esc\\x1b[2Jdel\\x7f"},
      {"ipc", "nel\u0085ls\u2028ps\u2029", "[ipc][WARN] nel\\u{0085}ls\\u{2028}ps\\u{2029}"},
      {"ipc", "Umlaut \u00e4 and \u20ac stay", "[ipc][WARN] Umlaut \u00e4 and \u20ac stay"},
      {"x\n[forged", "m", "[x\\n[forged][WARN] m"},
  };
  for (const auto& c : cases) {
    // A new folder per case leaves exactly one record in the file.
    const std::string dir = test::make_temp_dir("log-escape");
    Logger logger;
    logger.open(dir + "/host.log");
    logger.write(Level::warn, c.target, c.message);
    const std::string text = test::read_file(logger.path());
    ASSERT_FALSE(text.empty()) << c.logged;
    // The first newline must be the last character, so there is just one line.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    // The start of the record is not compared. The search begins at offset 20, and adding one
    // keeps the bracket that opens the target.
    EXPECT_EQ(text.substr(text.find("][", 20) + 1), c.logged + "\n");
  }
}

TEST(Log, DefaultFolderFollowsTheStateDirectory) {
  // The final 1 replaces a value already set, so the result does not depend on the machine.
  setenv("XDG_STATE_HOME", "/tmp/state-home", 1);
  EXPECT_EQ(default_log_path("de.morvalen.desktop.tablesoccer", "Morvalen 3"),
            "/tmp/state-home/de.morvalen.desktop.tablesoccer/logs/Morvalen 3.log");
}

}  // namespace
}  // namespace zel::log
