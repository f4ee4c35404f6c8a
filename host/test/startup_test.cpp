// Start-up failures and the single-instance hand-over, with this executable run as
// the host in child processes.
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace zel::test {
namespace {

// The child's stderr is compared as a whole, so one extra line there fails the case even when the
// expected message is present. Variant names are matched as plain strings in child_main; a name it
// does not test for leaves the configuration intact.
TEST(StartUp, BrokenConfigurationsEndWithCode101AndTheirMessage) {
  struct Case {
    const char* variant;
    const char* message;
  } cases[] = {
      {"no-bridge", "host.conf.json needs plugins.zel-desktop.sport\n"},
      {"bridge-not-string", "host.conf.json needs plugins.zel-desktop.sport\n"},
      {"bridge-empty-array", "host.conf.json needs plugins.zel-desktop.sport\n"},
      {"build-fails", "failed to build the host context: icon table is corrupt\n"},
  };
  for (const auto& c : cases) {
    const ChildResult r = run_self({"--zel-child", "start-up", c.variant});
    EXPECT_EQ(r.exit_code, 101) << c.variant << "\n" << r.err;
    EXPECT_EQ(r.err, c.message) << c.variant;
  }
}

TEST(StartUp, NoDisplayMeansTheAppCannotRun) {
  // The variant ok matches no branch in the child's build function, so the configuration stays
  // intact. GTK can use X11 or Wayland, hence both variables are overridden.
  const ChildResult r =
      run_self({"--zel-child", "start-up", "ok"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "zel-no-such-display"}});
  EXPECT_EQ(r.exit_code, 101);
  EXPECT_EQ(r.err, "error while running the zel desktop app: cannot open a display\n");
}

TEST(SingleInstance, SecondStartRestoresAndFocusesTheMainWindowAndOpensNone) {
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  GtkWindow* main = host.shell().gtk_window("main");
  ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(main); }));
  gtk_window_iconify(main);
  ASSERT_TRUE(spin_until([&] { return host.shell().window("main")->is_minimized(); }));

  // run_self turns this process's main context while it waits, so the host above can handle events
  // during the child's run. A blocking wait would leave it frozen.
  const ChildResult r = run_self({"--zel-child", "second-start", host.app_id(), "--some-arg", "file.json"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("handed over"), std::string::npos) << r.out;
  EXPECT_TRUE(spin_until([&] { return !host.shell().window("main")->is_minimized() && gtk_window_is_active(main); }));
  EXPECT_EQ(host.shell().window_labels(), std::vector<std::string>{"main"});
  // The arguments changed nothing in the page.
  EXPECT_EQ(host.js("return location.href;"), "zel://localhost/index.html");
}

TEST(SingleInstance, SecondStartWithoutMainWindowDoesNothing) {
  TestHost host;
  ASSERT_TRUE(host.wait_ready());
  gtk_widget_destroy(GTK_WIDGET(host.shell().gtk_window("main")));
  ASSERT_TRUE(spin_until([&] { return host.shell().window("main") == nullptr; }));
  const ChildResult r = run_self({"--zel-child", "second-start", host.app_id()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // That nothing happens cannot be waited for as a condition, so a window opened by mistake gets
  // 0.3 seconds to show up.
  spin_for(0.3);
  EXPECT_TRUE(host.shell().window_labels().empty());
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

TEST(Restart, EndsTheInstanceAndStartsTheInstalledProgramWithTheSameArguments) {
  const std::string dir = make_temp_dir("restart");
  const std::string program = dir + "/installed";
  const std::string marker = dir + "/started";
  // The script joins its arguments with single spaces and writes them to the marker file, which
  // thus shows both that it ran and what it was given.
  write_file(program, "#!/bin/sh\nprintf '%s\\n' \"$*\" > '" + marker + "'\n", true);
  const ChildResult r = run_self({"--zel-child", "restart", program});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The child hands its whole argv to run_host, so everything after the program name is expected
  // back.
  EXPECT_EQ(read_file(marker), "--zel-child restart " + program + "\n");
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

TEST(Storage, PageStorageSurvivesARestart) {
  const std::string data = make_temp_dir("storage") + "/data";
  const ChildResult first = run_self({"--zel-child", "storage", data, "write"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_NE(first.out.find("RESULT \"written\""), std::string::npos) << first.out;
  // A new process on the same folder, so nothing held in memory by the first start can supply the
  // answer.
  const ChildResult second = run_self({"--zel-child", "storage", data, "read"});
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_NE(second.out.find(R"(RESULT {"language":"de","transaction":{"_id":"zel:t1:0000000000:x","number":0}})"),
            std::string::npos)
      << second.out;
}

}  // namespace
}  // namespace zel::test
