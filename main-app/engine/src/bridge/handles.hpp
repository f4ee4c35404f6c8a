#pragma once
// Live engine objects owned by the facade (a tournament store per open page,
// say) are addressed by integer handles; the facade frees them with destroy.
#include <map>
#include <memory>
#include <string>

#include "util/errors.hpp"

namespace zel::bridge {

// A handle that names no live object (never created, or destroyed):
// "Unknown <kind> handle: <handle>", details {kind, handle}.
class UnknownHandleError : public EngineError {
 public:
  UnknownHandleError(const std::string& kind, int handle)
      : EngineError("Unknown " + kind + " handle: " + std::to_string(handle), details(kind, handle)) {}
  std::string name() const override { return "UnknownHandleError"; }

 private:
  static Json details(const std::string& kind, int handle) {
    Json d = Json::object();
    d["kind"] = kind;
    d["handle"] = handle;
    return d;
  }
};

template <typename T>
class HandleTable {
 public:
  explicit HandleTable(std::string kind) : kind_(std::move(kind)) {}
  int add(std::unique_ptr<T> object) {
    int handle = next_++;
    objects_.emplace(handle, std::move(object));
    return handle;
  }
  T& get(int handle) const {
    auto it = objects_.find(handle);
    if (it == objects_.end()) throw UnknownHandleError(kind_, handle);
    return *it->second;
  }
  bool destroy(int handle) { return objects_.erase(handle) > 0; }
  std::size_t size() const { return objects_.size(); }

 private:
  std::string kind_;
  int next_ = 1;
  std::map<int, std::unique_ptr<T>> objects_;
};

}  // namespace zel::bridge
