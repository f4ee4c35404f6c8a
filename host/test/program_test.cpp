// The built program itself: it opens its window, logs, and a second start hands
// over to it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "test_support.hpp"

namespace zel::test {
namespace {

TEST(Program, StartsOnceLogsAndHandsASecondStartOver) {
  const std::string state = make_temp_dir("program-state");
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE);
  // A fresh state folder gives this run its own log, so lines from earlier runs cannot satisfy the
  // checks.
  g_subprocess_launcher_setenv(launcher, "XDG_STATE_HOME", state.c_str(), TRUE);
  g_subprocess_launcher_unsetenv(launcher, "FLATPAK_ID");
  const char* argv[] = {ZEL_HOST_EXE, nullptr};
  GError* err = nullptr;
  GSubprocess* first = g_subprocess_launcher_spawnv(launcher, argv, &err);
  ASSERT_NE(first, nullptr) << (err ? err->message : "");
  const std::string log = state + "/de.morvalen.desktop.tablesoccer/logs/Morvalen 3.log";
  // The second start must wait for this line; started sooner, it could race the first for the role
  // of running instance.
  EXPECT_TRUE(spin_until([&] { return read_file(log).find("opened window main") != std::string::npos; }));

  GSubprocess* second = g_subprocess_launcher_spawnv(launcher, argv, &err);
  ASSERT_NE(second, nullptr);
  bool second_done = false;
  // Waiting asynchronously keeps the test's main loop turning. The unary plus converts the lambda
  // to the plain function pointer that GLib expects.
  g_subprocess_wait_async(
      second, nullptr, +[](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &second_done);
  EXPECT_TRUE(spin_until([&] { return second_done; }));
  EXPECT_TRUE(g_subprocess_get_successful(second));
  // First and last occurrence coincide, so the window was opened once in total.
  EXPECT_EQ(read_file(log).find("opened window main"), read_file(log).rfind("opened window main"));

  g_subprocess_send_signal(first, SIGTERM);
  // Waits for the signalled process to end, so that it does not outlive the test.
  g_subprocess_wait(first, nullptr, nullptr);
  g_object_unref(second);
  g_object_unref(first);
  g_object_unref(launcher);
}

}  // namespace
}  // namespace zel::test
