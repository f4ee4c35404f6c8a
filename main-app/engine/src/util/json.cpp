#include "util/json.hpp"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zel {

namespace {

// Objects with more keys than this get a hash index while they are read;
// below it a linear search over the keys read so far is faster.
constexpr std::size_t kIndexFrom = 32;

// Builds the value of a JSON text from the parser's events, as nlohmann's DOM
// parser does.
class DomBuilder {
 public:
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit DomBuilder(Json& root) : root_(root) {}

  bool null() {
    add(Json(nullptr));
    return true;
  }
  bool boolean(bool v) {
    add(Json(v));
    return true;
  }
  bool number_integer(Json::number_integer_t v) {
    add(Json(v));
    return true;
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    add(Json(v));
    return true;
  }
  bool number_float(Json::number_float_t v, const string_t&) {
    add(Json(v));
    return true;
  }
  bool string(string_t& v) {
    add(Json(std::move(v)));
    return true;
  }
  bool binary(binary_t& v) {
    add(Json::binary(std::move(v)));
    return true;
  }
  bool start_object(std::size_t) {
    open(add(Json(Json::value_t::object)));
    return true;
  }
  bool key(string_t& name) {
    auto& object = stack_.back().value->get_ref<Json::object_t&>();
    auto& index = stack_.back().index;
    if (index) {
      auto found = index->find(name);
      if (found != index->end()) {
        element_ = &(object.begin() + static_cast<std::ptrdiff_t>(found->second))->second;
        return true;
      }
      index->emplace(name, object.size());
      element_ = &object.appendNew(std::move(name));
      return true;
    }
    for (auto& member : object)
      if (member.first == name) {
        element_ = &member.second;
        return true;
      }
    element_ = &object.appendNew(std::move(name));
    if (object.size() > kIndexFrom) {
      index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
      index->reserve(2 * object.size());
      std::size_t position = 0;
      for (const auto& member : object) index->emplace(member.first, position++);
    }
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    open(add(Json(Json::value_t::array)));
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  struct Frame {
    Json* value;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;  // large objects only
  };

  Json* add(Json&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& top = *stack_.back().value;
    if (top.is_array()) {
      auto& list = top.get_ref<Json::array_t&>();
      list.push_back(std::move(value));
      return &list.back();
    }
    *element_ = std::move(value);
    return element_;
  }

  void open(Json* value) { stack_.push_back(Frame{value, nullptr}); }

  Json& root_;
  std::vector<Frame> stack_;
  Json* element_ = nullptr;  // the value of the object key just read
};

}  // namespace

Json parseJson(std::string_view text) {
  Json result;
  DomBuilder builder(result);
  Json::sax_parse(text, &builder, Json::input_format_t::json, true, false);
  return result;
}

}  // namespace zel
