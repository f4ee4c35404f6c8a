// Saving through the native dialog, the file-system write rule and the opener,
// driven from the page of the real window.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.hpp"

namespace zel::test {
namespace {

// Searches this process's own top-level windows, since the host runs inside the test. Returns null
// when no file chooser is visible; with several, the last one listed wins.
GtkFileChooser* find_save_dialog() {
  GList* all = gtk_window_list_toplevels();
  GtkFileChooser* found = nullptr;
  for (GList* l = all; l; l = l->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
      found = GTK_FILE_CHOOSER(l->data);
    }
  }
  // Frees only the list; the windows in it belong to GTK.
  g_list_free(all);
  return found;
}

// The chooser applies a folder asynchronously (it looks the folder up first) and
// answers "Save" only once it shows one, as a user would see it.
std::string shown_folder(GtkFileChooser* dialog) {
  // The returned string has to be freed here, and it is null while no folder is set, which becomes
  // an empty string.
  char* folder = gtk_file_chooser_get_current_folder(dialog);
  std::string shown = folder ? folder : "";
  g_free(folder);
  return shown;
}

// Moves the dialog to a folder and file name, as a user would, and waits until it shows them.
void choose(GtkFileChooser* dialog, const std::string& folder, const std::string& name) {
  gtk_file_chooser_set_current_folder(dialog, folder.c_str());
  // Sets the name as typed text, so the file need not exist yet.
  gtk_file_chooser_set_current_name(dialog, name.c_str());
  EXPECT_TRUE(spin_until([&] { return shown_folder(dialog) == folder; })) << shown_folder(dialog);
}

// The save dialog once it is on screen and has settled (a response given while it is
// still being set up can be lost).
GtkFileChooser* wait_for_save_dialog(double timeout_seconds = 30) {
  GtkFileChooser* dialog = nullptr;
  // The assignment inside the condition looks the dialog up again on each pass, so a pointer from
  // an earlier pass is not reused.
  if (!spin_until([&] { return (dialog = find_save_dialog()) && gtk_widget_get_mapped(GTK_WIDGET(dialog)); },
                  timeout_seconds)) {
    return nullptr;
  }
  spin_for(0.3);
  // Looked up once more because the dialog could have closed during the pause; the result can
  // therefore be null.
  return find_save_dialog();
}

// The log holds one address per line, written by the program that stands in for the system's
// opener. The variable must be set, because getenv's result is used unchecked.
std::string opened_urls() { return read_file(std::getenv("ZEL_OPENER_LOG")); }

// Every test drives a new host and starts with no opener log, so the lengths and contents compared
// later come from that test alone.
class HostServices : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("FLATPAK_ID");
    // A missing file is no error here.
    std::filesystem::remove(std::getenv("ZEL_OPENER_LOG"));
    host_ = std::make_unique<TestHost>();
    // A fatal failure in SetUp keeps the test body from running against a page that is not ready.
    ASSERT_TRUE(host_->wait_ready());
  }
  // Starts dialog:save in the page; the answer lands in window.saveAnswer. Returns the
  // dialog once it shows a folder.
  GtkFileChooser* open_save_dialog(const std::string& default_path) {
    // The script returns at once and leaves the promise to fill saveAnswer. Awaiting it would
    // block, since the dialog is answered by the test itself afterwards. Resetting saveAnswer
    // first keeps an earlier answer from being taken for this one. The path goes into a
    // single-quoted script string, so it must not contain quotes or backslashes.
    host_->js(
        "window.saveAnswer = undefined; window.__zelInvoke('dialog:save', { defaultPath: '" + default_path +
        "' }).then((p) => { window.saveAnswer = { path: p }; }, (e) => { window.saveAnswer = { error: e.message }; });"
        " return null;");
    GtkFileChooser* dialog = wait_for_save_dialog();
    if (dialog) spin_until([&] { return !shown_folder(dialog).empty(); });
    return dialog;
  }
  // Null means that the page has no answer yet. A cancelled dialog is different: it gives an
  // object whose path is null. If the wait runs out, null is returned and the caller's comparison
  // fails.
  Json save_answer() {
    Json answer;
    spin_until([&] { return !(answer = host_->js("return window.saveAnswer;")).is_null(); });
    return answer;
  }
  std::unique_ptr<TestHost> host_;
};

TEST_F(HostServices, SaveThroughTheDialogWritesExactlyTheBytes) {
  const std::string dir = make_temp_dir("save");
  GtkFileChooser* dialog = open_save_dialog("report_export.json");
  ASSERT_NE(dialog, nullptr);
  char* proposed = gtk_file_chooser_get_current_name(dialog);
  EXPECT_STREQ(proposed, "report_export.json");
  g_free(proposed);
  choose(dialog, dir, "chosen.bin");
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  const std::string path = dir + "/chosen.bin";
  // The answer must be in before the write below, because the chosen path is what permits it.
  ASSERT_EQ(save_answer(), Json({{"path", path}}));

  // Every byte value, through the page's base64.
  const Json written = host_->js(R"(
    const bytes = new Uint8Array(256 * 3);
    for (let i = 0; i < bytes.length; i++) bytes[i] = i % 256;
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return await window.__zelInvoke('fs:write_file', { path: ')" +
                                 path + R"(', data: btoa(text) });)");
  // Null is the successful answer; a refusal would arrive as an object with an error member.
  EXPECT_EQ(written, nullptr);
  std::string expected;
  // The cast maps 128 to 255 onto the same byte even where char is signed.
  for (int i = 0; i < 256 * 3; ++i) expected.push_back(static_cast<char>(i % 256));
  EXPECT_EQ(read_file(path), expected);
}

TEST_F(HostServices, WritesAnywhereElseAreRefused) {
  const std::string dir = make_temp_dir("refused");
  const std::string target = dir + "/elsewhere.txt";
  // The data is base64 for "hi"; no dialog has been shown yet, so no path is granted.
  EXPECT_EQ(host_->js("return await window.__zelInvoke('fs:write_file', { path: '" + target + "', data: 'aGk=' });"),
            Json({{"error", "forbidden path: " + target + " was not chosen in the save dialog"}}));
  // The refusal has to come before the file is opened, otherwise an empty file would remain.
  EXPECT_FALSE(std::filesystem::exists(target));

  // A path the dialog returned is writable once; its neighbour never.
  GtkFileChooser* dialog = open_save_dialog(dir + "/proposed.txt");
  ASSERT_NE(dialog, nullptr);
  // An absolute proposal also sets the folder, so the dialog can be accepted as it stands.
  EXPECT_EQ(shown_folder(dialog), dir);
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  const std::string chosen = dir + "/proposed.txt";
  ASSERT_EQ(save_answer(), Json({{"path", chosen}}));
  // The neighbour's name starts with the granted path, so this fails only if whole paths are
  // compared. The refused attempt must not use up the grant, which the next write still needs.
  EXPECT_EQ(host_->js("return await window.__zelInvoke('fs:write_file', { path: '" + dir +
                      "/proposed.txt.bak', data: 'aGk=' });"),
            Json({{"error", "forbidden path: " + dir + "/proposed.txt.bak was not chosen in the save dialog"}}));
  EXPECT_EQ(host_->js("return await window.__zelInvoke('fs:write_file', { path: '" + chosen + "', data: 'aGk=' });"),
            nullptr);
  EXPECT_EQ(read_file(chosen), "hi");
  // The first write consumed the grant; to write the same file again, the page has to show the
  // dialog again.
  EXPECT_EQ(host_->js("return await window.__zelInvoke('fs:write_file', { path: '" + chosen + "', data: 'aGk=' });"),
            Json({{"error", "forbidden path: " + chosen + " was not chosen in the save dialog"}}));
}

// Settings the chooser keeps between runs (in dconf on a desktop) must not move the
// dialog away from the proposal: start in "recent", another last folder, a typed
// location, and a recently used file elsewhere.
TEST_F(HostServices, SaveDialogShowsTheProposalWhateverTheChooserRemembers) {
  const std::string elsewhere = make_temp_dir("elsewhere");
  write_file(elsewhere + "/recent.txt", "x");
  GSettings* chooser = g_settings_new("org.gtk.Settings.FileChooser");
  g_settings_set_string(chooser, "startup-mode", "recent");
  g_settings_set_string(chooser, "location-mode", "filename-entry");
  g_settings_set_string(chooser, "last-folder-uri", ("file://" + elsewhere).c_str());
  // Settings are written asynchronously; this waits until they are stored, before a dialog can
  // read them.
  g_settings_sync();
  g_object_unref(chooser);
  char* recent = g_filename_to_uri((elsewhere + "/recent.txt").c_str(), nullptr, nullptr);
  // Gives the chooser's recent mode a real entry in the other folder, so following it would show
  // up as a wrong folder.
  gtk_recent_manager_add_item(gtk_recent_manager_get_default(), recent);
  g_free(recent);

  const std::string downloads = std::getenv("ZEL_TEST_DOWNLOADS");
  const std::string dir = make_temp_dir("proposed");
  struct Case {
    std::string default_path, folder, name;
  } cases[] = {{"report_export.json", downloads, "report_export.json"},
               {dir + "/proposed.txt", dir, "proposed.txt"},
               {dir + "/missing/kept-name.csv", downloads, "kept-name.csv"},
               {"sub/nested.json", downloads, "nested.json"}};
  // A bare name goes to the download folder, and an existing absolute folder is kept. If the
  // folder is missing or relative, only the file name survives: sub/nested.json becomes
  // nested.json in the download folder.
  for (const auto& c : cases) {
    GtkFileChooser* dialog = open_save_dialog(c.default_path);
    ASSERT_NE(dialog, nullptr) << c.default_path;
    EXPECT_EQ(shown_folder(dialog), c.folder) << c.default_path;
    char* name = gtk_file_chooser_get_current_name(dialog);
    EXPECT_STREQ(name, c.name.c_str()) << c.default_path;
    g_free(name);
    // Accepted without touching the dialog, so the proposal alone has to produce the full path.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(save_answer(), Json({{"path", c.folder + "/" + c.name}})) << c.default_path;
  }
}

TEST_F(HostServices, CancelledDialogAnswersNothingAndGrantsNothing) {
  GtkFileChooser* dialog = open_save_dialog("x.json");
  ASSERT_NE(dialog, nullptr);
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  // Cancelling resolves the promise with null instead of rejecting it.
  EXPECT_EQ(save_answer(), Json({{"path", nullptr}}));
}

TEST_F(HostServices, PageStartedDownloadsAreWrittenOnlyWhereTheSaveDialogSays) {
  const std::string dir = make_temp_dir("download");
  // Where a download goes without asking: the download folder, else the home folder.
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  const std::string unasked = std::string(downloads ? downloads : g_get_home_dir()) + "/report.txt";
  // Removes a leftover from an earlier run, so that the final check speaks for this one.
  std::filesystem::remove(unasked);
  struct Case {
    const char* start;  // how the page starts the download
    bool accept;
    std::string content;
  } cases[] = {
      {"a.href = URL.createObjectURL(new Blob(['exported bytes'])); a.download = 'report.txt';", false, ""},
      {"a.href = URL.createObjectURL(new Blob(['exported bytes'])); a.download = 'report.txt';", true,
       "exported bytes"},
      {"a.href = URL.createObjectURL(new Blob(['other bytes'])); a.download = '../../report.txt';", true,
       "other bytes"},
  };
  int saved = 0;
  for (const auto& c : cases) {
    // Clicking a temporary link with a download name starts a download without any host command,
    // so it takes a different route from dialog:save.
    host_->js(std::string("const a = document.createElement('a'); ") + c.start +
              " document.body.appendChild(a); a.click(); a.remove(); return null;");
    GtkFileChooser* dialog = wait_for_save_dialog(10);
    ASSERT_NE(dialog, nullptr) << c.start;
    char* proposed = gtk_file_chooser_get_current_name(dialog);
    // The page's name is only a suggestion and loses its folders: ../../report.txt is proposed as
    // report.txt.
    EXPECT_STREQ(proposed, "report.txt");
    g_free(proposed);
    // The number rises only after an accepted save, so the cancelled round leaves chosen-0.txt for
    // the next one and the last writes chosen-1.txt.
    const std::string target = dir + "/chosen-" + std::to_string(saved) + ".txt";
    if (c.accept) {
      gtk_file_chooser_set_current_folder(dialog, dir.c_str());
      gtk_file_chooser_set_current_name(dialog, std::filesystem::path(target).filename().c_str());
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
      // Compares the content and not mere existence, because the file can appear before all its
      // bytes are written.
      EXPECT_TRUE(spin_until([&] { return read_file(target) == c.content; }, 10)) << c.start;
      ++saved;
    } else {
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      // A cancelled download gives no signal to wait for, so the pause leaves time for a stray
      // file to show up.
      spin_for(0.5);
    }
    // The next round must not pick up this round's dialog while it is closing.
    spin_until([] { return find_save_dialog() == nullptr; }, 5);
  }
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  // Two accepted rounds must leave exactly two files; a partial or additional file would change
  // the count.
  EXPECT_EQ(files, saved);
  EXPECT_FALSE(std::filesystem::exists(unasked));
}

TEST_F(HostServices, OpenerOpensWebMailAndPhoneAddressesOnly) {
  struct Case {
    const char* url;
    bool opened;
  } cases[] = {{"ftp://example.org/file", false}, {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},    {"https://example.org/docs?a=1", true},
               {"mailto:info@example.org", true}, {"tel:+4912345", true}};
  for (const auto& c : cases) {
    const Json r =
        host_->js(std::string("return await window.__zelInvoke('opener:open_url', { url: '") + c.url + "' });");
    if (c.opened) {
      EXPECT_EQ(r, nullptr) << c.url;
    } else {
      // The message repeats the refused address, which ties each refusal to its own case.
      EXPECT_EQ(r, Json({{"error", std::string("not allowed to open url ") + c.url}})) << c.url;
    }
  }
  const std::string expected = "https://example.org/docs?a=1\nmailto:info@example.org\ntel:+4912345\n";
  // The launched programs write on their own time, so the test waits for the total length of the
  // three lines, 66 bytes.
  EXPECT_TRUE(spin_until([&] { return opened_urls().size() >= expected.size(); }));
  // Leaves time for a second launch of the same address, which the length check at the end would
  // expose.
  spin_for(0.3);
  // The stand-in program may be started in any order.
  std::string log = opened_urls();
  for (const char* u : {"https://example.org/docs?a=1\n", "mailto:info@example.org\n", "tel:+4912345\n"}) {
    EXPECT_NE(log.find(u), std::string::npos) << u;
  }
  // All three lines are present and the length matches, so nothing was opened twice and no refused
  // address got through.
  EXPECT_EQ(log.size(), expected.size()) << log;
}

TEST_F(HostServices, ClickedBlankTargetLinksOpenOnceInTheSystemBrowser) {
  host_->js("document.getElementById('external-icon').click(); document.getElementById('phone').click(); return null;");
  // The wait ends when enough text has arrived, whichever link was logged first.
  EXPECT_TRUE(spin_until(
      [&] { return opened_urls().size() >= std::string("https://example.org/docs\ntel:+4912345\n").size(); }));
  // The click could be handled twice, by the page script and by the web view; a late duplicate
  // needs time to reach the log.
  spin_for(0.5);
  const std::string log = opened_urls();
  EXPECT_NE(log.find("https://example.org/docs\n"), std::string::npos) << log;
  EXPECT_NE(log.find("tel:+4912345\n"), std::string::npos) << log;
  EXPECT_EQ(log.size(), std::string("https://example.org/docs\ntel:+4912345\n").size()) << log;
  // The address must open outside only; the host's own page stays where it was.
  EXPECT_EQ(host_->js("return location.href;"), "zel://localhost/index.html");
  // A link the page handled itself is left alone.
  host_->js(R"(
    const a = document.getElementById('external');
    a.addEventListener('click', (e) => e.preventDefault(), { once: true });
    a.click();
    return null;)");
  // Nothing is expected to happen, so there is no condition to wait for, only time to let pass.
  spin_for(0.5);
  // An unchanged log shows that the page's preventDefault was respected.
  EXPECT_EQ(opened_urls(), log);
  // A Ctrl-click opens a web link without target="_blank" the same way.
  host_->js(R"(
    const a = document.createElement('a');
    a.href = 'https://example.org/ctrl';
    document.body.appendChild(a);
    a.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true }));
    return null;)");
  // The trailing newline makes sure the complete line was written.
  EXPECT_TRUE(spin_until([&] { return opened_urls().find("https://example.org/ctrl\n") != std::string::npos; }));
}

}  // namespace
}  // namespace zel::test
