/*
 * Builds the services through which pages reach the desktop: logging, dialogs, file writes, links,
 * restarts, updates and windows. Handlers read their arguments from the invocation, throw on bad
 * input and answer through the reply. Saving takes two steps joined by the shared grants: a path
 * chosen in the dialog may then be written once. Updating takes three steps, check, download and
 * install, joined by resource ids that the page passes back. The package stays unverified until
 * install, which checks its signature and the release it names before replacing the program.
 */
#include "lib/services.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include "lib/log.hpp"
#include "lib/minisign.hpp"
#include "lib/semver.hpp"

namespace zel::services {

using shell::Invocation;
using shell::Json;
using shell::ReplyPtr;
using shell::Shell;

namespace {

std::string string_arg(const Invocation& inv, const char* key) {
  const auto it = inv.args.find(key);
  if (it == inv.args.end() || !it->is_string()) {
    throw std::runtime_error(inv.command + ": argument `" + key + "` must be a string");
  }
  return it->get<std::string>();
}

// A missing key, a string, and a negative or fractional number are all refused, since none of them
// is an unsigned JSON number.
uint32_t id_arg(const Invocation& inv, const char* key) {
  const auto it = inv.args.find(key);
  if (it == inv.args.end() || !it->is_number_unsigned()) {
    throw std::runtime_error(inv.command + ": argument `" + key + "` must be a resource id");
  }
  return it->get<uint32_t>();
}

// Runs a handler body, turning exceptions into error replies.
template <class F>
shell::CommandHandler guarded(F body) {
  // The try covers only the body itself. A callback that runs after the body has returned is
  // outside it, so such a callback must turn its own failures into error replies, as the one in
  // updater:check does.
  return [body](Shell& sh, const Invocation& inv, ReplyPtr reply) {
    try {
      body(sh, inv, reply);
    } catch (const std::exception& e) {
      reply->error(e.what());
    }
  };
}

// Writes the whole file through a temporary file in the same folder and a rename,
// so a failed write never leaves a half-written file behind.
void write_file_atomically(const std::string& path, std::string_view bytes, mode_t mode, bool keep_mode) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  // For /home/u/a.txt the template is /home/u/.a.txt.XXXXXX. mkstemp replaces the X characters in
  // place, so tmpl afterwards holds the real name needed by unlink and rename.
  std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  auto fail = [&](const char* what) {
    // Saved first because close and unlink may overwrite errno before the message is built.
    const int err = errno;
    close(fd);
    unlink(tmpl.c_str());
    throw std::runtime_error(std::string("cannot write ") + path + ": " + what + ": " + std::strerror(err));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A signal interrupted the call before anything was written, so the same range is tried
      // again. A short write is handled below by advancing done.
      if (errno == EINTR) continue;
      fail("write");
    }
    done += static_cast<size_t>(n);
  }
  struct stat st {};
  // With keep_mode an existing target passes on its permission bits; when there is no target yet,
  // stat fails and the mode argument stands. The fchmod is needed either way, because mkstemp
  // creates the file readable and writable by its owner only.
  if (keep_mode && stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  if (fchmod(fd, mode) != 0) fail("chmod");
  // The data must reach the disk before the rename, or a crash could leave the final name pointing
  // at incomplete contents.
  if (fsync(fd) != 0) fail("sync");
  // Does not go through fail, which would close the descriptor a second time.
  if (close(fd) != 0) {
    unlink(tmpl.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  }
  if (rename(tmpl.c_str(), path.c_str()) != 0) {
    const int err = errno;
    unlink(tmpl.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
  }
}

// What updater:check keeps on the host side for the later steps. The page holds only the resource
// id, so the URL and signature used for download and install are the ones from the release
// description, not values sent by the page.
struct UpdateInfo : shell::Resource {
  std::string version;
  std::string url;
  std::string signature;  // minisign signature file text
};

// A downloaded package held in memory, not yet verified, until updater:install asks for it by id.
struct UpdateBytes : shell::Resource {
  std::string bytes;
};

}  // namespace

// Listens on window in the bubbling phase, so handlers on the page's own elements normally run
// first and a click they cancelled is left alone. It takes over primary-button clicks on links
// that target _blank or are made with Ctrl or Shift held, and only for http, https, mailto and
// tel; other clicks keep their default behaviour. The URL is resolved against the document base
// before it is sent.
const char* const kOpenerClickScript = R"js((function () {
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0) return;
    var target = event.target;
    var anchor = target && target.closest ? target.closest('a') : null;
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    var url;
    try { url = new URL(anchor.href, document.baseURI); } catch (e) { return; }
    if (!/^(https?|mailto|tel):$/.test(url.protocol)) return;
    event.preventDefault();
    window.__zelInvoke('opener:open_url', { url: url.href }).catch(function () {});
  });
})();)js";

// The result is used twice: as the key into the platforms object of the release description and as
// the platform the signed comment must name. Both must use exactly these spellings.
std::string current_target() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

shell::Service single_instance_service(std::function<void(Shell&, const shell::SecondStart&)> callback) {
  shell::Service s;
  s.id = "single-instance";
  s.on_second_instance = std::move(callback);
  return s;
}

shell::Service log_service(std::string log_path) {
  shell::Service s;
  s.id = "log";
  // The log is opened when the setup step runs, not when the service is built, so creating the
  // options alone touches no log file.
  s.setup = [log_path](Shell&) { log::global().open(log_path); };
  return s;
}

shell::Service dialog_service(std::shared_ptr<SaveGrants> grants) {
  shell::Service s;
  s.id = "dialog";
  s.commands["dialog:save"] = guarded([grants](Shell& sh, const Invocation& inv, ReplyPtr reply) {
    std::string default_path;
    if (const auto it = inv.args.find("defaultPath"); it != inv.args.end() && it->is_string()) {
      default_path = it->get<std::string>();
    }
    sh.save_dialog(inv.window_label, default_path, [grants, reply](std::optional<std::string> chosen) {
      // Cancelling the dialog is a normal outcome, answered with null rather than an error, and
      // grants nothing.
      if (!chosen) {
        reply->ok(nullptr);
        return;
      }
      // The grant is the exact text of the chosen path. fs:write_file looks it up without
      // normalising, so the page must send back the same string it receives here.
      grants->paths.insert(*chosen);
      reply->ok(*chosen);
    });
  });
  return s;
}

shell::Service fs_service(std::shared_ptr<SaveGrants> grants) {
  shell::Service s;
  s.id = "fs";
  s.commands["fs:write_file"] = guarded([grants](Shell&, const Invocation& inv, ReplyPtr reply) {
    const std::string path = string_arg(inv, "path");
    const std::string data = string_arg(inv, "data");
    if (!grants->paths.count(path)) {
      log::warn("fs", "refused a write to " + path);
      throw std::runtime_error("forbidden path: " + path + " was not chosen in the save dialog");
    }
    std::string bytes;
    try {
      bytes = minisign::base64_decode(data);
    } catch (const minisign::Error&) {
      throw std::runtime_error("fs:write_file: `data` is not valid base64");
    }
    write_file_atomically(path, bytes, 0644, true);
    // Erased only after the write succeeded: a failed write can be tried again without a new
    // dialog, while a second write to the same path needs the user to choose it again.
    grants->paths.erase(path);
    reply->ok(nullptr);
  });
  return s;
}

shell::Service opener_service() {
  shell::Service s;
  s.id = "opener";
  s.page_scripts.push_back(kOpenerClickScript);
  s.commands["opener:open_url"] = guarded([](Shell& sh, const Invocation& inv, ReplyPtr reply) {
    const std::string url = string_arg(inv, "url");
    // Calls from the click script and direct calls by a page arrive as the same command, so both
    // pass this check; the script's own scheme test does not replace it.
    if (!sh.context().capability.opener_allows(url)) {
      log::warn("opener", "refused to open " + url);
      throw std::runtime_error("not allowed to open url " + url);
    }
    const std::string err = sh.open_with_default_program(url);
    if (!err.empty()) throw std::runtime_error("failed to open " + url + ": " + err);
    reply->ok(nullptr);
  });
  return s;
}

shell::Service process_service() {
  shell::Service s;
  s.id = "process";
  s.commands["process:restart"] = [](Shell& sh, const Invocation&, ReplyPtr reply) {
    log::info("process", "restart requested");
    // Answered before quit is called, so the page's request does not stay open while the shell
    // ends. The program is re-executed later, in run_shell.
    reply->ok(nullptr);
    sh.quit(true);
  };
  return s;
}

bool update_url_allowed(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  // Scheme and host are copied into strings because the getters return pointers owned by the GUri,
  // which is released just below.
  const std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  if (scheme == "https") return !host.empty();
  return scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]");
}

// Reads blank-separated key:value tokens in any order and ignores other keys. "timestamp:1
// version:1.2.0 platform:linux-x86_64" gives 1.2.0 and linux-x86_64. A missing or empty version or
// platform gives no claim at all, which updater:install treats as a refusal.
std::optional<ReleaseClaim> release_claim(std::string_view comment) {
  std::optional<std::string> version, platform;
  size_t i = 0;
  while (i < comment.size()) {
    while (i < comment.size() && (comment[i] == ' ' || comment[i] == '\t')) ++i;
    size_t end = i;
    while (end < comment.size() && comment[end] != ' ' && comment[end] != '\t') ++end;
    const std::string_view token = comment.substr(i, end - i);
    i = end;
    // Splits at the first colon, so a value may itself contain colons. Trailing blanks produce an
    // empty token, which has no colon and is skipped.
    const size_t colon = token.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = token.substr(0, colon);
    std::optional<std::string>* slot = key == "version" ? &version : key == "platform" ? &platform : nullptr;
    if (!slot) continue;
    if (*slot) return std::nullopt;  // named twice: ambiguous
    *slot = std::string(token.substr(colon + 1));
  }
  if (!version || !platform || version->empty() || platform->empty()) return std::nullopt;
  return ReleaseClaim{*version, *platform};
}

// Missing endpoints or a missing key do not fail here; they stay empty and are reported by the
// command that needs them. Endpoint entries that are not strings are dropped.
UpdaterSettings updater_settings_from(const Json& plugin, const std::string& version, const std::string& install_path) {
  UpdaterSettings u;
  if (!plugin.is_object()) throw std::runtime_error("updater settings missing");
  for (const Json& e : plugin.value("endpoints", Json::array())) {
    if (e.is_string()) u.endpoints.push_back(e.get<std::string>());
  }
  u.pubkey = plugin.value("pubkey", std::string());
  u.current_version = version;
  u.target = current_target();
  u.install_path = install_path;
  return u;
}

shell::Service updater_service(UpdaterSettings settings) {
  // Shared so that the check and install handlers, which outlive this function, work from the same
  // settings.
  auto cfg = std::make_shared<UpdaterSettings>(std::move(settings));
  shell::Service s;
  s.id = "updater";

  s.commands["updater:check"] = guarded([cfg](Shell& sh, const Invocation&, ReplyPtr reply) {
    if (cfg->endpoints.empty()) throw std::runtime_error("no update endpoint is configured");
    // Only the first configured endpoint is asked; later entries are not tried when it fails.
    const std::string endpoint = cfg->endpoints.front();
    if (!update_url_allowed(endpoint)) throw std::runtime_error("update endpoint must use https: " + endpoint);
    shell::HttpRequest request{endpoint, kMaxReleaseDescriptionBytes, update_url_allowed};
    sh.http_get(request, [cfg, reply, endpoint, &sh](shell::HttpResult res) {
      // The result may arrive after guarded has returned, so failures are caught, logged and sent
      // as error replies here. The shell is captured by reference and must still exist at that
      // point.
      try {
        if (!res.error.empty()) throw std::runtime_error("could not fetch the release description: " + res.error);
        if (res.status == 204 || res.status == 404) {
          reply->ok(nullptr);  // no release published
          return;
        }
        if (res.status != 200) {
          throw std::runtime_error("could not fetch the release description: HTTP " + std::to_string(res.status));
        }
        // With exceptions switched off, malformed JSON gives a discarded value. That is not an
        // object, so the next test reports it.
        const Json doc = Json::parse(res.body, nullptr, false);
        if (!doc.is_object() || !doc.contains("version") || !doc["version"].is_string()) {
          throw std::runtime_error("invalid release description: `version` missing");
        }
        const std::string version = doc["version"].get<std::string>();
        const auto remote = semver::parse(version);
        const auto current = semver::parse(cfg->current_version);
        if (!remote) throw std::runtime_error("invalid release description: bad version " + version);
        if (!current) throw std::runtime_error("the running version is not a semantic version");
        // An equal or older version counts as no update. If 1.2.0 is running, an offered
        // 1.2.0-rc.1 compares as -1 and the page gets null.
        if (semver::compare(*remote, *current) <= 0) {
          reply->ok(nullptr);
          return;
        }
        const Json platforms = doc.value("platforms", Json::object());
        if (!platforms.is_object() || !platforms.contains(cfg->target) || !platforms[cfg->target].is_object()) {
          throw std::runtime_error("the release " + version + " has no package for " + cfg->target);
        }
        const Json& pkg = platforms[cfg->target];
        if (!pkg.contains("url") || !pkg["url"].is_string() || !pkg.contains("signature") ||
            !pkg["signature"].is_string()) {
          throw std::runtime_error("invalid release description: package needs `url` and `signature`");
        }
        auto info = std::make_shared<UpdateInfo>();
        info->version = version;
        info->url = pkg["url"].get<std::string>();
        try {
          // The description carries the whole signature file as base64. This removes that outer
          // layer only; whether the signature is valid is decided in updater:install.
          info->signature = minisign::base64_decode(pkg["signature"].get<std::string>());
        } catch (const minisign::Error&) {
          throw std::runtime_error("invalid release description: `signature` is not base64");
        }
        // The resource is added only once every check has passed, so a refused description leaves
        // no entry behind. Date and notes are null when the description lacks them.
        Json answer = {{"rid", sh.resources().add(info)},
                       {"version", version},
                       {"currentVersion", cfg->current_version},
                       {"date", doc.value("pub_date", Json())},
                       {"body", doc.value("notes", Json())}};
        log::info("updater", "release " + version + " offered by " + endpoint);
        reply->ok(answer);
      } catch (const std::exception& e) {
        log::warn("updater", e.what());
        reply->error(e.what());
      }
    });
  });

  s.commands["updater:download"] = guarded([](Shell& sh, const Invocation& inv, ReplyPtr reply) {
    auto info = sh.resources().get<UpdateInfo>(id_arg(inv, "rid"));
    if (!info) throw std::runtime_error("unknown update handle");
    // This URL comes from the downloaded description rather than the configuration, so it has to
    // pass the same rule as the endpoint.
    if (!update_url_allowed(info->url)) throw std::runtime_error("update package must use https: " + info->url);
    log::info("updater", "downloading " + info->url);
    shell::HttpRequest request{info->url, kMaxPackageBytes, update_url_allowed};
    sh.http_get(request, [reply, &sh, info](shell::HttpResult res) {
      if (!res.error.empty() || res.status != 200) {
        const std::string why = res.error.empty() ? "HTTP " + std::to_string(res.status) : res.error;
        log::warn("updater", "download failed: " + why);
        reply->error("download failed: " + why);
        return;
      }
      auto bytes = std::make_shared<UpdateBytes>();
      // The body stays on the host side; the page receives just an id and the size.
      bytes->bytes = std::move(res.body);
      const size_t size = bytes->bytes.size();
      reply->ok(Json{{"rid", sh.resources().add(bytes)}, {"size", size}});
    });
  });

  s.commands["updater:install"] = guarded([cfg](Shell& sh, const Invocation& inv, ReplyPtr reply) {
    // The page supplies the two ids separately, and nothing has tied them together so far.
    // Verifying these bytes against this release's signature is what does.
    auto info = sh.resources().get<UpdateInfo>(id_arg(inv, "rid"));
    auto bytes = sh.resources().get<UpdateBytes>(id_arg(inv, "bytesRid"));
    if (!info) throw std::runtime_error("unknown update handle");
    if (!bytes) throw std::runtime_error("unknown download handle");
    if (cfg->pubkey.empty()) throw std::runtime_error("no update signing key is configured");
    std::string trusted;
    try {
      // The configured key has two layers: base64 around the text of a public-key file, whose own
      // base64 line parse_public_key then reads.
      const minisign::PublicKey key = minisign::parse_public_key(minisign::base64_decode(cfg->pubkey));
      trusted = minisign::verify(key, info->signature, bytes->bytes);
    } catch (const minisign::Error& e) {
      log::error("updater", std::string("refused update ") + info->version + ": " + e.what());
      throw std::runtime_error(std::string("the update's signature is not valid: ") + e.what());
    }
    // The signature covers the trusted comment, which binds the package to one release:
    // an older build offered as this version, or another platform's package, is refused.
    const auto claim = release_claim(trusted);
    std::string mismatch;
    if (!claim) {
      // Versions are compared below as text, not by precedence: a description offering v1.2.0 does
      // not match a signed comment naming 1.2.0, although semver::parse reads both alike.
      mismatch = "the update's signature does not name its release (version:<version> platform:<platform>)";
    } else if (claim->version != info->version) {
      mismatch = "the update's signature is for version " + claim->version + ", not " + info->version;
    } else if (claim->platform != cfg->target) {
      mismatch = "the update's signature is for the platform " + claim->platform + ", not " + cfg->target;
    }
    if (!mismatch.empty()) {
      log::error("updater", "refused update " + info->version + ": " + mismatch);
      throw std::runtime_error(mismatch);
    }
    // Empty when no path was given in the options and the running executable could not be resolved
    // either.
    if (cfg->install_path.empty()) throw std::runtime_error("the installed program could not be located");
    // The rename swaps the directory entry, so the running process continues on the old file and
    // the new program takes effect at the next start. The mode is set to 0755 whatever the
    // replaced file had.
    write_file_atomically(cfg->install_path, bytes->bytes, 0755, false);
    log::info("updater", "installed " + info->version + " at " + cfg->install_path);
    reply->ok(nullptr);
  });
  return s;
}

shell::Service core_commands() {
  shell::Service s;
  s.id = "core";
  s.commands["window:list"] = [](Shell& sh, const Invocation&, ReplyPtr reply) {
    Json labels = Json::array();
    for (const auto& l : sh.window_labels()) labels.push_back(l);
    reply->ok(labels);
  };
  s.commands["window:set_focus"] = guarded([](Shell& sh, const Invocation& inv, ReplyPtr reply) {
    const std::string label = string_arg(inv, "label");
    shell::Window* w = sh.window(label);
    if (!w) throw std::runtime_error("window not found: " + label);
    w->set_focus();
    reply->ok(nullptr);
  });
  s.commands["webview:create_window"] = guarded([](Shell& sh, const Invocation& inv, ReplyPtr reply) {
    shell::WindowOptions o;
    o.label = string_arg(inv, "label");
    o.url = string_arg(inv, "url");
    static const std::regex kLabel("[A-Za-z0-9_/:-]+");
    // regex_match must cover the whole label, so one bad character is enough to refuse it, and so
    // is an empty label.
    if (!std::regex_match(o.label, kLabel)) throw std::runtime_error("invalid window label: " + o.label);
    // Only paths of the application's own front-end; never another origin.
    static const std::regex kScheme("^[A-Za-z][A-Za-z0-9+.-]*:.*");
    if (std::regex_match(o.url, kScheme) || o.url.rfind("//", 0) == 0 || o.url.find('\\') != std::string::npos) {
      throw std::runtime_error("a window may only show the application's own pages: " + o.url);
    }
    o.title = inv.args.value("title", std::string());
    // A missing size falls back to the default, while a value that is not a number makes the JSON
    // library throw, which becomes an error reply.
    o.width = inv.args.value("width", 800);
    o.height = inv.args.value("height", 600);
    // Labels are the keys by which windows are looked up, so a duplicate is refused before
    // anything is created.
    if (sh.window(o.label)) throw std::runtime_error("a window with the label " + o.label + " already exists");
    sh.create_window(o);
    reply->ok(Json{{"label", o.label}});
  });
  s.commands["resources:close"] = guarded([](Shell& sh, const Invocation& inv, ReplyPtr reply) {
    // updater:install does not close the ids it was given, so giving up a release or a downloaded
    // package is left to the page through this command.
    sh.resources().close(id_arg(inv, "rid"));
    reply->ok(nullptr);
  });
  return s;
}

}  // namespace zel::services
