#include "standings/row_hash.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/record_hasher.hpp"
#include "util/js_json.hpp"
#include "util/sha1.hpp"

namespace zel::standings {

namespace {

constexpr std::uint64_t kHashSafeInteger = 9007199254740992ull;  // 2^53

template <typename Int>
void appendInteger(Int v, std::string& out) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, end);
}

void append(const Json& value, std::string& out, bool topLevel);

void appendMember(const std::string& key, const Json& value, bool& first, std::string& out) {
  if (!first) out.push_back(',');
  first = false;
  appendJsonString(key, out);
  out.push_back(':');
  append(value, out, false);
}

void appendObject(const Json& value, std::string& out, bool topLevel) {
  // Array-index keys come first, in ascending order, as JavaScript enumerates them.
  std::vector<std::pair<std::uint64_t, const std::string*>> indexKeys;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    std::uint64_t index;
    if (!key.empty() && key[0] >= '0' && key[0] <= '9' && isJsArrayIndex(key, index))
      indexKeys.emplace_back(index, &key);
  }
  for (std::size_t i = 1; i < indexKeys.size(); ++i)
    for (std::size_t j = i; j > 0 && indexKeys[j - 1].first > indexKeys[j].first; --j)
      std::swap(indexKeys[j - 1], indexKeys[j]);
  out.push_back('{');
  bool first = true;
  for (const auto& k : indexKeys) appendMember(*k.second, value.at(*k.second), first, out);
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    if (topLevel && key == "hash") continue;
    std::uint64_t index;
    if (!indexKeys.empty() && isJsArrayIndex(key, index)) continue;
    appendMember(key, it.value(), first, out);
  }
  out.push_back('}');
}

void append(const Json& value, std::string& out, bool topLevel) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer: {
      const std::int64_t v = value.get<std::int64_t>();
      const std::uint64_t magnitude = v < 0 ? 0ull - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      if (magnitude <= kHashSafeInteger)
        appendInteger(v, out);
      else
        appendJsNumber(static_cast<double>(v), out);
      return;
    }
    case Json::value_t::number_unsigned: {
      const std::uint64_t v = value.get<std::uint64_t>();
      if (v <= kHashSafeInteger)
        appendInteger(v, out);
      else
        appendJsNumber(static_cast<double>(v), out);
      return;
    }
    case Json::value_t::number_float:
      appendJsNumber(value.get<double>(), out);
      return;
    case Json::value_t::string:
      appendJsonString(value.get_ref<const std::string&>(), out);
      return;
    case Json::value_t::binary:
      out += jsonStringify(value);
      return;
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.push_back(',');
        first = false;
        append(element, out, false);
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::object:
      appendObject(value, out, topLevel);
      return;
  }
}

}  // namespace

void appendJsNumber(double value, std::string& out) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // A value that is exactly the double nearest to k / 100 prints as that
  // decimal (trailing zeros dropped): below 1e9 two decimals 0.01 apart never
  // share a double, so no shorter text reads back as the same value.
  if (std::fabs(value) < 1e9) {
    const double scaled = std::nearbyint(value * 100);
    const auto k = static_cast<std::int64_t>(scaled);
    if (static_cast<double>(k) / 100 == value) {
      if (k == 0) {
        out.push_back('0');  // also -0
        return;
      }
      std::uint64_t magnitude = k < 0 ? static_cast<std::uint64_t>(-k) : static_cast<std::uint64_t>(k);
      if (k < 0) out.push_back('-');
      appendInteger(magnitude / 100, out);
      const unsigned cents = static_cast<unsigned>(magnitude % 100);
      if (cents != 0) {
        out.push_back('.');
        out.push_back(static_cast<char>('0' + cents / 10));
        if (cents % 10 != 0) out.push_back(static_cast<char>('0' + cents % 10));
      }
      return;
    }
  }
  out += jsNumberToString(value);
}

const std::string& RowHasher::text(const Json& row) {
  buffer_.clear();
  append(row, buffer_, true);
  return buffer_;
}

std::string RowHasher::hash(const Json& row) {
  const std::string& t = text(row);
  for (unsigned char c : t)
    if (c >= 0x80) return RecordHasher::hashString(t);  // characters above U+007F need the hasher's byte rule
  return sha1Hex(t);
}

}  // namespace zel::standings
