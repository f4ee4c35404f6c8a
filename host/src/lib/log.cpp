/*
 * Turns each log call into a single line, prints it to standard output and, when a path is set,
 * adds it to a size-capped file. Logger::write formats and escapes the record before it takes the
 * mutex, then does both outputs under it, so records from several threads don't interleave. The
 * file is opened anew for each record; open() just stores the path and prepares its folder, and
 * until it is called records go to standard output alone.
 */
#include "lib/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace zel::log {

namespace {

const char* level_name(Level l) {
  switch (l) {
    case Level::debug:
      return "DEBUG";
    case Level::info:
      return "INFO";
    case Level::warn:
      return "WARN";
    case Level::error:
      return "ERROR";
  }
  return "INFO";
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  // The "][" inside the format closes the date field and opens the time field; write() adds the
  // outer brackets, giving "[2024-01-31][08:15:00]".
  std::strftime(buf, sizeof buf, "%Y-%m-%d][%H:%M:%S", &tm);
  return buf;
}

}  // namespace

std::string escape_control(std::string_view text) {
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\\':
        out += "\\\\";
        // Backslash is escaped too, so a literal \n typed in a message stays distinct from an
        // escaped line break.
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7f) {
      out.append("\\x").push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
      continue;
    }
    // C1 controls (U+0080..U+009F, UTF-8 C2 80..C2 9F) and U+2028/U+2029 (E2 80 A8/A9),
    // which some terminals and viewers take as line breaks.
    unsigned code = 0;
    size_t len = 0;
    if (c == 0xc2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xe0) == 0x80) {
      code = static_cast<unsigned char>(text[i + 1]);
      len = 2;
    } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
      code = 0x2000 | (static_cast<unsigned char>(text[i + 2]) - 0x80);
      len = 3;
    }
    if (len) {
      out += "\\u{";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(code >> shift) & 15]);
      out += '}';
      // The loop's own ++i consumes the last byte of the sequence.
      i += len - 1;
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

Logger& global() {
  static Logger logger;
  return logger;
}

void Logger::open(const std::string& path) {
  std::lock_guard lock(mutex_);
  path_ = path;
  if (path_.empty()) return;
  std::error_code ec;
  // A failure here is ignored: logging must not stop the host, and standard output still gets the
  // records.
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
}

void Logger::write(Level level, std::string_view target, std::string_view message) {
  std::string line;
  line.reserve(48 + target.size() + message.size());
  line.append("[").append(timestamp()).append("][").append(escape_control(target)).append("][");
  line.append(level_name(level)).append("] ").append(escape_control(message));
  line += '\n';
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  if (path_.empty()) return;
  // One file only: a record that would push it past the cap starts the file afresh.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  // A missing file sets ec and is simply created by append mode. With 39950 bytes on disk, a
  // 100-byte record exceeds 40000 and truncates the file first.
  const bool restart = !ec && size + line.size() > kMaxFileBytes;
  std::ofstream out(path_, restart ? std::ios::trunc | std::ios::binary : std::ios::app | std::ios::binary);
  // A record larger than the cap is cut to 39999 bytes plus its newline, so it fills the file
  // exactly.
  if (line.size() > kMaxFileBytes) line = line.substr(0, kMaxFileBytes - 1) + "\n";
  out << line;
}

std::string default_log_path(const std::string& identifier, const std::string& product_name) {
  std::string base;
  // A variable that is set but empty counts as unset. With neither variable usable the result is
  // empty, which Logger::open takes as no file.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
    base = state;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/state";
  } else {
    return "";
  }
  return base + "/" + identifier + "/logs/" + product_name + ".log";
}

}  // namespace zel::log
