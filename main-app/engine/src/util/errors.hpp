#pragma once
#include <stdexcept>
#include <string>

#include "util/json.hpp"

namespace zel {

// Base of every error the engine raises on purpose. `name()` is the class name
// the web app sees on the JavaScript side; `details()` travels with it.
class EngineError : public std::runtime_error {
 public:
  explicit EngineError(const std::string& message, Json details = Json::object())
      : std::runtime_error(message), details_(std::move(details)) {}
  virtual std::string name() const { return "Error"; }
  const Json& details() const { return details_; }

 private:
  Json details_;
};

}  // namespace zel
