/*
 * Turns a Json value into text by a recursive walk that appends to one output string shared by all
 * nesting levels. Doubles, and integers too large for a double to hold exactly, go through the
 * JavaScript number formatting, which first finds the shortest digits and then picks plain or
 * exponent notation. Strings and object keys share one escaping routine. Objects are walked twice,
 * so that array-index keys come out before the others.
 */
#include "util/js_json.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace zel {

namespace {

// Shortest decimal digits of a finite positive double: digits (no leading or
// trailing zeros) and n such that value = 0.digits x 10^n.
void shortestDigits(double value, std::string& digits, int& n) {
  char buffer[40];
  // Tries 1 to 17 significant digits until the text reads back as the same double; 17 are enough
  // for any double, so the last try needs no check. For 1234.5 it stops at five digits with
  // "1.2345e+03", giving digits "12345" and n = 4.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    if (precision == 17 || std::strtod(buffer, nullptr) == value) break;
  }
  // buffer: d[.ddd]e[+-]xx
  digits.clear();
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits.push_back(*p);
  int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The buffer has one digit before the point, the result form has none, hence one more power of
  // ten.
  n = exponent + 1;
}

void writeNumber(double value, std::string& out) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  out += jsNumberToString(value);
}

constexpr std::uint64_t kSafeInteger = 9007199254740992ull;  // 2^53

void write(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer: {
      std::int64_t v = value.get<std::int64_t>();
      // Negating in unsigned arithmetic keeps the lowest 64-bit integer defined, whose magnitude
      // does not fit the signed type.
      std::uint64_t magnitude = v < 0 ? 0ull - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      // Up to this bound the integer's own digits equal those of its double. Beyond it,
      // 9007199254740993 is rounded to a double and comes out as 9007199254740992.
      if (magnitude <= kSafeInteger)
        out += std::to_string(v);
      else
        writeNumber(static_cast<double>(v), out);
      return;
    }
    case Json::value_t::number_unsigned: {
      std::uint64_t v = value.get<std::uint64_t>();
      if (v <= kSafeInteger)
        out += std::to_string(v);
      else
        writeNumber(static_cast<double>(v), out);
      return;
    }
    case Json::value_t::number_float:
      writeNumber(value.get<double>(), out);
      return;
    case Json::value_t::string:
      appendJsonString(value.get_ref<const std::string&>(), out);
      return;
    case Json::value_t::binary:
      // Not produced from JSON text; written as nlohmann would (an object).
      out += value.dump();
      return;
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.push_back(',');
        first = false;
        write(element, out);
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      struct IndexKey {
        std::uint64_t index;
        const std::string* key;
        const Json* value;
      };
      // Holds pointers into `value`, which stays unchanged while it is written, so no key or
      // member is copied.
      std::vector<IndexKey> indexKeys;
      for (auto it = value.begin(); it != value.end(); ++it) {
        std::uint64_t index;
        if (isJsArrayIndex(it.key(), index)) indexKeys.push_back(IndexKey{index, &it.key(), &it.value()});
      }
      // Distinct keys have distinct indexes: a total order.
      std::sort(indexKeys.begin(), indexKeys.end(),
                [](const IndexKey& a, const IndexKey& b) { return a.index < b.index; });
      out.push_back('{');
      bool first = true;
      // Both passes share `first`, so the comma between the last index key and the first other key
      // is right. The keys b, 10, 2 are written as 2, 10, b.
      auto member = [&](const std::string& key, const Json& v) {
        if (!first) out.push_back(',');
        first = false;
        appendJsonString(key, out);
        out.push_back(':');
        write(v, out);
      };
      for (const auto& k : indexKeys) member(*k.key, *k.value);
      for (auto it = value.begin(); it != value.end(); ++it) {
        std::uint64_t index;
        if (!isJsArrayIndex(it.key(), index)) member(it.key(), it.value());
      }
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

bool isJsArrayIndex(const std::string& key, std::uint64_t& index) {
  // The largest index has ten digits; this limit also keeps the sum below from overflowing.
  if (key.empty() || key.size() > 10) return false;
  // "0" is an index, "01" is an ordinary key.
  if (key.size() > 1 && key[0] == '0') return false;
  std::uint64_t v = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v >= 4294967295ull) return false;
  // Set only on success; callers must not read `index` after a false result.
  index = v;
  return true;
}

void appendJsonString(const std::string& text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t plain = 0;  // start of the run copied as it is
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes of multibyte UTF-8 characters are not taken for control characters
    // where char is signed.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Flushes the unescaped run before the escape, then restarts it after this character.
    out.append(text, plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        // Only values below 0x20 get here, so two hex digits do: 0x1f ends in "1f".
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
  }
  out.append(text, plain, std::string::npos);
  out.push_back('"');
}

std::string jsNumberToString(double value) {
  if (std::isnan(value)) return "NaN";
  // Zero, like NaN and the infinities, must be gone before shortestDigits, which takes finite
  // positive values only.
  if (value == 0) return "0";  // also -0
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  std::string out;
  if (value < 0) {
    out.push_back('-');
    value = -value;
  }
  std::string s;
  int n;
  shortestDigits(value, s, n);
  const int k = static_cast<int>(s.size());
  // Whole numbers of up to 21 digits: 1200 has digits "12" and n = 4, so two zeros are added.
  if (k <= n && n <= 21) {
    out += s;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    // The point falls inside the digits: 12.5 has "125" and n = 2.
    out.append(s, 0, static_cast<std::size_t>(n));
    out.push_back('.');
    out.append(s, static_cast<std::size_t>(n), std::string::npos);
  } else if (-6 < n && n <= 0) {
    out += "0.";
    // Small fractions: 0.05 has "5" and n = -1, so one zero follows the point.
    out.append(static_cast<std::size_t>(-n), '0');
    out += s;
  } else {
    // Exponent form with one digit before the point: 1.5e-9 has "15" and n = -8, so e = -9. The
    // exponent is written without the zero padding printf would give.
    const int e = n - 1;
    out.push_back(s[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(s, 1, std::string::npos);
    }
    out.push_back('e');
    out.push_back(e < 0 ? '-' : '+');
    out += std::to_string(e < 0 ? -e : e);
  }
  return out;
}

std::string jsonStringify(const Json& value) {
  std::string out;
  write(value, out);
  return out;
}

}  // namespace zel
