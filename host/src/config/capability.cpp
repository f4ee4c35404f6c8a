/*
 * Decides which host commands a window may send and which addresses may go to the system's default
 * program. A fixed table lists the commands, and resolve_capability turns it once into a map from
 * command to window labels, leaving out the entries that would let a page read files. At run time
 * allows looks a command up in that map, while opener_allows tries a URL against the glob
 * patterns. Both refuse whatever is not listed.
 */
#include "config/capability.hpp"

namespace zel::config {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A new command has to be entered here to get any grant at all, and its flag decides
// whether it gets one.
const std::vector<CommandInfo>& granted_command_table() {
  static const std::vector<CommandInfo> table = {
      // application
      {"app:name", false},
      {"app:version", false},
      {"app:identifier", false},
      {"app:bundle_type", false},
      {"app:shell_version", false},
      {"app:supports_multiple_windows", false},
      {"app:listen", false},
      {"app:unlisten", false},
      // dialog
      {"dialog:save", false},
      // events
      {"event:emit", false},
      {"event:emit_to", false},
      {"event:listen", false},
      {"event:unlisten", false},
      // file system
      {"fs:open", true},
      {"fs:write", false},
      {"fs:write_file", false},
      // images
      {"image:from_bytes", false},
      {"image:from_path", true},
      {"image:from_pixels", false},
      {"image:pixels", false},
      {"image:size", false},
      // menus
      {"menu:create", false},
      {"menu:create_default", false},
      {"menu:append", false},
      {"menu:prepend", false},
      {"menu:insert", false},
      {"menu:remove", false},
      {"menu:remove_at", false},
      {"menu:items", false},
      {"menu:get", false},
      {"menu:text", false},
      {"menu:set_text", false},
      {"menu:set_icon", false},
      {"menu:is_enabled", false},
      {"menu:set_enabled", false},
      {"menu:is_checked", false},
      {"menu:set_checked", false},
      {"menu:set_accelerator", false},
      {"menu:popup", false},
      {"menu:set_as_app_menu", false},
      {"menu:set_as_window_menu", false},
      {"menu:set_as_help_menu", false},
      {"menu:set_as_windows_menu", false},
      // opener
      {"opener:open_url", false},
      {"opener:reveal_item", false},
      // paths
      {"path:basename", false},
      {"path:dirname", false},
      {"path:extname", false},
      {"path:is_absolute", false},
      {"path:join", false},
      {"path:normalize", false},
      {"path:resolve", false},
      {"path:resolve_directory", false},
      // process
      {"process:restart", false},
      // resources
      {"resources:close", false},
      // tray
      {"tray:new", false},
      {"tray:get_by_id", false},
      {"tray:remove_by_id", false},
      {"tray:remove", false},
      {"tray:set_icon", false},
      {"tray:set_icon_as_template", false},
      {"tray:set_menu", false},
      {"tray:set_show_menu_on_left_click", false},
      {"tray:set_title", false},
      {"tray:set_tooltip", false},
      {"tray:set_visible", false},
      {"tray:set_temp_dir_path", false},
      // updater
      {"updater:check", false},
      {"updater:download", false},
      {"updater:install", false},
      {"updater:download_and_install", false},
      // web views
      {"webview:create_window", false},
      {"webview:list", false},
      {"webview:toggle_devtools", false},
      {"webview:position", false},
      {"webview:size", false},
      // windows
      {"window:list", false},
      {"window:set_focus", false},
      {"window:toggle_maximize", false},
      {"window:title", false},
      {"window:theme", false},
      {"window:scale_factor", false},
      {"window:inner_position", false},
      {"window:outer_position", false},
      {"window:inner_size", false},
      {"window:outer_size", false},
      {"window:activity_name", false},
      {"window:scene_identifier", false},
      {"window:is_always_on_top", false},
      {"window:is_closable", false},
      {"window:is_decorated", false},
      {"window:is_enabled", false},
      {"window:is_focused", false},
      {"window:is_fullscreen", false},
      {"window:is_maximizable", false},
      {"window:is_maximized", false},
      {"window:is_minimizable", false},
      {"window:is_minimized", false},
      {"window:is_resizable", false},
      {"window:is_visible", false},
      {"window:cursor_position", false},
      {"window:available_monitors", false},
      {"window:current_monitor", false},
      {"window:primary_monitor", false},
      {"window:monitor_from_point", false},
  };
  return table;
}

Capability resolve_capability() {
  Capability cap;
  for (const CommandInfo& info : granted_command_table()) {
    // Skipped entries get no key in the map, so allows answers for fs:open and image:from_path
    // just as it does for an unknown command.
    if (info.page_can_read) continue;
    // Both windows get the same set, so a command cannot be open to "main" and closed to "display"
    // without changing this line.
    cap.grants[info.key] = CommandGrant{{"display", "main"}};
  }
  cap.opener_allow = {"mailto:*", "tel:*", "http://*", "https://*"};
  return cap;
}

bool Capability::allows(std::string_view command, std::string_view window_label) const {
  const auto it = grants.find(std::string(command));
  // The label is compared whole and case-sensitively. An unknown command stops at the first test,
  // so the iterator is not read when it is end().
  return it != grants.end() && it->second.windows.count(std::string(window_label)) > 0;
}

bool Capability::opener_allows(std::string_view url) const {
  for (const std::string& p : opener_allow) {
    if (pattern_matches(p, url)) return true;
  }
  return false;
}

// The pattern must cover the whole text, not just a part of it. Tracing "a*b" against "aab": 'a'
// matches, the star first stands for nothing, 'b' fails against the second 'a', the star grows by
// one character, and then 'b' matches the end.
bool pattern_matches(std::string_view pattern, std::string_view text) {
  // Iterative glob with backtracking to the last '*'.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // The star is tested before the literal comparison, so a '*' in the pattern is a wildcard even
    // where the text holds a '*' too.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and matching resumes right behind
      // it. Going back to earlier stars is not needed, because the latest one can absorb anything
      // they could.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars may stand for nothing, but any other pattern character left over means the text
  // was too short, as with "ab" against "a".
  return p == pattern.size();
}

}  // namespace zel::config
