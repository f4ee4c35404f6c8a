// The updater against a release server on 127.0.0.1, with packages signed by keys
// this test makes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "lib/services.hpp"
#include "test_support.hpp"

namespace zel::test {
namespace {

// Drives the updater from the page's side: each test publishes a release on a local HTTP server,
// starts a host that trusts one public key, and calls updater:check, updater:download and
// updater:install through the page's bridge. The fixture stands in for the installed program with
// a small shell script, so a test can compare the file's bytes to see whether an install took
// place. The host fetches the description when the page asks, so publish() may run before or after
// start_host(). Refusals are compared by their full message, which shows the step that refused and
// not just that something failed.
class Updater : public ::testing::Test {
 protected:
  // The host is configured with pub_ only. The second pair exists to make signatures that are well
  // formed but come from a key the host does not know.
  void SetUp() override {
    unsetenv("FLATPAK_ID");
    dir_ = make_temp_dir("updater");
    std::tie(pub_, sec_) = make_key_pair(dir_, "release");
    std::tie(other_pub_, other_sec_) = make_key_pair(dir_, "other");
    installed_ = dir_ + "/installed-program";
    // Tests compare installed_ with exactly this text to show that a refused update left it alone,
    // so the literal is repeated in them and must change with it.
    write_file(installed_, "#!/bin/sh\necho old version\n", true);
    marker_ = dir_ + "/restarted";
    // The new program records that it was started, and with which arguments.
    package_ = "#!/bin/sh\nprintf 'new version %s\\n' \"$*\" > '" + marker_ + "'\n";
  }

  // The release process's signature: its trusted comment names the release.
  static std::string release_comment(const std::string& version = "3.0.10") {
    // This is the form the updater expects in the trusted comment: space-separated fields, such as
    // "version:3.0.10 platform:<target>". Passing another version here produces a valid signature
    // that names the wrong release.
    return "version:" + version + " platform:" + services::current_target();
  }
  // Signs data with minisign and returns the text of the signature file. Each call reuses the same
  // pkg and pkg.minisig paths in dir_, so the result is returned as a string and does not depend
  // on files that the next call overwrites.
  std::string signature_for(const std::string& data, const std::string& secret,
                            const std::string& trusted_comment = release_comment()) {
    write_file(dir_ + "/pkg", data);
    minisign({"-S", "-s", secret, "-m", dir_ + "/pkg", "-x", dir_ + "/pkg.minisig", "-t", trusted_comment});
    return read_file(dir_ + "/pkg.minisig");
  }

  // Builds the release description with an entry for this platform and one for Windows. The
  // Windows entry has a different address and an unusable signature, so a host that picked the
  // wrong entry would fail the download or the install. The signature field holds the whole
  // minisign file in base64.
  static Json release(const std::string& version, const std::string& signature, const std::string& url) {
    return {{"version", version},
            {"notes", "Bug fixes"},
            {"pub_date", "2026-12-01T10:00:00Z"},
            {"platforms",
             {{services::current_target(), {{"url", url}, {"signature", base64(signature)}}},
              {"windows-x86_64", {{"url", url + ".msi"}, {"signature", "AAAA"}}}}}};
  }
  // Sets the description and the package together. The served package is package_ whatever the
  // signature covers, so a test that wants a different answer on either path must call route()
  // after publish(), or this call would put the normal answer back.
  void publish(const std::string& version, const std::string& signature) {
    server_.route("/production/table_soccer/latest.json", 200,
                  release(version, signature, server_.url("/files/morvalen")).dump());
    server_.route("/files/morvalen", 200, package_);
  }

  // Starts the host with the updater pointed at the test server, or at endpoint when one is given.
  // The configuration has to be complete before TestHost is built, because the context is moved
  // into it.
  void start_host(const std::string& endpoint = "") {
    config::HostContext ctx = test_context();
    ctx.config.plugins["updater"]["endpoints"] =
        Json::array({endpoint.empty() ? server_.url("/production/table_soccer/latest.json") : endpoint});
    ctx.config.plugins["updater"]["pubkey"] = base64(read_file(pub_));
    host::HostOptions options;
    options.install_path = installed_;
    // Replaces the real restart: it counts the call and runs whatever file now lies at installed_.
    // If the install worked, that is the new script, which writes marker_; the old script writes
    // nothing there.
    options.restart_hook = [this] {
      restarts_++;
      const char* argv[] = {installed_.c_str(), "--restarted", nullptr};
      // The spawn does not wait for the child, so a test has to poll marker_ after the restart.
      // The path is absolute or at least contains a slash, which matters because G_SPAWN_DEFAULT
      // does not search PATH.
      g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
    };
    host_ = std::make_unique<TestHost>(std::move(ctx), options);
    ASSERT_TRUE(host_->wait_ready());
  }

  // What the page's update service does: check, download, install.
  Json check_download_install() {
    // Only the install step is caught, so a refused install still reports the version and size of
    // what was downloaded. An error from check or download leaves the function and comes back from
    // js() as {"error": message}. A check without a newer release gives {"update": null}.
    return host_->js(R"(
      const update = await window.__zelInvoke('updater:check', {});
      if (!update) return { update: null };
      const bytes = await window.__zelInvoke('updater:download', { rid: update.rid });
      try {
        await window.__zelInvoke('updater:install', { rid: update.rid, bytesRid: bytes.rid });
      } catch (e) {
        return { version: update.version, current: update.currentVersion, size: bytes.size, installError: e.message };
      }
      return { version: update.version, current: update.currentVersion, size: bytes.size, installed: true };)");
  }

  HttpServer server_;
  std::string dir_, pub_, sec_, other_pub_, other_sec_, installed_, marker_, package_;
  int restarts_ = 0;
  // Declared last so that it is destroyed first: the restart hook holds a pointer to this fixture,
  // and the host talks to server_, so both must outlive the host.
  std::unique_ptr<TestHost> host_;
};

// The offered 3.0.10 follows the running 3.0.9 only when the parts are compared as numbers;
// compared as text, "3.0.10" would sort before "3.0.9".
TEST_F(Updater, GoodPackageInstallsAndRestarts) {
  publish("3.0.10", signature_for(package_, sec_));
  start_host();
  const Json r = check_download_install();
  EXPECT_EQ(r, Json({{"version", "3.0.10"}, {"current", "3.0.9"}, {"size", package_.size()}, {"installed", true}}));
  EXPECT_EQ(read_file(installed_), package_);
  struct stat st {};
  ASSERT_EQ(stat(installed_.c_str(), &st), 0);
  // The bytes alone are not enough: without the execute bit for the owner, the replaced program
  // could not be started again.
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  // The window goes away with the restart, so the page does not wait for the answer.
  host_->js("window.__zelInvoke('process:restart', {}); return null;");
  // The marker's text proves two things at once: the new script was the one started, and it
  // received the argument, since its printf writes "$*".
  EXPECT_TRUE(spin_until([&] { return read_file(marker_) == "new version --restarted\n"; }));
  EXPECT_EQ(restarts_, 1);
  EXPECT_TRUE(host_->shell().restart_requested());
}

// The signature matches the package but comes from the second key. A minisign signature carries
// the id of its key, which is how this case gets a message of its own, distinct from that of
// altered content.
TEST_F(Updater, PackageSignedByAnotherKeyIsRefusedAndNothingChanges) {
  publish("3.0.10", signature_for(package_, other_sec_));
  start_host();
  const Json r = check_download_install();
  EXPECT_EQ(r["installError"], "the update's signature is not valid: the signature was made with a different key");
  EXPECT_EQ(read_file(installed_), "#!/bin/sh\necho old version\n");
  EXPECT_FALSE(std::filesystem::exists(marker_));
  // The host keeps running on the old version.
  EXPECT_FALSE(host_->shell().quit_requested());
  EXPECT_EQ(host_->js("return await window.__zelInvoke('window:list');"), Json::array({"main"}));
  // No stray temporary files beside the installed program.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    // The fixture's own files, such as pkg, pkg.minisig and installed-program, have no leading
    // dot, so a hidden name here would be something the refused install left behind.
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
}

TEST_F(Updater, TamperedPackageIsRefused) {
  publish("3.0.10", signature_for(package_, sec_));
  // Must come after publish(), which serves the intact package on this path. The signature is from
  // the right key, so only the added line can make verification fail.
  server_.route("/files/morvalen", 200, package_ + "rm -rf ~\n");
  start_host();
  const Json r = check_download_install();
  EXPECT_EQ(r["installError"], "the update's signature is not valid: signature verification failed");
  EXPECT_EQ(read_file(installed_), "#!/bin/sh\necho old version\n");
}

TEST_F(Updater, CheckAnswersNothingWithoutANewerRelease) {
  // A pre-release ranks below its own release, so 3.0.9-beta.1 is older than the running 3.0.9,
  // while 3.1.0-rc.1 is newer and is offered although it is a pre-release.
  struct Case {
    const char* version;
    bool offered;
  } cases[] = {{"3.0.9", false}, {"3.0.8", false}, {"3.0.9-beta.1", false}, {"3.0.10", true}, {"3.1.0-rc.1", true}};
  start_host();
  for (const auto& c : cases) {
    // The signature is not a real one, yet the newer versions are still offered: the check does
    // not verify it, that is left to the install.
    publish(c.version, "unused");
    const Json r = host_->js("const u = await window.__zelInvoke('updater:check', {}); return u && u.version;");
    EXPECT_EQ(r, c.offered ? Json(c.version) : Json(nullptr)) << c.version;
  }
  // A missing description counts as no update, not as an error; the next test shows that status
  // 500 is reported as one.
  server_.route("/production/table_soccer/latest.json", 404, "");
  EXPECT_EQ(host_->js("return await window.__zelInvoke('updater:check', {});"), nullptr);
}

TEST_F(Updater, BrokenReleaseDescriptionsAndAddressesFailWithTheirReason) {
  start_host();
  auto check = [&] { return host_->js("return await window.__zelInvoke('updater:check', {});"); };
  // Text that is not JSON gets the same reason as an object without a version.
  server_.route("/production/table_soccer/latest.json", 200, "{not json");
  EXPECT_EQ(check(), Json({{"error", "invalid release description: `version` missing"}}));
  server_.route("/production/table_soccer/latest.json", 200, R"({"version":"three"})");
  EXPECT_EQ(check(), Json({{"error", "invalid release description: bad version three"}}));
  // The message names 3.0.10, so the version is already read when the platform is looked up.
  server_.route("/production/table_soccer/latest.json", 200, R"({"version":"3.0.10","platforms":{}})");
  EXPECT_EQ(check(), Json({{"error", "the release 3.0.10 has no package for " + services::current_target()}}));
  server_.route("/production/table_soccer/latest.json", 500, "");
  EXPECT_EQ(check(), Json({{"error", "could not fetch the release description: HTTP 500"}}));
  // Every check in this test fails, so the page has been given no update handle at all, and 999
  // cannot be a valid one.
  EXPECT_EQ(host_->js("return await window.__zelInvoke('updater:download', { rid: 999 });"),
            Json({{"error", "unknown update handle"}}));
}

TEST_F(Updater, SignatureMustNameTheOfferedVersionAndThisPlatform) {
  const std::string target = services::current_target();
  // All of these comments are signed with the right key over the right package, so only the
  // comment's content decides. A field given twice is refused even when the first value fits, and
  // a missing platform is as bad as no fields. The last case shows that tabs may separate the
  // fields and that unknown ones such as timestamp and file are ignored.
  struct Case {
    std::string comment;
    std::string error;  // empty: installed
  } cases[] = {
      // A correctly signed older build offered as the newer release.
      {release_comment("3.0.8"), "the update's signature is for version 3.0.8, not 3.0.10"},
      {"version:3.0.10 platform:windows-x86_64",
       "the update's signature is for the platform windows-x86_64, not " + target},
      {"morvalen 3.0.10", "the update's signature does not name its release (version:<version> platform:<platform>)"},
      {"version:3.0.10", "the update's signature does not name its release (version:<version> platform:<platform>)"},
      {"version:3.0.10 version:3.0.8 platform:" + target,
       "the update's signature does not name its release (version:<version> platform:<platform>)"},
      {"timestamp:1796126400\tversion:3.0.10\tplatform:" + target + "\tfile:morvalen", ""},
  };
  start_host();
  for (const auto& c : cases) {
    // Puts the old program back, so that each case starts from the same state whether or not the
    // one before it installed.
    write_file(installed_, "#!/bin/sh\necho old version\n", true);
    publish("3.0.10", signature_for(package_, sec_, c.comment));
    const Json r = check_download_install();
    if (c.error.empty()) {
      EXPECT_EQ(r["installed"], true) << c.comment << r;
      EXPECT_EQ(read_file(installed_), package_) << c.comment;
    } else {
      EXPECT_EQ(r["installError"], c.error) << c.comment;
      EXPECT_EQ(read_file(installed_), "#!/bin/sh\necho old version\n") << c.comment;
    }
  }
}

TEST_F(Updater, RedirectsAreFollowedOnlyToAllowedAddresses) {
  // 127.0.0.2 is reachable but, being plain http off 127.0.0.1, not an allowed address.
  HttpServer foreign("127.0.0.2");
  const std::string signature = signature_for(package_, sec_);
  // The foreign server offers a complete, correctly signed release. Following the redirect would
  // therefore succeed, and only the address rule can stop it.
  foreign.route("/latest.json", 200, release("3.0.10", signature, foreign.url("/morvalen")).dump());
  foreign.route("/morvalen", 200, package_);
  const std::string description = "/production/table_soccer/latest.json";
  // The case that redirects to its own path never reaches an answer and must end at the redirect
  // limit. The last case has a relative Location, resolved against the test server, and its query
  // must be kept because the route is registered as "/files/real?x=1".
  struct Case {
    std::string path;      // the address that answers with a redirect
    std::string location;  // where to
    std::string error;     // of the check, or else of the download; empty: installed
  } cases[] = {
      {description, foreign.url("/latest.json"),
       "check: could not fetch the release description: redirected to an address that is not allowed: " +
           foreign.url("/latest.json")},
      {"/files/morvalen", foreign.url("/morvalen"),
       "download: download failed: redirected to an address that is not allowed: " + foreign.url("/morvalen")},
      {"/files/morvalen", "file:///etc/passwd",
       "download: download failed: redirected to an address that is not allowed: file:///etc/passwd"},
      {"/files/morvalen", "/files/morvalen", "download: download failed: too many redirects"},
      {"/files/morvalen", "/files/real?x=1", ""},
  };
  start_host();
  for (const auto& c : cases) {
    write_file(installed_, "#!/bin/sh\necho old version\n", true);
    // Restores both normal answers, which removes the redirect of the previous case; the redirect
    // for this case is then laid over one of them.
    publish("3.0.10", signature);
    server_.route("/files/real?x=1", 200, package_);
    server_.route(c.path, 302, "", {{"Location", c.location}});
    // The step variable tells which command threw, so the expected texts begin with "check: " or
    // "download: ".
    const Json r = host_->js(R"(
      let step = 'check';
      try {
        const update = await window.__zelInvoke('updater:check', {});
        step = 'download';
        const bytes = await window.__zelInvoke('updater:download', { rid: update.rid });
        step = 'install';
        await window.__zelInvoke('updater:install', { rid: update.rid, bytesRid: bytes.rid });
        return 'installed';
      } catch (e) { return step + ': ' + e.message; })");
    EXPECT_EQ(r, c.error.empty() ? Json("installed") : Json(c.error)) << c.location;
    EXPECT_EQ(read_file(installed_), c.error.empty() ? package_ : "#!/bin/sh\necho old version\n") << c.location;
  }
  // The redirect has to be refused before a connection is made: not one request may arrive at the
  // foreign server.
  EXPECT_EQ(foreign.requests("/latest.json") + foreign.requests("/morvalen"), 0);
}

TEST_F(Updater, TruncatedOrOversizedAnswersAreFailedDownloads) {
  const std::string description = "/production/table_soccer/latest.json";
  const std::string signature = signature_for(package_, sec_);
  // The same text that publish() serves for this release, kept here so that cases can alter its
  // length or its body.
  const std::string full = release("3.0.10", signature, server_.url("/files/morvalen")).dump();
  const std::string pkg_size = std::to_string(package_.size());
  // The padded description is still valid JSON, as spaces may follow the object, and it announces
  // no length, so the limit must be applied while reading. The last case is the reverse: the body
  // is small, but the announced 268435457 is one byte above the limit of 268435456, and the
  // refusal names the limit instead of an early end.
  struct Case {
    std::string path;
    std::string body;
    HttpServer::Headers headers;
    std::string error;  // of the check, or else of the download
  } cases[] = {
      {description,
       full,
       {{"Content-Length", std::to_string(full.size() + 40)}},
       "check: could not fetch the release description: the answer ended after " + std::to_string(full.size()) +
           " of " + std::to_string(full.size() + 40) + " bytes"},
      {description,
       full + std::string(services::kMaxReleaseDescriptionBytes, ' '),
       {{"Content-Length", ""}},
       "check: could not fetch the release description: the answer is larger than the limit of 1048576 bytes"},
      {"/files/morvalen",
       package_.substr(0, 10),
       {{"Content-Length", pkg_size}},
       "download: download failed: the answer ended after 10 of " + pkg_size + " bytes"},
      {"/files/morvalen",
       package_,
       {{"Content-Length", "268435457"}},
       "download: download failed: the answer is larger than the limit of 268435456 bytes"},
  };
  start_host();
  for (const auto& c : cases) {
    publish("3.0.10", signature);
    server_.route(c.path, 200, c.body, c.headers);
    // Stops after the download, since no case should get that far; if one did, the returned size
    // would appear in the failure message.
    const Json r = host_->js(R"(
      let step = 'check';
      try {
        const update = await window.__zelInvoke('updater:check', {});
        step = 'download';
        const bytes = await window.__zelInvoke('updater:download', { rid: update.rid });
        return 'downloaded ' + bytes.size;
      } catch (e) { return step + ': ' + e.message; })");
    EXPECT_EQ(r, c.error) << c.path << " " << c.body.size();
  }
  // A whole answer without a Content-Length is complete when the connection ends.
  publish("3.0.10", signature);
  // The counterpart of the truncated cases: with no announced length there is nothing to compare
  // against, so the end of the connection must count as the end of the package.
  server_.route("/files/morvalen", 200, package_, {{"Content-Length", ""}});
  EXPECT_EQ(check_download_install()["installed"], true);
}

TEST_F(Updater, OnlyHttpsOrTheLoopbackInterface) {
  EXPECT_TRUE(services::update_url_allowed("https://downloads.example.org/latest.json"));
  EXPECT_TRUE(services::update_url_allowed("http://127.0.0.1:8080/latest.json"));
  EXPECT_TRUE(services::update_url_allowed("http://localhost/latest.json"));
  EXPECT_FALSE(services::update_url_allowed("http://downloads.example.org/latest.json"));
  EXPECT_FALSE(services::update_url_allowed("ftp://127.0.0.1/latest.json"));
  EXPECT_FALSE(services::update_url_allowed("file:///tmp/latest.json"));
  EXPECT_FALSE(services::update_url_allowed("not a url"));
  // The host still starts with a forbidden endpoint, and the page loads; the address is refused
  // when the page asks for a check.
  start_host("http://downloads.example.org/latest.json");
  EXPECT_EQ(host_->js("return await window.__zelInvoke('updater:check', {});"),
            Json({{"error", "update endpoint must use https: http://downloads.example.org/latest.json"}}));
}

}  // namespace
}  // namespace zel::test
