/*
 * Reads the desktop settings from JSON and renders them as the script that hands them to the page.
 * deserialize_desktop_config accepts an object or a one-element array and throws
 * DesktopConfigError otherwise; bridge_script writes the result as a frozen global object.
 */
#include "lib/bridge.hpp"

namespace zel::bridge {

namespace {

// These words end up inside the error texts. Signed, unsigned and floating-point values share the
// default branch.
std::string type_name(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "a sequence";
    case nlohmann::json::value_t::object:
      return "a map";
    default:
      return "a number";
  }
}

}  // namespace

DesktopConfig deserialize_desktop_config(const nlohmann::json& value) {
  if (value.is_object()) {
    const auto it = value.find("sport");
    if (it == value.end()) throw DesktopConfigError("missing field `sport`");
    if (!it->is_string()) throw DesktopConfigError("invalid type: " + type_name(*it) + ", expected a string");
    return DesktopConfig{it->get<std::string>()};
  }
  if (value.is_array()) {
    // This must come before value[0], which is undefined on an empty constant array.
    if (value.empty()) throw DesktopConfigError("invalid length 0, expected struct DesktopConfig with 1 element");
    // The element's type is checked before the length, so [1, "a"] is reported as a wrong type and
    // not as too long.
    if (!value[0].is_string()) {
      throw DesktopConfigError("invalid type: " + type_name(value[0]) + ", expected a string");
    }
    if (value.size() > 1)
      throw DesktopConfigError("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
    return DesktopConfig{value[0].get<std::string>()};
  }
  throw DesktopConfigError("invalid type: " + type_name(value) + ", expected struct DesktopConfig");
}

std::string bridge_script(const DesktopConfig& config, bool updates) {
  // Members in key order, compact, JSON string escaping.
  nlohmann::ordered_json object;
  // An ordered_json keeps insertion order, so these two lines fix the order of the members in the
  // script.
  object["sport"] = config.sport;
  object["updates"] = updates;
  // The dumped JSON is placed directly as a JavaScript expression, with its quotes and backslashes
  // escaped by dump, so the sport id cannot end the string early.
  return "window.__ZEL_DESKTOP__ = Object.freeze(" + object.dump() + ");";
}

}  // namespace zel::bridge
