/*
 * Writes a row as JSON text in one depth-first pass and digests that text. RowHasher::hash calls
 * text, which lays a TextWriter over buffer_ and passes it to append; append switches on the
 * value's type and recurses through appendObject and appendMember for nested values. Integers and
 * strings without escapes go straight into the buffer, other numbers through appendJsNumber and a
 * scratch string. Key order, number form and escaping all feed the digest, so changing one of them
 * changes the hashes of the rows it touches.
 */
#include "standings/row_hash.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/record_hasher.hpp"
#include "util/js_json.hpp"
#include "util/sha1.hpp"

namespace zel::standings {

namespace {

// Up to this magnitude every integer is exactly a double, so its plain digits are what JavaScript
// prints; a larger one has to be rounded to a double first.
constexpr std::uint64_t kHashSafeInteger = 9007199254740992ull;  // 2^53

template <typename Int>
void appendInteger(Int v, std::string& out) {
  // A 64-bit integer takes at most 20 characters, sign included, so to_chars cannot run out of
  // room and its error code is not checked.
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, end);
}

// The hashed text, written straight into the buffer's bytes: the buffer is
// grown ahead of each piece and cut to the written length at the end, so the
// pieces (mostly short keys and numbers) cost a copy each, not a string call
// per character.
class TextWriter {
 public:
  explicit TextWriter(std::string& out) : out_(out) {
    // Starting from the capacity already there lets a reused buffer take later rows of similar
    // size without growing.
    out_.resize(out_.capacity() < kStart ? kStart : out_.capacity());
  }
  ~TextWriter() { out_.resize(used_); }

  void put(char c) {
    room(1);
    out_[used_++] = c;
  }
  void put(const char* text, std::size_t length) {
    room(length);
    std::memcpy(&out_[used_], text, length);
    used_ += length;
  }
  template <typename Int>
  void integer(Int v) {
    room(24);
    char* at = &out_[used_];
    used_ += static_cast<std::size_t>(std::to_chars(at, at + 24, v).ptr - at);
  }
  // A JSON string literal; a text with characters to escape takes the shared writer's way.
  void quoted(const std::string& text) {
    for (unsigned char c : text)
      if (c < 0x20 || c == '"' || c == '\\') {
        std::string escaped;
        appendJsonString(text, escaped);
        put(escaped.data(), escaped.size());
        return;
      }
    // The room is made before the pointer is taken, since growing can move the buffer; the extra 2
    // are the quotes.
    room(text.size() + 2);
    char* at = &out_[used_];
    at[0] = '"';
    std::memcpy(at + 1, text.data(), text.size());
    at[text.size() + 1] = '"';
    used_ += text.size() + 2;
  }
  void number(double v) {
    scratch_.clear();
    appendJsNumber(v, scratch_);
    put(scratch_.data(), scratch_.size());
  }

 private:
  static constexpr std::size_t kStart = 2048;
  void room(std::size_t length) {
    if (used_ + length > out_.size()) out_.resize(2 * (used_ + length));
  }
  std::string& out_;
  std::size_t used_ = 0;
  std::string scratch_;
};

void append(const Json& value, TextWriter& out, bool topLevel);

void appendMember(const std::string& key, const Json& value, bool& first, TextWriter& out) {
  if (!first) out.put(',');
  first = false;
  out.quoted(key);
  out.put(':');
  append(value, out, false);
}

void appendObject(const Json& value, TextWriter& out, bool topLevel) {
  // Array-index keys come first, in ascending order, as JavaScript enumerates them.
  std::vector<std::pair<std::uint64_t, const std::string*>> indexKeys;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    std::uint64_t index;
    if (!key.empty() && key[0] >= '0' && key[0] <= '9' && isJsArrayIndex(key, index))
      indexKeys.emplace_back(index, &key);
  }
  // Insertion sort by numeric value, not by text: keys "10", "2" and "name" are written as 2, 10,
  // name.
  for (std::size_t i = 1; i < indexKeys.size(); ++i)
    for (std::size_t j = i; j > 0 && indexKeys[j - 1].first > indexKeys[j].first; --j)
      std::swap(indexKeys[j - 1], indexKeys[j]);
  out.put('{');
  bool first = true;
  for (const auto& k : indexKeys) appendMember(*k.second, value.at(*k.second), first, out);
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    // Only the outermost object drops its hash; nested ones arrive with topLevel false and keep
    // theirs.
    if (topLevel && key.size() == 4 && key == "hash") continue;
    std::uint64_t index;
    if (!indexKeys.empty() && isJsArrayIndex(key, index)) continue;
    appendMember(key, it.value(), first, out);
  }
  out.put('}');
}

void append(const Json& value, TextWriter& out, bool topLevel) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      out.put("null", 4);
      return;
    case Json::value_t::boolean:
      if (value.get<bool>())
        out.put("true", 4);
      else
        out.put("false", 5);
      return;
    case Json::value_t::number_integer: {
      const std::int64_t v = value.get<std::int64_t>();
      // Negating as unsigned also covers the smallest int64, whose positive counterpart does not
      // fit in an int64.
      const std::uint64_t magnitude = v < 0 ? 0ull - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      // For example, 9007199254740993 fails this test and prints as 9007199254740992, the double
      // it rounds to.
      if (magnitude <= kHashSafeInteger)
        out.integer(v);
      else
        out.number(static_cast<double>(v));
      return;
    }
    case Json::value_t::number_unsigned: {
      const std::uint64_t v = value.get<std::uint64_t>();
      if (v <= kHashSafeInteger)
        out.integer(v);
      else
        out.number(static_cast<double>(v));
      return;
    }
    case Json::value_t::number_float:
      out.number(value.get<double>());
      return;
    case Json::value_t::string:
      out.quoted(value.get_ref<const std::string&>());
      return;
    case Json::value_t::binary: {
      const std::string text = jsonStringify(value);
      out.put(text.data(), text.size());
      return;
    }
    case Json::value_t::array: {
      out.put('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.put(',');
        first = false;
        append(element, out, false);
      }
      out.put(']');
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
    // 21.5 gives k = 2150, and 2150 / 100 is 21.5 again, so 21 and cents 50 are written as 21.5.
    // For 1/3, k is 33 and 0.33 differs from the value, so the general conversion below takes it.
    // Under 1e9, k stays below about 1e11 and fits the integer.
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
        // The tens digit is written even when it is 0: cents 7 becomes .07.
        out.push_back(static_cast<char>('0' + cents / 10));
        if (cents % 10 != 0) out.push_back(static_cast<char>('0' + cents % 10));
      }
      return;
    }
  }
  out += jsNumberToString(value);
}

const std::string& RowHasher::text(const Json& row) {
  {
    // The inner block ends the writer before the return, as its destructor cuts the buffer from
    // its padded size to the written length. The returned reference holds this row's text only
    // until the next call.
    TextWriter out(buffer_);
    append(row, out, true);
  }
  return buffer_;
}

std::string RowHasher::hash(const Json& row) {
  const std::string& t = text(row);
  for (unsigned char c : t)
    if (c >= 0x80) return RecordHasher::hashString(t);  // characters above U+007F need the hasher's byte rule
  return sha1Hex(t);
}

}  // namespace zel::standings
