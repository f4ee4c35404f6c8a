/*
 * Collects log lines in one function-local JSON array, which grows until it is taken or dropped.
 */
#include "util/log.hpp"

namespace zel {

namespace {
Json& lines() {
  static Json queue = Json::array();
  return queue;
}
}  // namespace

void log(std::string_view level, std::string_view loggerName, std::string message) {
  Json line = Json::object();
  line["level"] = level;
  line["name"] = loggerName;
  line["message"] = std::move(message);
  lines().push_back(std::move(line));
}

Json takeLogLines() {
  Json out = Json::array();
  out.swap(lines());
  return out;
}

// Both push_back and swap keep the queue an array, so get_ref finds the expected type.
void dropLogLines() noexcept { lines().get_ref<Json::array_t&>().clear(); }

}  // namespace zel
