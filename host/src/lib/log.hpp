// Host log: every record goes to standard output and to one capped log file. Each
// record is one line: control characters in the target and the message are escaped.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace zel::log {

inline constexpr size_t kMaxFileBytes = 40000;

enum class Level { debug, info, warn, error };

class Logger {
 public:
  // Opens (appends to) the log file; an empty path logs to standard output only.
  void open(const std::string& path);
  void write(Level level, std::string_view target, std::string_view message);
  const std::string& path() const { return path_; }

 private:
  std::mutex mutex_;
  std::string path_;
};

Logger& global();

inline void info(std::string_view target, std::string_view m) { global().write(Level::info, target, m); }
inline void warn(std::string_view target, std::string_view m) { global().write(Level::warn, target, m); }
inline void error(std::string_view target, std::string_view m) { global().write(Level::error, target, m); }

// The text with every control character escaped (\n, \r, \t, \\, \xHH for other C0 bytes
// and DEL, \u{HHHH} for C1 controls and the Unicode line and paragraph separators), so a
// logged value can never start a record of its own.
std::string escape_control(std::string_view text);

// The platform's log folder of the application: $XDG_STATE_HOME (or ~/.local/state)/<identifier>/logs.
std::string default_log_path(const std::string& identifier, const std::string& product_name);

}  // namespace zel::log
