#pragma once
// Live engine objects owned by the facade (a tournament store per open page,
// say) are addressed by integer handles; the facade frees them with destroy.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace zel::bridge {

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
    if (it == objects_.end()) throw std::invalid_argument(kind_ + " handle not found: " + std::to_string(handle));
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
