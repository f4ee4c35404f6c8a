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
  std::strftime(buf, sizeof buf, "%Y-%m-%d][%H:%M:%S", &tm);
  return buf;
}

}  // namespace

Logger& global() {
  static Logger logger;
  return logger;
}

void Logger::open(const std::string& path) {
  std::lock_guard lock(mutex_);
  path_ = path;
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
}

void Logger::write(Level level, std::string_view target, std::string_view message) {
  std::string line;
  line.reserve(48 + target.size() + message.size());
  line.append("[").append(timestamp()).append("][").append(target).append("][").append(level_name(level));
  line.append("] ").append(message);
  line += '\n';
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  if (path_.empty()) return;
  // One file only: a record that would push it past the cap starts the file afresh.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  const bool restart = !ec && size + line.size() > kMaxFileBytes;
  std::ofstream out(path_, restart ? std::ios::trunc | std::ios::binary : std::ios::app | std::ios::binary);
  if (line.size() > kMaxFileBytes) line = line.substr(0, kMaxFileBytes - 1) + "\n";
  out << line;
}

std::string default_log_path(const std::string& identifier, const std::string& product_name) {
  std::string base;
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
