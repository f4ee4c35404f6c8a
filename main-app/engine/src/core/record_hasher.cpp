/*
 * Turns a record or a text into a SHA-1 hash. hashObject picks the text, which is the serializer's
 * output when one is given and otherwise the JSON without a top-level hash. hashString maps that
 * text to bytes with digestBytes and digests them. assignHash runs the same path and then writes
 * the result into the record.
 */
#include "core/record_hasher.hpp"

#include "util/js_json.hpp"
#include "util/sha1.hpp"

namespace zel {

namespace {

// Length of the well-formed UTF-8 sequence starting at text[i], or 0.
std::size_t utf8Length(std::string_view text, std::size_t i, std::uint32_t& codePoint) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  std::size_t length;
  std::uint32_t cp;
  if (b < 0x80) return codePoint = b, 1;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char c = byte(i + k);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Refuses overlong forms: E0 80 80 decodes to 0, which is below 0x800, so its bytes are taken
  // one by one.
  if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  codePoint = cp;
  return length;
}

}  // namespace

std::string RecordHasher::digestBytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    std::size_t length = utf8Length(text, i, cp);
    if (length == 0) {
      // not UTF-8 (cannot come from a JavaScript string): the byte as it is
      bytes.push_back(text[i]);
      ++i;
    } else if (cp <= 0xFF) {
      // For example C3 A9 decodes to 0xE9 and enters as the single byte E9.
      bytes.push_back(static_cast<char>(cp));
      i += length;
    } else {
      bytes.append(text.substr(i, length));
      i += length;
    }
  }
  return bytes;
}

std::string RecordHasher::hashString(std::string_view text) { return sha1Hex(digestBytes(text)); }

std::string RecordHasher::hashObject(const Json& record, const Serializer& serializer) {
  if (serializer) return hashString(serializer(record));
  if (record.is_object() && record.contains("hash")) {
    // The caller's record is const, so the field is dropped from a copy; hashing a record again
    // then gives the same result.
    Json copy = record;
    copy.erase("hash");
    return hashString(jsonStringify(copy));
  }
  return hashString(jsonStringify(record));
}

Json& RecordHasher::assignHash(Json& record, const Serializer& serializer) {
  std::string hash = hashObject(record, serializer);
  record["hash"] = hash;
  return record;
}

}  // namespace zel
