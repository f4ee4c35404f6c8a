#pragma once
// One JSON type for the whole engine. Records keep their field order (the
// record hasher and the exports depend on it), so an insertion-ordered object
// map is used.
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

namespace zel {

// nlohmann's ordered_map, growing without copying its values. Its elements are
// pairs with a const key, whose move may throw, so std::vector copies them when
// it reallocates: every new key deep-copied the whole of the values before it
// (adding a second key after a large array copied the array). Here the object
// grows by hand, copying the keys and moving the values; everything else is
// the base map's.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
struct JsonObjectMap : nlohmann::ordered_map<Key, T, IgnoredLess, Allocator> {
  using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;
  using typename Base::Container;
  using typename Base::iterator;
  using typename Base::key_compare;
  using typename Base::key_type;

  using Base::Base;

  std::pair<iterator, bool> emplace(const key_type& key, T&& t) {
    if (auto it = Base::find(key); it != this->end()) return {it, false};
    reserveOneMore();
    Container::emplace_back(key, std::forward<T>(t));
    return {std::prev(this->end()), true};
  }

  template <class KeyType, nlohmann::detail::enable_if_t<
                               nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
  std::pair<iterator, bool> emplace(KeyType&& key, T&& t) {
    if (auto it = Base::find(key); it != this->end()) return {it, false};
    reserveOneMore();
    Container::emplace_back(std::forward<KeyType>(key), std::forward<T>(t));
    return {std::prev(this->end()), true};
  }

  T& operator[](const key_type& key) { return emplace(key, T{}).first->second; }

  template <class KeyType, nlohmann::detail::enable_if_t<
                               nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
  T& operator[](KeyType&& key) {
    return emplace(std::forward<KeyType>(key), T{}).first->second;
  }

  const T& operator[](const key_type& key) const { return this->at(key); }

  // Appends a key the caller knows to be absent, without searching for it,
  // and gives its (null) value, made in its place.
  T& appendNew(key_type key) {
    reserveOneMore();
    Container::emplace_back(std::move(key), nullptr);
    return this->back().second;
  }
  // The same with its value, moved in.
  void appendNew(key_type&& key, T&& value) {
    reserveOneMore();
    Container::emplace_back(std::move(key), std::move(value));
  }

  template <class KeyType, nlohmann::detail::enable_if_t<
                               nlohmann::detail::is_usable_as_key_type<key_compare, key_type, KeyType>::value, int> = 0>
  const T& operator[](KeyType&& key) const {
    return this->at(std::forward<KeyType>(key));
  }

 private:
  void reserveOneMore() {
    if (this->size() < this->capacity()) return;
    Container grown(this->get_allocator());
    grown.reserve(this->empty() ? 4 : 2 * this->size());
    for (auto& entry : *this) grown.emplace_back(entry.first, std::move(entry.second));
    Container::swap(grown);
  }
};

using Json = nlohmann::basic_json<JsonObjectMap>;

// Json::parse of a JSON text, in time linear in the number of keys of every
// object: the keys of an object beyond its first few are found through a hash
// index while it is read, where Json::parse searches the object for every key
// (quadratic for large objects). Same values, same key order, same errors; a
// key given twice keeps its first place and takes its last value, as with
// Json::parse.
Json parseJson(std::string_view text);

// What the engine's own reader noticed in a text while it read it.
struct JsonTextFacts {
  int depth = 0;        // the deepest nesting of arrays and objects (0: a plain value)
  bool sawKey = false;  // some object holds the watched key
};
// parseJson's own reader alone, for callers that check the text's shape: the
// value with what was noticed on the way, or nothing when the reader declines
// the text (parseJson then has the library read it, or name the fault).
std::optional<Json> readPlainJson(std::string_view text, std::string_view watchedKey, JsonTextFacts& facts);

}  // namespace zel
